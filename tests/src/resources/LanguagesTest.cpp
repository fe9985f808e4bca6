#include "dialogs/AboutDialog.h"
#include "dialogs/KeyboardShortcutInfoDialog.h"
#include "i18n/I18nTrMgr.h"
#include "i18n/SelectedLanguage.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowMessage.h"
#include "options/AppSettings.h"
#include "options/CurlNetworkCheck.h"
#include "options/OptionsDialog.h"
#include "thisapp/FileDetails.h"
#include "widgets/FileDialogs.h"

#include "AnsweringWindow.h"
#include "FakeBundle.h"
#include "LocalHttpServer.h"
#include "ScopedProcessLocale.h"
#include "ShippedLanguages.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using namespace shipped;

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

QStringList itemTexts(QComboBox const* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The shipped languages by the locale table's names, and the logger's long level names: never translated.
QStringList const kLanguageNames{
    QStringLiteral("English (United States)"), QStringLiteral("German (Germany)"), QStringLiteral("French (France)")};
QStringList const kLogLevelNames{QStringLiteral("OFF"), QStringLiteral("FATAL"), QStringLiteral("ERROR"),
    QStringLiteral("WARNING"), QStringLiteral("INFORMATION"), QStringLiteral("DEBUG"), QStringLiteral("TRACE")};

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

// What Qt itself names: a standard button, and the open dialog's accept button and folder label.
QString qtCancelButtonText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel);
    return withoutMnemonic(box.button(QMessageBox::Cancel)->text());
}

QString qtOpenButtonText()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons != nullptr ? buttons->buttons() : QList<QAbstractButton*>()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return withoutMnemonic(button->text());
    }
    return QStringLiteral("<no accept button>");
}

QString qtLookInText()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return label != nullptr ? label->text() : QStringLiteral("<no lookInLabel>");
}

// A file in dir last modified on 13 December 2026 at 20:58:07; its path.
QString datedFile(QTemporaryDir const& dir)
{
    QFile file(dir.path() + "/dated.txt");
    if (!file.open(QIODevice::WriteOnly)
        || !file.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(20, 58, 7)), QFileDevice::FileModificationTime))
        qFatal("cannot make a dated file in %s", qPrintable(dir.path()));
    return file.fileName();
}

// The main window's message line, whatever widget shows it.
QString messageLineText(CMainWindow& window)
{
    auto* line = window.findChild<QWidget*>(QStringLiteral("labelMessage"));
    return line != nullptr ? line->property("text").toString() : QStringLiteral("<no message line>");
}

// A message without its codes, "(error: 5/208)", which read the same in every language.
QString withoutCodes(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s*\\(error: [^)]*\\)$")));
}

// The words of an English message that are the program's own: the system's words for a cause and the codes are not.
QStringList ourEnglishWords(QString english, QString const& systemWords)
{
    english = withoutCodes(english);
    english.remove(systemWords);
    QStringList words;
    for (QString const& word : english.split(QRegularExpression(QStringLiteral("[^A-Za-z]+")), Qt::SkipEmptyParts)) {
        if (word.size() >= 3)
            words << word;
    }
    return words;
}

// French sets a no-break space (plain or narrow) before these marks.
bool frenchPunctuationKeepsItsSpace(QString const& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (QStringLiteral(":!?;").contains(text.at(i))
            && (i == 0 || (text.at(i - 1) != QChar(0x00A0) && text.at(i - 1) != QChar(0x202F))))
            return false;
    }
    return true;
}

using MessageMaker = std::function<CWindowMessage()>;
// Shows a message on the window's message line.
using MessageShower = std::function<void(CMainWindow&)>;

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

