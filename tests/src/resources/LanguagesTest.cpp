#include "app/tables/LocaleTable.h"
#include "app/tables/ProductTable.h"
#include "app/tables/SettingsKeys.h"
#include "file/ExecutablePath.h"
#include "i18n/AppTranslator.h"
#include "i18n/I18nTrMgr.h"
#include "mainwindow/MainWindow.h"
#include "options/AppSettings.h"
#include "options/OptionsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qulonglong kEnglish = 1033;

std::string bundleExecutable()
{
    return QV_BUNDLE_EXECUTABLE;
}

// Menu and action texts may carry a mnemonic; the words are what is compared.
QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QString actionText(QWidget& window, char const* name)
{
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    return action != nullptr ? withoutMnemonic(action->text()) : QStringLiteral("<no %1>").arg(name);
}

QString menuTitle(QWidget& window, char const* name)
{
    auto* menu = window.findChild<QMenu*>(QLatin1String(name));
    return menu != nullptr ? withoutMnemonic(menu->title()) : QStringLiteral("<no %1>").arg(name);
}

qulonglong storedLocaleId()
{
    return CAppSettings().value(thisapp::kKeyLocaleId, QVariant(kEnglish)).toULongLong();
}

// What start-up does before the first window: the stored language selects the translation.
void startInStoredLanguage()
{
    auto const* row = nimbral::i18n::internal::localeById(static_cast<std::uint32_t>(storedLocaleId()));
    QVERIFY(row != nullptr);
    nimbral::i18n::internal::AppTrMgr::instance()->setLocale(row->isoLanguage, row->isoCountry, true);
}

void selectLanguage(QComboBox& combo, qulonglong lcid)
{
    int const index = combo.findData(QVariant::fromValue(lcid));
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("language %1 is not offered").arg(lcid)));
    combo.setCurrentIndex(index);
}

} // namespace

// The shipped German and French translations, read from the bundle's languages folder the way the program
// reads them: the texts arrive with their umlauts and accents intact, and the options dialog switches back.
class LanguagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
        nimbral::path::setExecutablePathSource(&bundleExecutable);
        nimbral::i18n::internal::AppTrMgr::instance()->setBundleName(thisapp::kProductInfo.name);
        QVERIFY(QCoreApplication::installTranslator(&m_translator));
    }

    void cleanupTestCase()
    {
        QCoreApplication::removeTranslator(&m_translator);
        nimbral::path::setExecutablePathSource(nullptr);
    }

    void startsInStoredLanguageAndSwitchesBackToEnglish_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("encrypt");
        QTest::addColumn<QString>("decrypt");
        QTest::addColumn<QString>("encryptionMenu");
        QTest::addColumn<QString>("homePage");
        QTest::addColumn<QString>("corruptedData");
        QTest::addColumn<QString>("rewriteOutput");

        QTest::newRow("German (Germany)")
            << qulonglong(1031) << QString::fromUtf8("Verschlüsseln") << QString::fromUtf8("Entschlüsseln")
            << QString::fromUtf8("Verschlüsselung") << QString::fromUtf8("Homepage")
            << QString::fromUtf8("Beschädigte Daten") << QString::fromUtf8("Ausgabedatei überschreiben");
        QTest::newRow("French (France)") << qulonglong(1036) << QString::fromUtf8("Chiffrer")
                                         << QString::fromUtf8("Déchiffrer") << QString::fromUtf8("Chiffrement")
                                         << QString::fromUtf8("Page d’accueil")
                                         << QString::fromUtf8("Données corrompues")
                                         << QString::fromUtf8("Écraser le fichier de sortie");
    }

    void startsInStoredLanguageAndSwitchesBackToEnglish()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, encrypt);
        QFETCH(QString, decrypt);
        QFETCH(QString, encryptionMenu);
        QFETCH(QString, homePage);
        QFETCH(QString, corruptedData);
        QFETCH(QString, rewriteOutput);
        CAppSettings().setValue(thisapp::kKeyLocaleId, QVariant(lcid));
        startInStoredLanguage();

        CMainWindow window;
        QCOMPARE(actionText(window, "actionEncryption_Encrypt"), encrypt);
        QCOMPARE(actionText(window, "actionEncryption_Decrypt"), decrypt);
        QCOMPARE(menuTitle(window, "menuEncryption"), encryptionMenu);
        QCOMPARE(actionText(window, "actionHelp_HomePage"), homePage);
        // An error-code text, asked for from code under the shared context.
        QCOMPARE(QCoreApplication::translate("QObject", "Corrupted data"), corruptedData);

        COptionsDialog dialog(&window);
        dialog.setTranslationListProvider(&window);
        dialog.setCryptoAlgProvider(&window);
        dialog.setOptionsChangedCallback(&window);
        dialog.setLocaleCallback(&window);
        dialog.options_setLocaleId(static_cast<unsigned long>(lcid));
        dialog.show();
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxLanguage"));
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->currentData().toULongLong(), lcid);
        auto* rewrite = dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxRewrite"));
        QVERIFY(rewrite != nullptr);
        QCOMPARE(withoutMnemonic(rewrite->text()), rewriteOutput);

        selectLanguage(*combo, kEnglish);
        dialog.findChild<QPushButton*>(QStringLiteral("buttonApply"))->click();

        QCOMPARE(actionText(window, "actionEncryption_Encrypt"), QStringLiteral("Encrypt"));
        QCOMPARE(menuTitle(window, "menuEncryption"), QStringLiteral("Encryption"));
        QCOMPARE(withoutMnemonic(rewrite->text()), QStringLiteral("Rewrite output file"));
        QCOMPARE(storedLocaleId(), kEnglish);
        dialog.close();
    }

private:
    QTemporaryDir m_home;
    MyTranslator m_translator;
};

QTEST_MAIN(LanguagesTest)
#include "LanguagesTest.moc"
