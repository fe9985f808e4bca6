/*
 * Checks that parseCmdLine turns each listed argument list into the expected input path, output
 * path, direction, start flag and algorithm. initTestCase first writes a one-byte file in a
 * temporary folder. Before parsing, parse puts that file's path in place of "<existing>" in both
 * the arguments and the expected input, so a row can name a file that really exists. The
 * Turkish-locale test reuses the same rows and runs parse while that process locale is set, so
 * every expectation must also hold under its case mapping.
 */
#include "mainwindow/CmdLine.h"

#include "ScopedProcessLocale.h"

#include <QTemporaryDir>
#include <QtTest>

using nimbral::crypto::ESymAlg;
using thisapp::SCmdLine;

// Lets QTest::addColumn and QFETCH carry ESymAlg values through the data table.
Q_DECLARE_METATYPE(ESymAlg)

// The parse of the process arguments, case by case. "<existing>" stands for a file the test creates.
class CmdLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The file must exist because a lone bare argument becomes the input only when it names an
        // existing file, as the "one existing file" and "one missing file" rows show.
        m_existing = m_dir.filePath("report.txt");
        QFile file(m_existing);
        // If the file cannot be made, initTestCase fails, and QtTest then runs none of the data
        // rows.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("start");
        QTest::addColumn<ESymAlg>("alg");

        // With no arguments the parse gives its defaults: no paths, encrypt on, start off, no
        // algorithm.
        QTest::newRow("no arguments") << QStringList{} << ""
                                      << "" << true << false << ESymAlg::None;
        QTest::newRow("one existing file") << QStringList{"<existing>"} << "<existing>"
                                           << "" << true << false << ESymAlg::None;
        // A lone argument is trimmed before its existence is checked, so the padded path still
        // counts.
        QTest::newRow("one existing file with blanks") << QStringList{"  <existing> "} << "<existing>"
                                                       << "" << true << false << ESymAlg::None;
        QTest::newRow("one missing file") << QStringList{"nothing-here.txt"} << ""
                                          << "" << true << false << ESymAlg::None;
        // A lone "-start" counts as a file name, not a switch; no such file exists, so both the
        // input and start stay unset.
        QTest::newRow("single -start is a file name") << QStringList{"-start"} << ""
                                                      << "" << true << false << ESymAlg::None;
        QTest::newRow("ifile, alg, start")
            << QStringList{"-ifile", "report.txt", "-alg", "aes-256", "-start"} << "report.txt"
            << "" << true << true << ESymAlg::Aes256;
        QTest::newRow("slash switches in other case")
            << QStringList{"/IFILE", "report.txt", "/Decrypt", "/START"} << "report.txt"
            << "" << false << true << ESymAlg::None;
        QTest::newRow("absolute paths") << QStringList{"-ifile", "/srv/in/report.txt", "-ofile", "/srv/out/r.enc"}
                                        << "/srv/in/report.txt"
                                        << "/srv/out/r.enc" << true << false << ESymAlg::None;
        QTest::newRow("absolute paths with slash switches")
            << QStringList{"/ifile", "/srv/in/report.txt", "/OFILE", "/srv/out/r.enc", "/decrypt", "/start"}
            << "/srv/in/report.txt"
            << "/srv/out/r.enc" << false << true << ESymAlg::None;
        // A value after -ifile or -ofile that begins with "/" is taken as a path even when it
        // spells a switch name.
        QTest::newRow("absolute path named like a switch")
            << QStringList{"-ifile", "/start", "-ofile", "/decrypt"} << "/start"
            << "/decrypt" << true << false << ESymAlg::None;
        // A next argument that begins with "-" is no value: it is read as a switch in its own turn.
        QTest::newRow("switch after ifile starts without input") << QStringList{"-ifile", "-start"} << ""
                                                                 << "" << true << true << ESymAlg::None;
        // "-decrypt" is read as a switch, which turns encrypt off; -ofile gets no value, and the
        // stray "x" changes nothing.
        QTest::newRow("switch after ofile, then a stray word") << QStringList{"-ofile", "-decrypt", "x"} << ""
                                                               << "" << false << false << ESymAlg::None;
        QTest::newRow("switch after alg") << QStringList{"-alg", "-Decrypt", "-a", "AES-256"} << ""
                                          << "" << false << false << ESymAlg::Aes256;
        // "-report.txt" is no known switch, so it is skipped; the input stays empty while -start
        // still applies.
        QTest::newRow("unknown switch after ifile is skipped") << QStringList{"-ifile", "-report.txt", "-start"} << ""
                                                               << "" << true << true << ESymAlg::None;
        QTest::newRow("absolute existing file") << QStringList{"-ifile", "<existing>", "-start"} << "<existing>"
                                                << "" << true << true << ESymAlg::None;
        // A doubled prefix is not recognised, and the following "report.txt" does not become the
        // input.
        QTest::newRow("doubled prefix") << QStringList{"--ifile", "report.txt"} << ""
                                        << "" << true << false << ESymAlg::None;
        QTest::newRow("value trimmed") << QStringList{"-ifile", " a.txt ", "-ofile", " out.bin "} << "a.txt"
                                       << "out.bin" << true << false << ESymAlg::None;
        QTest::newRow("output") << QStringList{"-ifile", "report.txt", "-ofile", "out.bin"} << "report.txt"
                                << "out.bin" << true << false << ESymAlg::None;
        // An unknown algorithm name leaves the one set earlier (AES-256) in place.
        QTest::newRow("unknown algorithm keeps the earlier one")
            << QStringList{"-a", "AES-256", "-a", "NoSuchCipher"} << ""
            << "" << true << false << ESymAlg::Aes256;
        QTest::newRow("later algorithm wins") << QStringList{"-a", "AES-256", "-algorithm", "Twofish-256"} << ""
                                              << "" << true << false << ESymAlg::Twofish256;
        QTest::newRow("algorithm in other case") << QStringList{"-ALG", "TWOFISH-256"} << ""
                                                 << "" << true << false << ESymAlg::Twofish256;
        // A cipher the program does not offer leaves alg at None; the unknown "-x" is ignored.
        QTest::newRow("algorithm not offered") << QStringList{"-alg", "Panama", "-x"} << ""
                                               << "" << true << false << ESymAlg::None;
        QTest::newRow("last direction wins") << QStringList{"-decrypt", "-encrypt", "-start"} << ""
                                             << "" << true << true << ESymAlg::None;
        QTest::newRow("switch after library") << QStringList{"-lib", "-decrypt"} << ""
                                              << "" << false << false << ESymAlg::None;
        QTest::newRow("library value consumed") << QStringList{"-library", "Crypto++", "-start"} << ""
                                                << "" << true << true << ESymAlg::None;
        // A trailing -lib with no value does not undo the -start before it.
        QTest::newRow("library last") << QStringList{"-start", "-lib"} << ""
                                      << "" << true << true << ESymAlg::None;
        // The empty string is taken as -ofile's value, so output stays empty and -start is still
        // read as a switch.
        QTest::newRow("empty value is taken") << QStringList{"-ofile", "", "-start"} << ""
                                              << "" << true << true << ESymAlg::None;
        // The value is kept exactly as given, as a path.
        QTest::newRow("a command is only a path")
            << QStringList{"-ifile", "$(rm -rf x); echo", "-start"} << "$(rm -rf x); echo"
            << "" << true << true << ESymAlg::None;
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(bool, encrypt);
        QFETCH(bool, start);
        QFETCH(ESymAlg, alg);
        // Each argument is edited in place through the reference; output is never marked, so only
        // input needs the same change below.
        for (QString& arg : args)
            arg.replace("<existing>", m_existing);
        input.replace("<existing>", m_existing);

        SCmdLine const cmd = thisapp::parseCmdLine(args);
        QCOMPARE(cmd.inputPath, input);
        QCOMPARE(cmd.outputPath, output);
        QCOMPARE(cmd.encrypt, encrypt);
        QCOMPARE(cmd.start, start);
        QCOMPARE(cmd.alg, alg);
    }

    // The same table where the C library's 'I' and 'i' are not each other's case: switch and algorithm names are
    // matched by ASCII case alone.
    void parseUnderATurkishLocale_data() { parse_data(); }

    void parseUnderATurkishLocale()
    {
        // The locale object lives until parse returns, so the whole parse runs under it.
        qvtest::ScopedProcessLocale const turkish(qvtest::kTurkishLocale);
        // Without that locale on the system, the row fails with the given message instead of
        // passing silently under the default locale.
        QVERIFY2(turkish.isSet(), qvtest::kMissingTurkishLocale);
        parse();
    }

private:
    // Lives as long as the test object, so the file from initTestCase remains for every row;
    // QTemporaryDir deletes the folder when it is destroyed.
    QTemporaryDir m_dir;
    QString m_existing;
};

// The parser needs no widgets, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(CmdLineTest)
#include "CmdLineTest.moc"
