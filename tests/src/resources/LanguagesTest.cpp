#include "dialogs/KeyboardShortcutInfoDialog.h"
#include "file/ExecutablePath.h"
#include "i18n/AppTranslator.h"
#include "i18n/I18nTrMgr.h"
#include "mainwindow/MainWindow.h"
#include "options/AppSettings.h"
#include "options/OptionsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

constexpr qulonglong kEnglish = 1033;
constexpr qulonglong kGerman = 1031;
constexpr qulonglong kFrench = 1036;

// The bundle's name and the stored setting, as the program names them.
constexpr char kBundleName[] = "Quorvane";
QString const kLocaleIdKey = QStringLiteral("LocaleId");

struct SLanguage
{
    qulonglong lcid;
    char const* isoLanguage;
    char const* isoCountry;
};

constexpr SLanguage kLanguages[] = {{kEnglish, "en", "US"}, {kGerman, "de", "DE"}, {kFrench, "fr", "FR"}};

// The executable the translation manager believes it runs as; its bundle holds the languages folder.
std::string& bundleExecutablePath()
{
    static std::string path = QV_BUNDLE_EXECUTABLE;
    return path;
}

std::string bundleExecutable()
{
    return bundleExecutablePath();
}

// Menu, action and button texts may carry a mnemonic; the words are what is compared.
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

QString yesButtonText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return withoutMnemonic(box.button(QMessageBox::Yes)->text());
}

qulonglong storedLocaleId()
{
    return CAppSettings().value(kLocaleIdKey, QVariant(kEnglish)).toULongLong();
}

// What start-up does before the first window: the stored language selects the translation.
void startInLanguage(qulonglong lcid)
{
    CAppSettings().setValue(kLocaleIdKey, QVariant(lcid));
    for (SLanguage const& language : kLanguages) {
        if (language.lcid == storedLocaleId())
            nimbral::i18n::internal::AppTrMgr::instance()->setLocale(language.isoLanguage, language.isoCountry, true);
    }
}

// The options dialog as the window opens it, showing the language in force.
std::unique_ptr<COptionsDialog> showOptions(CMainWindow& window, qulonglong lcid)
{
    auto dialog = std::make_unique<COptionsDialog>(&window);
    dialog->setTranslationListProvider(&window);
    dialog->setCryptoAlgProvider(&window);
    dialog->setOptionsChangedCallback(&window);
    dialog->setLocaleCallback(&window);
    dialog->options_setLocaleId(static_cast<unsigned long>(lcid));
    dialog->show();
    return dialog;
}

// Chooses a language in the dialog's list and presses Apply; false when the list does not offer it.
bool applyLanguage(COptionsDialog& dialog, qulonglong lcid)
{
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxLanguage"));
    int const index = combo != nullptr ? combo->findData(QVariant::fromValue(lcid)) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    dialog.findChild<QPushButton*>(QStringLiteral("buttonApply"))->click();
    return true;
}

// Every entry of a translation as the coverage check reads it: [context, source, translation].
QList<QJsonArray> entriesSeenByTheCheck(QString const& language)
{
    QProcess check;
    check.start(QStringLiteral(QV_PYTHON),
        {QStringLiteral(QV_TRANSLATION_CHECK), QStringLiteral("--root"), QStringLiteral(QV_SOURCE_ROOT),
            QStringLiteral("--dump"), language});
    QList<QJsonArray> entries;
    if (!check.waitForFinished(60000) || check.exitCode() != 0)
        return entries;
    for (QByteArray const& line : check.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            entries << QJsonDocument::fromJson(line).array();
    }
    return entries;
}