// A copy of the shipped languages in a bundle of its own beside the program's, the translation manager's while it
// lives, so that a case may damage it; the program's own bundle is the manager's again however the case ends.
class CShippedLanguagesCopy
{
public:
    CShippedLanguagesCopy()
        : m_copy(kBundleName)
    {
        QString const shipped
            = QFileInfo(QString::fromStdString(QV_BUNDLE_EXECUTABLE)).path() + "/../Resources/languages";
        if (!copyFolder(shipped, languages()) || !QFile::rename(languages() + "/quorvane.langs.xml", list()))
            throw std::runtime_error("cannot copy the shipped languages into " + m_copy.languagesDir());
        nimbral::i18n::internal::AppTrMgr::instance()->setBundleName(m_copy.name());
    }
    ~CShippedLanguagesCopy() { nimbral::i18n::internal::AppTrMgr::instance()->setBundleName(kBundleName); }
    CShippedLanguagesCopy(CShippedLanguagesCopy const&) = delete;
    CShippedLanguagesCopy& operator=(CShippedLanguagesCopy const&) = delete;

    QString languages() const { return QString::fromStdString(m_copy.languagesDir()); }
    QString list() const { return QString::fromStdString(m_copy.listPath()); }

private:
    i18ntest::FakeBundle const m_copy;
};

} // namespace

Q_DECLARE_METATYPE(MessageMaker)
Q_DECLARE_METATYPE(MessageShower)

