/*
 * Starts the program: it sets the application identity, points the translation manager at the
 * product's bundle, applies the stored language, and then builds the QApplication with a
 * translator and shows the main window with the arguments after the program name. Once the event
 * loop returns, the window, the application and the translator are deleted in that order. The
 * detached network checks are ended last, with the exit code.
 */
#include "i18n/AppTranslator.h"
#include "i18n/I18nTrMgr.h"
#include "i18n/SelectedLanguage.h"
#include "mainwindow/MainWindow.h"
#include "options/DetachedNetworkCheck.h"
#include "settings/AppSettings.h"
#include "tables/LocaleTable.h"
#include "tables/ProductTable.h"
#include "tables/SettingsKeys.h"
#include "thisapp/WriteSignals.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>

namespace {

// The language stored in the settings, or English (United States) when none (or an unknown one) is stored.
nimbral::i18n::internal::Locale<char> storedLocale()
{
    nimbral::i18n::internal::Locale<char> locale = nimbral::i18n::internal::kDefaultLocale;
    nimbral::AppSettings settings(static_cast<unsigned long>(thisapp::kProductInfo.id));
    QVariant const value = settings.value(thisapp::kKeyLocaleId, QVariant::fromValue<qulonglong>(locale.lcid));
    if (value.isValid()) {
        // QVariant::toUInt turns a stored number or numeric text into the 32-bit identifier; a
        // value that does not convert gives 0.
        std::uint32_t const id = value.toUInt();
        locale.assign(nimbral::i18n::internal::localeById(id));
    }
    return locale;
}

QStringList argumentsAfterProgram(int argc, char** argv)
{
    QStringList args;
    // Starts at 1 so the program's own path is left out; arguments are decoded with the local
    // 8-bit encoding.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr)
            args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

} // namespace

int main(int argc, char** argv)
{
    // Done first, before any object or thread of the program exists.
    thisapp::ignoreWriteSignals();
    QCoreApplication::setOrganizationName(QString::fromLatin1(nimbral::kMakerDomain));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(nimbral::kMakerDomain));
    QCoreApplication::setApplicationName(QString::fromStdString(thisapp::kProductInfo.name));

    auto* trMgr = nimbral::i18n::internal::AppTrMgr::instance();
    trMgr->setBundleName(thisapp::kProductInfo.name);
    nimbral::i18n::internal::Locale<char> const locale = storedLocale();
    // The dates and numbers that Qt's widgets write follow the stored language too.
    nimbral::i18n::selectLanguage(locale.isoLanguage, locale.isoCountry);

    // Copied before QApplication is built, because its constructor removes the Qt options it
    // recognises from argv.
    QStringList const args = argumentsAfterProgram(argc, argv);

    auto* translator = new MyTranslator();
    // QApplication keeps a reference to argc, which lives as long as main does.
    auto* app = new QApplication(argc, argv);
    app->installTranslator(translator);

    auto* window = new CMainWindow();
    window->setWindowIcon(QIcon(":/quorvane/main.ico"));
    window->setCmdLine(args);
    window->show();
    int const result = app->exec();

    // The window goes before the application it runs in, and the translator only after the
    // application that installed it.
    delete window;
    delete app;
    delete translator;
    thisapp::CDetachedNetworkCheck::endAllBeforeExit(result);
    return result;
}