bool copyFolder(QString const& from, QString const& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (QString const& name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + "/" + name, to + "/" + name))
            return false;
    }
    return true;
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
        nimbral::i18n::internal::AppTrMgr::instance()->setBundleName(kBundleName);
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
        QTest::addColumn<QString>("yes");

        QTest::newRow("German (Germany)") << kGerman << QString::fromUtf8("Verschlüsseln")
                                          << QString::fromUtf8("Entschlüsseln") << QString::fromUtf8("Verschlüsselung")
                                          << QString::fromUtf8("Homepage") << QString::fromUtf8("Beschädigte Daten")
                                          << QString::fromUtf8("Ausgabedatei überschreiben") << QString::fromUtf8("Ja");
        QTest::newRow("French (France)") << kFrench << QString::fromUtf8("Chiffrer") << QString::fromUtf8("Déchiffrer")
                                         << QString::fromUtf8("Chiffrement") << QString::fromUtf8("Page d’accueil")
                                         << QString::fromUtf8("Données corrompues")
                                         << QString::fromUtf8("Écraser le fichier de sortie")
                                         << QString::fromUtf8("Oui");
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
        QFETCH(QString, yes);
        startInLanguage(lcid);

        CMainWindow window;
        QCOMPARE(actionText(window, "actionEncryption_Encrypt"), encrypt);
        QCOMPARE(actionText(window, "actionEncryption_Decrypt"), decrypt);
        QCOMPARE(menuTitle(window, "menuEncryption"), encryptionMenu);
        QCOMPARE(actionText(window, "actionHelp_HomePage"), homePage);
        // An error-code text, asked for from code under the shared context, and a button Qt itself names.
        QCOMPARE(QCoreApplication::translate("QObject", "Corrupted data"), corruptedData);
        QCOMPARE(yesButtonText(), yes);

        auto dialog = showOptions(window, lcid);
        auto* rewrite = dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxRewrite"));
        QVERIFY(rewrite != nullptr);
        QCOMPARE(withoutMnemonic(rewrite->text()), rewriteOutput);

        QVERIFY(applyLanguage(*dialog, kEnglish));
        QCOMPARE(actionText(window, "actionEncryption_Encrypt"), QStringLiteral("Encrypt"));
        QCOMPARE(menuTitle(window, "menuEncryption"), QStringLiteral("Encryption"));
        QCOMPARE(withoutMnemonic(rewrite->text()), QStringLiteral("Rewrite output file"));
        QCOMPARE(storedLocaleId(), kEnglish);
    }

    // One list of shortcuts serves two dialogs; each shows the descriptions translated in its own context.
    void shortcutDescriptionsAreTranslatedInEachDialog_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("startEncryption");
        QTest::addColumn<QString>("clearData");
        QTest::newRow("German (Germany)") << kGerman << QString::fromUtf8("Verschlüsselung starten")
                                          << QString::fromUtf8("Eingegebene Daten löschen");
        QTest::newRow("French (France)") << kFrench << QString::fromUtf8("Démarrer le chiffrement")
                                         << QString::fromUtf8("Effacer les données saisies");
    }

    void shortcutDescriptionsAreTranslatedInEachDialog()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, startEncryption);
        QFETCH(QString, clearData);
        startInLanguage(lcid);

        QCOMPARE(QCoreApplication::translate("COptionsDialog", "Start encryption"), startEncryption);
        COptionsDialog options;
        auto* table = options.findChild<QTableWidget*>(QStringLiteral("tableWidgetShortcutKeys"));
        QVERIFY(table != nullptr);
        QCOMPARE(table->item(0, 1)->text(), startEncryption);
        QCOMPARE(table->item(3, 1)->text(), clearData);

        CkeyboardShortcutInfoDialog shortcuts;
        shortcuts.show();
        QString const list = shortcuts.findChild<QTextEdit*>(QStringLiteral("textEditDetails"))->toPlainText();
        QVERIFY2(list.contains(startEncryption) && list.contains(clearData), qPrintable(list));
        startInLanguage(kEnglish);
    }

    // The program's reader, manager and bridge deliver every entry exactly as the coverage check reads it,
    // so a text the check counts as translated is translated on screen, with its letters intact.
    void everyEntryArrivesAsTheCheckReadsIt_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("language");
        QTest::newRow("German (Germany)") << kGerman << QStringLiteral("de_DE");
        QTest::newRow("French (France)") << kFrench << QStringLiteral("fr_FR");
    }

    void everyEntryArrivesAsTheCheckReadsIt()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, language);
        startInLanguage(lcid);
        QList<QJsonArray> const entries = entriesSeenByTheCheck(language);
        QVERIFY2(entries.size() > 200, qPrintable(QStringLiteral("%1 entries").arg(entries.size())));
        QStringList wrong;
        for (QJsonArray const& entry : entries) {
            QString const source = entry.at(1).toString();
            QString const expected = entry.at(2).toString().isEmpty() ? source : entry.at(2).toString();
            QString const shown
                = QCoreApplication::translate(entry.at(0).toString().toUtf8().constData(), source.toUtf8().constData());
            if (shown != expected)
                wrong << entry.at(0).toString() + " | " + source + " -> " + shown;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        startInLanguage(kEnglish);
    }

    void unreadableTranslationKeepsTheLanguage_data()
    {
        QTest::addColumn<QString>("damagedFile");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("translation file missing") << QStringLiteral("quorvane.fr-FR.tr") << QByteArray();
        QTest::newRow("translation list broken")
            << QStringLiteral("quorvane.langs.xml") << QByteArray("<locales><locale language='fr'");
    }

    void unreadableTranslationKeepsTheLanguage()
    {
        QFETCH(QString, damagedFile);
        QFETCH(QByteArray, content);
        QTemporaryDir bundleHome;
        QVERIFY(bundleHome.isValid());
        QString const languages = bundleHome.path() + "/Quorvane.app/Contents/Resources/languages";
        QString const shipped
            = QFileInfo(QString::fromStdString(QV_BUNDLE_EXECUTABLE)).path() + "/../Resources/languages";
        QVERIFY(copyFolder(shipped, languages));
        bundleExecutablePath() = (bundleHome.path() + "/Quorvane.app/Contents/MacOS/quorvane").toStdString();
        startInLanguage(kGerman);
        CMainWindow window;
        auto dialog = showOptions(window, kGerman);

        QFile damaged(languages + "/" + damagedFile);
        QVERIFY(damaged.remove());
        if (!content.isEmpty()) {
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(content);
            damaged.close();
        }
        applyLanguage(*dialog, kFrench);

        bundleExecutablePath() = QV_BUNDLE_EXECUTABLE;
        QCOMPARE(actionText(window, "actionEncryption_Encrypt"), QString::fromUtf8("Verschlüsseln"));
        QCOMPARE(QCoreApplication::translate("CMainWindow", "Decrypt"), QString::fromUtf8("Entschlüsseln"));
        QCOMPARE(storedLocaleId(), kGerman);
        QVERIFY(applyLanguage(*dialog, kEnglish));
    }

private:
    QTemporaryDir m_home;
    MyTranslator m_translator;
};

QTEST_MAIN(LanguagesTest)
#include "LanguagesTest.moc"