// The shipped German and French translations, read from the bundle's languages folder the way the program
// reads them: the texts arrive with their umlauts and accents intact, and the options dialog switches back.
class LanguagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_program.home().isValid());
        QVERIFY(m_program.start());
    }

    void cleanupTestCase() { m_program.stop(); }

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
        // The language list, the level names and the copyright line read the same in every language.
        auto* languages = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxLanguage"));
        auto* logLevel = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxLogLevel"));
        auto* copyright = dialog->findChild<QLabel*>(QStringLiteral("labelCopyright"));
        QCOMPARE(itemTexts(languages), kLanguageNames);
        QCOMPARE(itemTexts(logLevel), kLogLevelNames);
        QVERIFY2(copyright->text().endsWith(QStringLiteral(". All rights reserved.")), qPrintable(copyright->text()));
        CAboutDialog about;
        about.show();
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("labelCopyright"))->text(), copyright->text());

        QVERIFY(applyLanguage(*dialog, kEnglish));
        QCOMPARE(actionText(window, "actionEncryption_Encrypt"), QStringLiteral("Encrypt"));
        QCOMPARE(menuTitle(window, "menuEncryption"), QStringLiteral("Encryption"));
        QCOMPARE(withoutMnemonic(rewrite->text()), QStringLiteral("Rewrite output file"));
        QCOMPARE(itemTexts(languages), kLanguageNames);
        QCOMPARE(itemTexts(logLevel), kLogLevelNames);
        QVERIFY(copyright->text().endsWith(QStringLiteral(". All rights reserved.")));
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

    // The keys read as written in every language, quotation marks and the Mac keys included; only the sentence and
    // the descriptions follow the language. The options dialog's table writes the keys without quotation marks.
    void shortcutKeysAreNeverTranslated_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("intro");
        QTest::addColumn<QStringList>("descriptions");
        QTest::newRow("German (Germany)")
            << kGerman << QString::fromUtf8("Dies sind die Tastenkürzel von Quorvane.")
            << QStringList{QString::fromUtf8("Verschlüsselung starten"), QString::fromUtf8("Entschlüsselung starten"),
                   QString::fromUtf8("Ver- oder Entschlüsselung abbrechen"),
                   QString::fromUtf8("Eingegebene Daten löschen"), QString::fromUtf8("Ordner der Eingabedatei öffnen"),
                   QString::fromUtf8("Ordner der Ausgabedatei öffnen"),
                   QString::fromUtf8("Datei zum Ver- oder Entschlüsseln hinzufügen"),
                   QString::fromUtf8("Datei zum Ver- oder Entschlüsseln hinzufügen")};
        QTest::newRow("English (United States)")
            << kEnglish << QStringLiteral("This is a list of keyboard shortcuts in Quorvane.")
            << QStringList{QStringLiteral("Start encryption"), QStringLiteral("Start decryption"),
                   QStringLiteral("Stop encryption/decryption"), QStringLiteral("Clear entered data"),
                   QStringLiteral("Open folder with input file"), QStringLiteral("Open folder with output file"),
                   QStringLiteral("Add file to encrypt/decrypt"), QStringLiteral("Add file to encrypt/decrypt")};
    }

    void shortcutKeysAreNeverTranslated()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, intro);
        QFETCH(QStringList, descriptions);
        QStringList const tableKeys{QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("F8"),
            QStringLiteral("Ctrl+F8 (Cmd+F8)"), QStringLiteral("Ctrl+F9 (Cmd+F9)"),
            QStringLiteral("Ctrl+F10 (Cmd+F10)"), QStringLiteral("Ctrl+O (Cmd+O)"), QStringLiteral("Ctrl+N (Cmd+N)")};
        QStringList const dialogKeys{QStringLiteral("'F5'"), QStringLiteral("'F6'"), QStringLiteral("'F8'"),
            QStringLiteral("'Ctrl+F8' (Cmd+F8)"), QStringLiteral("'Ctrl+F9' (Cmd+F9)"),
            QStringLiteral("'Ctrl+F10' (Cmd+F10)"), QStringLiteral("'Ctrl+O' (Cmd+O)"),
            QStringLiteral("'Ctrl+N' (Cmd+N)")};
        startInLanguage(lcid);

        QStringList tableRows;
        {
            COptionsDialog options;
            auto* table = options.findChild<QTableWidget*>(QStringLiteral("tableWidgetShortcutKeys"));
            QVERIFY(table != nullptr);
            for (int row = 0; row < table->rowCount(); ++row)
                tableRows << table->item(row, 0)->text() + QStringLiteral(" | ") + table->item(row, 1)->text();
        }
        QStringList dialogLines;
        {
            CkeyboardShortcutInfoDialog shortcuts;
            shortcuts.show();
            dialogLines = shortcuts.findChild<QTextEdit*>(QStringLiteral("textEditDetails"))
                              ->toPlainText()
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        startInLanguage(kEnglish);

        QStringList expectedRows;
        QStringList expectedLines{intro};
        for (int i = 0; i < descriptions.size(); ++i) {
            expectedRows << tableKeys.at(i) + QStringLiteral(" | ") + descriptions.at(i);
            expectedLines << dialogKeys.at(i) + QStringLiteral(" - ") + descriptions.at(i);
        }
        QCOMPARE(tableRows, expectedRows);
        QCOMPARE(dialogLines, expectedLines);
    }

    // The program's reader, manager and bridge deliver every entry exactly as the coverage check reads it,
    // so a text the check counts as translated is translated on screen, with its letters intact.
    void everyEntryArrivesAsTheCheckReadsIt_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("shownUnderTurkish");
        QTest::newRow("German (Germany)") << kGerman << QStringLiteral("de_DE") << false;
        QTest::newRow("French (France)") << kFrench << QStringLiteral("fr_FR") << false;
        // Under a Turkish locale the C library parts 'I' from 'i': "Input folder" and "Information about algorithms"
        // are still found.
        QTest::newRow("German (Germany) under a Turkish locale") << kGerman << QStringLiteral("de_DE") << true;
    }

    void everyEntryArrivesAsTheCheckReadsIt()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, language);
        QFETCH(bool, shownUnderTurkish);
        {
            // Start-up reads the language before the application object gives the process the user's locale.
            qvtest::ScopedProcessLocale const startUp("C");
            startInLanguage(lcid);
        }
        std::optional<qvtest::ScopedProcessLocale> shown;
        if (shownUnderTurkish) {
            shown.emplace(qvtest::kTurkishLocale);
            QVERIFY2(shown->isSet(), qvtest::kMissingTurkishLocale);
        }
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

    // A message the program composes from its texts reads in the selected language before its codes: none of the
    // program's English words stays, and French keeps its space before ':' and '!'.
    void composedMessagesReadInTheLanguage_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<MessageMaker>("make");
        QTest::addColumn<QString>("systemWords");
        // Words German and French write as English does.
        QTest::addColumn<QStringList>("sharedWords");

        struct SCase
        {
            char const* name;
            MessageMaker make;
            int systemError;
            QStringList shared = {};
        };
        SCase const cases[] = {
            {"output exists, a folder in its way",
                [] {
                    return CWindowMessage::failure("Failed to encrypt file.", {{5, 208}, {3, EISDIR}});
                },
                EISDIR},
            {"a system cause alone",
                [] {
                    return CWindowMessage::failure("Failed to encrypt file.", {{3, ENOTDIR}, {}});
                },
                ENOTDIR},
            {"wrong password",
                [] {
                    return CWindowMessage::failure("Failed to decrypt file.", {{5, 4003}, {}});
                },
                0},
            {"a code without text",
                [] {
                    return CWindowMessage::failure("Failed to encrypt file.", {{53, 6}, {}});
                },
                0},
            {"output refused before the secret",
                [] {
                    return CWindowMessage::failure("Failed to encrypt file.", {{5, 208}, {}});
                },
                0},
        };
        for (qulonglong lcid : {kGerman, kFrench}) {
            for (SCase const& c : cases) {
                QString const system
                    = c.systemError != 0 ? QString::fromLocal8Bit(std::strerror(c.systemError)) : QString();
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(lcid).arg(QLatin1String(c.name))))
                    << lcid << c.make << system << c.shared;
            }
        }
    }

    void composedMessagesReadInTheLanguage()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(MessageMaker, make);
        QFETCH(QString, systemWords);
        QFETCH(QStringList, sharedWords);
        startInLanguage(kEnglish);
        QStringList const english = ourEnglishWords(make().text(), systemWords);
        QVERIFY(!english.isEmpty());
        startInLanguage(lcid);
        QString const shown = withoutCodes(make().text());
        startInLanguage(kEnglish);

        for (QString const& word : english) {
            if (sharedWords.contains(word, Qt::CaseInsensitive))
                continue;
            QRegularExpression const whole(
                QStringLiteral("\\b%1\\b").arg(word), QRegularExpression::CaseInsensitiveOption);
            QVERIFY2(!whole.match(shown).hasMatch(), qPrintable(word + " in: " + shown));
        }
        if (lcid == kFrench)
            QVERIFY2(frenchPunctuationKeepsItsSpace(shown), qPrintable(shown));
    }

    // The system's words for an error number are the process's own, whatever language the program's texts are in.
    void systemCauseReadsInTheProcessLocale_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::newRow("English") << kEnglish;
        QTest::newRow("German") << kGerman;
        QTest::newRow("French") << kFrench;
    }

    void systemCauseReadsInTheProcessLocale()
    {
        QFETCH(qulonglong, lcid);
        startInLanguage(lcid);
        QString const shown = CWindowMessage::failure("Failed to encrypt file.", {{1, ENOENT}, {}}).text();
        startInLanguage(kEnglish);
        QString const cause = QString::fromLocal8Bit(std::strerror(ENOENT));
        QVERIFY2(shown.contains(cause), qPrintable(shown));
    }

    // The sentences follow the language; the percentage keeps its three decimals after a point and the counts are
    // plain digits, whatever the language.
    void progressInTheLanguage_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<QString>("expected");
        QString const nbsp(QChar(0x00A0));
        QTest::newRow("German, started") << kGerman << false << "AES-256. 0.000" + nbsp + "% verarbeitet.";
        QTest::newRow("German, running") << kGerman << true
                                         << "AES-256. 33.560" + nbsp
                + "% verarbeitet. Verbleibende Zeit: 1234 Stunden 1 Minuten 5 Sekunden. ";
        QTest::newRow("French, running") << kFrench << true
                                         << "AES-256. 33.560" + nbsp + QString::fromUtf8("% traité. Temps restant")
                + nbsp + ": 1234 heures 1 minutes 5 secondes. ";
    }

    void progressInTheLanguage()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(bool, estimated);
        QFETCH(QString, expected);
        CWindowMessage::SProgress progress;
        progress.algName = "AES-256";
        if (estimated) {
            progress.percent = 33.56f;
            progress.estimated = true;
            progress.hours = 1234;
            progress.minutes = 1;
            progress.seconds = 5;
        }
        startInLanguage(lcid);
        QString const shown = CWindowMessage::progress(progress).text();
        startInLanguage(kEnglish);
        QCOMPARE(shown, expected);
    }

    void detailsDatesInTheLanguage_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("line");
        // Only the label follows the language; the date is in Qt's text date form.
        QTest::newRow("English") << kEnglish << QStringLiteral("Last modified: Sun Dec 13 20:58:07 2026");
        QTest::newRow("German") << kGerman << QString::fromUtf8("Zuletzt geändert: Sun Dec 13 20:58:07 2026");
        QTest::newRow("French") << kFrench << QString::fromUtf8("Modifié le\u00A0: Sun Dec 13 20:58:07 2026");
    }

    void detailsDatesInTheLanguage()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, line);
        QTemporaryDir dir;
        QString const file = datedFile(dir);
        startInLanguage(lcid);
        QString const details = thisapp::inputFileDetails(file);
        startInLanguage(kEnglish);
        QVERIFY2(details.split('\n').contains(line), qPrintable(details));
    }

    void oneSizeReadsTheSameInDetailsAndNotice_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        struct SCase
        {
            qulonglong lcid;
            char const* language;
            qint64 bytes;
            char const* text;
        };
        SCase const cases[] = {
            {kEnglish, "English", 1, "1B"},
            {kEnglish, "English", 1536, "1KB 512B"},
            {kEnglish, "English", 1100000000, "1GB 25MB 42KB 768B"},
            {kGerman, "German", 1023, "1023B"},
            {kGerman, "German", 1536, "1KB 512B"},
            {kGerman, "German", 1100000000, "1GB 25MB 42KB 768B"},
            {kFrench, "French", 1048576, "1MB 0KB 0B"},
            {kFrench, "French", 1100000000, "1GB 25MB 42KB 768B"},
        };
        for (SCase const& c : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.language)).arg(c.bytes)))
                << c.lcid << c.bytes << QString::fromUtf8(c.text);
    }

    // One file's size is written one way in the window: the file details and the notice of a backup copy give the
    // same text for the same size, with the same digits and unit letters in every language.
    void oneSizeReadsTheSameInDetailsAndNotice()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile file(dir.path() + "/sized.bin");
        // Sparse: only the size counts.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(bytes));
        file.close();
        thisapp::SSideFiles found;
        found.outputExisted = true;
        found.backups.push_back({"/folder/out.quorvane-backup-abcdEFGH", std::uint64_t(bytes), 1000000000});

        startInLanguage(lcid);
        QString const details = thisapp::inputFileDetails(file.fileName()).split('\n').first();
        QString const notice = CWindowMessage().withSideFiles(found).text();
        startInLanguage(kEnglish);

        QVERIFY2(details.endsWith(" " + expected), qPrintable(details));
        QVERIFY2(notice.contains("(" + expected + ", "), qPrintable(notice));
    }

    // The file dialogs' "Date Modified" column writes dates in the selected language's order, not in the system's.
    void fileDialogDatesFollowTheLanguage_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("date");
        QTest::newRow("English") << kEnglish << QStringLiteral("12/13/2026 8:58:07 PM");
        QTest::newRow("German") << kGerman << QStringLiteral("13.12.2026 20:58:07");
        QTest::newRow("French") << kFrench << QStringLiteral("13/12/2026 20:58:07");
    }

    void fileDialogDatesFollowTheLanguage()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, date);
        QTemporaryDir dir;
        datedFile(dir);
        startInLanguage(lcid);
        QString shown;
        {
            std::unique_ptr<QFileDialog> dialog(thisapp::newFileDialog(nullptr, "Files", dir.path(), QString()));
            dialog->setFileMode(QFileDialog::ExistingFile);
            dialog->show();
            auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(list != nullptr);
            // The file system model lists a folder in the background.
            QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
            shown = list->model()->index(0, 3, list->rootIndex()).data().toString();
        }
        startInLanguage(kEnglish);
        QCOMPARE(shown, date);
    }

    // Dates that Qt's own widgets write (month and day names) follow the selected language.
    void qtDatesFollowTheLanguage_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("date");
        QTest::newRow("English") << kEnglish << QStringLiteral("Sunday 13 December 2026");
        QTest::newRow("German") << kGerman << QStringLiteral("Sonntag 13 Dezember 2026");
        QTest::newRow("French") << kFrench << QString::fromUtf8("dimanche 13 décembre 2026");
    }

    void qtDatesFollowTheLanguage()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, date);
        startInLanguage(lcid);
        QCalendarWidget calendar;
        QString const shown = calendar.locale().toString(QDate(2026, 12, 13), QStringLiteral("dddd d MMMM yyyy"));
        startInLanguage(kEnglish);
        QCOMPARE(shown, date);
    }

    // A failed check reads in the user's language, with the codes of what failed: a proxy's refusal, a time-out and a
    // refused connection. A server on 127.0.0.1 plays the proxy: it refuses with a status, or takes the request and
    // stays silent; a closed port refuses the connection.
    void networkVerdictReadsInTheLanguage_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("codes");
        for (qulonglong lcid : {kEnglish, kGerman, kFrench}) {
            QTest::addRow("%llu, 407", lcid) << lcid << "407"
                                             << "50/22";
            QTest::addRow("%llu, 502", lcid) << lcid << "502"
                                             << "50/22";
            QTest::addRow("%llu, time-out", lcid) << lcid << "silent"
                                                  << "50/28";
            QTest::addRow("%llu, connection refused", lcid) << lcid << "closed"
                                                            << "50/7";
        }
    }

    void networkVerdictReadsInTheLanguage()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(QString, proxy);
        QFETCH(QString, codes);
        startInLanguage(lcid);
        QString const expected = QCoreApplication::translate("COptionsDialog", "Failed to check network connection.")
            + QLatin1Char(' ')
            + QCoreApplication::translate("COptionsDialog", "Error: %1").arg(codes + QLatin1Char('.'));
        std::unique_ptr<webtest::LocalHttpServer> server;
        int port = webtest::closedPort();
        if (proxy != QStringLiteral("closed")) {
            QByteArray const answer
                = "HTTP/1.1 " + proxy.toLatin1() + " Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            server = std::make_unique<webtest::LocalHttpServer>(
                proxy == QStringLiteral("silent") ? nullptr : answer.constData());
            port = server->port();
        }
        QString verdict;
        {
            COptionsDialog dialog;
            // A time-out the test can wait for.
            dialog.setNetworkCheck(
                std::make_shared<thisapp::CCurlNetworkCheck>(nimbral::curl::CheckTimeouts{500, 500}));
            dialog.show();
            auto* line = dialog.findChild<QLabel*>(QStringLiteral("labelNetworkLogs"));
            dialog.findChild<QLineEdit*>(QStringLiteral("lineEditProxyAddress"))->setText(QStringLiteral("127.0.0.1"));
            dialog.findChild<QLineEdit*>(QStringLiteral("lineEditProxyPort"))->setText(QString::number(port));
            dialog.findChild<QPushButton*>(QStringLiteral("buttonCheckConnection"))->click();
            QTRY_VERIFY(!line->text().isEmpty());
            verdict = line->text();
        }
        startInLanguage(kEnglish);
        QCOMPARE(verdict, expected);
    }

    // Qt's own texts (a standard button, the file dialog) come from the program's files like every other text: the
    // program's own yes/no buttons in the language the options dialog switches to, the rest in English.
    void qtTextsComeFromTheProgramsFiles()
    {
        startInLanguage(kEnglish);
        CMainWindow window;
        auto dialog = showOptions(window, kEnglish);
        QCOMPARE(qtCancelButtonText(), QStringLiteral("Cancel"));

        QVERIFY(applyLanguage(*dialog, kGerman));
        QCOMPARE(yesButtonText(), QStringLiteral("Ja"));
        QCOMPARE(qtCancelButtonText(), QStringLiteral("Cancel"));
        QCOMPARE(qtOpenButtonText(), QStringLiteral("Open"));
        QCOMPARE(qtLookInText(), QStringLiteral("Look in:"));

        QVERIFY(applyLanguage(*dialog, kEnglish));
        QCOMPARE(yesButtonText(), QStringLiteral("Yes"));
        QCOMPARE(qtOpenButtonText(), QStringLiteral("Open"));
    }

    // A switch of language words again the window's form, the input details and the title. The message line, the
    // output details and the output caption beyond the form's text keep what they show until they are next written:
    // after a job, the caption loses the job's algorithm.
    void shownTextsStayAfterALanguageSwitch_data()
    {
        QTest::addColumn<MessageMaker>("make");
        QTest::addColumn<MessageShower>("show");
        MessageMaker const failed = [] {
            return CWindowMessage::failure("Failed to encrypt file.", {{5, 208}, {3, EISDIR}});
        };
        QTest::newRow("failed job") << failed << MessageShower([failed](CMainWindow& window) {
            window.printErrorMessage(failed().text());
        });
        CWindowMessage::SProgress progress;
        progress.algName = "AES-256";
        progress.percent = 12.5f;
        progress.estimated = true;
        progress.seconds = 7;
        QTest::newRow("running job") << MessageMaker([progress] {
            return CWindowMessage::progress(progress);
        }) << MessageShower([progress](CMainWindow& window) { window.printProgress(progress); });
    }

    void shownTextsStayAfterALanguageSwitch()
    {
        QFETCH(MessageMaker, make);
        QFETCH(MessageShower, show);
        QTemporaryDir files;
        QString const input = datedFile(files);
        startInLanguage(kGerman);
        CAnsweringWindow window;
        window.findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(input);
        window.findChild<QLineEdit*>(QStringLiteral("lineEditOutput"))->setText(input + QStringLiteral(".enc"));
        auto* outputDetails = window.findChild<QTextEdit*>(QStringLiteral("textEditOutputFileDetails"));
        auto* inputDetails = window.findChild<QTextEdit*>(QStringLiteral("textEditInputFileDetails"));
        auto* caption = window.findChild<QLabel*>(QStringLiteral("labelOutputFileCaption"));
        window.findChild<QAction*>(QStringLiteral("actionEncryption_Encrypt"))->trigger();
        QTRY_COMPARE(
            messageLineText(window), QCoreApplication::translate("CMainWindow", "File was encrypted successfully"));
        // The job's caption names its algorithm.
        QString const named = caption->text();
        QVERIFY2(named.startsWith(QStringLiteral("Ausgabedatei (")), qPrintable(named));
        outputDetails->setPlainText(QStringLiteral("written before the switch"));
        show(window);
        QString const german = messageLineText(window);
        QString const germanInput = inputDetails->toPlainText();

        auto dialog = showOptions(window, kGerman);
        QVERIFY(applyLanguage(*dialog, kFrench));
        QCOMPARE(messageLineText(window), german);
        QCOMPARE(outputDetails->toPlainText(), QStringLiteral("written before the switch"));
        QCOMPARE(caption->text(), QCoreApplication::translate("CMainWindow", "Output file"));
        QVERIFY(caption->text() != QStringLiteral("Output file"));
        QVERIFY(inputDetails->toPlainText() != germanInput);
        // The field shows a no-break space as a plain one.
        QCOMPARE(inputDetails->toPlainText(), thisapp::inputFileDetails(input).replace(QChar(0x00A0), ' '));
        // The next message is worded in the language now selected.
        show(window);
        QVERIFY(messageLineText(window) != german);
        QCOMPARE(messageLineText(window), make().text());
        QVERIFY(applyLanguage(*dialog, kEnglish));
    }

    // The size refusals give the number of bytes as a plain decimal number, without the language's grouping.
    void sizeRefusalsGiveAPlainNumber_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("german");
        QTest::newRow("IV") << QByteArray("Invalid IV size. Entered %1 bytes")
                            << QString::fromUtf8("Ungültige IV-Länge. 123456 Bytes eingegeben");
        QTest::newRow("key") << QByteArray("Invalid key size. Entered %1 bytes")
                             << QString::fromUtf8("Ungültige Schlüssellänge. 123456 Bytes eingegeben");
    }

    void sizeRefusalsGiveAPlainNumber()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, german);
        startInLanguage(kGerman);
        QString const shown = CWindowMessage(source.constData()).arg(123456).text();
        startInLanguage(kEnglish);
        QCOMPARE(shown, german);
    }

    void unreadableTranslationShowsTheSourceTexts_data()
    {
        // An empty name stands for the translation list, which is named after the bundle.
        QTest::addColumn<QString>("damagedFile");
        QTest::addColumn<QByteArray>("content");
        // A language without a file that loads is taken; one whose list cannot be read is not stored.
        QTest::addColumn<qulonglong>("stored");
        QTest::newRow("translation file missing") << QStringLiteral("quorvane.fr-FR.tr") << QByteArray() << kFrench;
        QTest::newRow("translation list broken")
            << QString() << QByteArray("<locales><locale language='fr'") << kGerman;
    }

    // A switch to a language that cannot be read leaves no translation of the language before it: every text shows in
    // its English source form. A copy of the shipped languages in a bundle of its own beside the program's, so the
    // damage stays there.
    void unreadableTranslationShowsTheSourceTexts()
    {
        QFETCH(QString, damagedFile);
        QFETCH(QByteArray, content);
        QFETCH(qulonglong, stored);
        CShippedLanguagesCopy const copy;
        QString const languages = copy.languages();
        QString const list = copy.list();
        startInLanguage(kGerman);
        CMainWindow window;
        auto dialog = showOptions(window, kGerman);
        QCOMPARE(QCoreApplication::translate("CMainWindow", "Decrypt"), QString::fromUtf8("Entschlüsseln"));

        QFile damaged(damagedFile.isEmpty() ? list : languages + "/" + damagedFile);
        QVERIFY(damaged.remove());
        if (!content.isEmpty()) {
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(content);
            damaged.close();
        }
        QVERIFY(applyLanguage(*dialog, kFrench));

        QCOMPARE(QCoreApplication::translate("CMainWindow", "Decrypt"), QStringLiteral("Decrypt"));
        QCOMPARE(nimbral::i18n::internal::AppTrMgr::instance()->language(), std::string("fr"));
        QCOMPARE(storedLocaleId(), stored);
        QVERIFY(applyLanguage(*dialog, kEnglish));
    }

    void aSwitchThatCannotReadTheListLeavesTheWindow_data()
    {
        QTest::addColumn<qulonglong>("chosen");
        QTest::newRow("English") << kEnglish;
        QTest::newRow("French") << kFrench;
    }

    // A language chosen after the translation list went missing is not applied to the main window: its texts, its
    // title and the stored language stay as they were. The dialog's own form, worded again by Apply, shows what the
    // emptied manager gives, the source texts.
    void aSwitchThatCannotReadTheListLeavesTheWindow()
    {
        QFETCH(qulonglong, chosen);
        CShippedLanguagesCopy const copy;
        startInLanguage(kGerman);
        CMainWindow window;
        auto dialog = showOptions(window, kGerman);
        QString const title = window.windowTitle();
        QString const decrypt = QString::fromUtf8("Entschlüsseln");
        QString const encryptionMenu = QString::fromUtf8("Verschlüsselung");
        QCOMPARE(actionText(window, "actionEncryption_Decrypt"), decrypt);

        QVERIFY(QFile::remove(copy.list()));
        QVERIFY(applyLanguage(*dialog, chosen));

        QCOMPARE(actionText(window, "actionEncryption_Decrypt"), decrypt);
        QCOMPARE(menuTitle(window, "menuEncryption"), encryptionMenu);
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(storedLocaleId(), kGerman);
        auto* rewrite = dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxRewrite"));
        QVERIFY(rewrite != nullptr);
        QCOMPARE(withoutMnemonic(rewrite->text()), QStringLiteral("Rewrite output file"));
    }

private:
    CProgramInHome m_program;
};

QTEST_MAIN(LanguagesTest)
#include "LanguagesTest.moc"
