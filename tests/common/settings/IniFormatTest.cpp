// The settings store reads and writes its file with a reader and writer of its own; Qt's own INI format
// (QSettings::IniFormat) is the oracle: the store must write the very text Qt writes, and read every text as Qt reads
// it, but for the values Qt decodes through QDataStream.
#include "settings/IniFormat.h"
#include "settings/AppSettings.h"
#include "settings/IniValues.h"
#include "tables/SettingsKeys.h"
#include "web/ProxySettingsKeys.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

using nimbral::AppSettings;
namespace ini = nimbral::settings::ini;

namespace {

constexpr unsigned long kThisProduct = 10;

QByteArray textOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

void writeText(QString const& path, QByteArray const& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

// A value as a line of text: its type's name and how QDebug shows it, which tells QString("1") from 1 and a string
// list from a variant list.
std::string shown(QVariant const& value)
{
    QString text;
    QDebug(&text) << value;
    return text.toStdString();
}

// Every key of a store and its value, one line each, in the order the store lists them: Qt's own (QSettings) or the
// program's (AppSettings, whose reads pass over undecoded values).
template <class Settings>
std::string contentsOf(Settings const& settings)
{
    std::string text;
    for (QString const& key : settings.allKeys())
        text += key.toStdString() + " -> " + shown(settings.value(key)) + "\n";
    return text;
}

class IniFormat : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // A new file name for each use: QSettings keeps what it read of a file by its name for the whole process.
    QString newFile() { return m_folder.filePath(QStringLiteral("file-%1.conf").arg(m_files++)); }

    // What Qt's own INI format writes for these values into a new file.
    QByteArray writtenByQt(std::vector<std::pair<QString, QVariant>> const& values)
    {
        QString const file = newFile();
        {
            QSettings settings(file, QSettings::IniFormat);
            for (auto const& value : values)
                settings.setValue(value.first, value.second);
        }
        return textOf(file);
    }

    // What the store writes for them into a new file.
    QByteArray writtenByTheStore(std::vector<std::pair<QString, QVariant>> const& values)
    {
        QString const file = newFile();
        {
            AppSettings settings(file, kThisProduct);
            for (auto const& value : values)
                settings.setValue(value.first, value.second);
        }
        return textOf(file);
    }

    std::string readByQt(QByteArray const& text)
    {
        QString const file = newFile();
        writeText(file, text);
        return contentsOf(QSettings(file, QSettings::IniFormat));
    }

    // What Qt's own format and the store read of one key of the text.
    std::string valueReadByQt(QByteArray const& text, QString const& key)
    {
        QString const file = newFile();
        writeText(file, text);
        return shown(QSettings(file, QSettings::IniFormat).value(key));
    }

    std::string valueReadByTheStore(QByteArray const& text, QString const& key)
    {
        QString const file = newFile();
        writeText(file, text);
        return shown(AppSettings(file, kThisProduct).value(key));
    }

    std::string readByTheStore(QByteArray const& text)
    {
        QString const file = newFile();
        writeText(file, text);
        return contentsOf(AppSettings(file, kThisProduct));
    }

private:
    QTemporaryDir m_folder;
    int m_files = 0;
};

struct SWriteCase
{
    char const* name;
    QString key;
    QVariant value;
};

std::vector<SWriteCase> writeCases()
{
    return {
        {"true", "Flag", true},
        {"false", "Flag", false},
        {"zero", "Number", 0},
        {"negative", "Number", -5},
        {"largest int", "Number", 2147483647},
        {"unsigned", "Number", 4000000000u},
        {"long long", "Number", QVariant::fromValue<qlonglong>(-9000000000LL)},
        {"unsigned long long", "LocaleId", QVariant::fromValue<qulonglong>(1033)},
        {"double", "Number", 3.25},
        {"large double", "Number", 1e100},
        {"empty text", "Text", QString()},
        {"a space at the start", "Text", " lead"},
        {"a space at the end", "Text", "trail "},
        {"one space", "EncFileNameSuffix", " "},
        {"only spaces", "Text", "   "},
        {"a tab at the end", "Text", "tab\t"},
        {"quotes", "Text", "say \"hi\""},
        {"a comma", "Text", "a,b"},
        {"a semicolon", "Text", "a;b"},
        {"an equals sign", "Text", "a=b"},
        {"a backslash at the end", "NetProxyLogin", "CORP\\"},
        {"two backslashes", "Text", "\\\\server\\share"},
        {"a line break", "Text", "line\nbreak"},
        {"CR LF", "Text", "line\r\nbreak"},
        {"control characters", "Text", QString::fromLatin1("\a\b\f\v\x01\x1f\x7f")},
        {"a hex digit after an escape", "Text",
            QString::fromUtf8("\x01"
                              "a\xc3\xa9"
                              "1F")},
        {"a NUL", "Text", QString::fromLatin1("nul\0x", 5)},
        {"a NUL then a digit", "Text",
            QString::fromLatin1("\0"
                                "7",
                2)},
        {"Latin-1 text", "Text",
            QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                              "e")},
        {"non-Latin text", "Text", QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")},
        {"text beyond 16 bits", "Text", QString::fromUtf8("\xf0\x9f\x98\x80")},
        {"a leading @", "Text", "@ByteArray(x)"},
        {"a doubled @", "Text", "@@"},
        {"a path", "OutputDirPath", "/home/user/My Files/out"},
        {"byte array", "Bytes", QByteArray("bin\0\xff\x80 ,;=\"\\", 12)},
        {"empty byte array", "Bytes", QByteArray()},
        {"string list", "List", QStringList{"a", "b c", " d "}},
        {"string list with commas and quotes", "List", QStringList{"a,b", "\"q\"", "x;y"}},
        {"empty string list", "List", QStringList{}},
        {"one-item string list", "List", QStringList{"one"}},
        {"variant list", "List", QVariantList{1, "x", true, QByteArray("z")}},
        {"one-item variant list", "List", QVariantList{QByteArray("z")}},
        {"list with a leading @", "List", QStringList{"@a", "b"}},
        {"invalid", "Nothing", QVariant()},
        {"rectangle", "Geometry", QRect(1, -2, 30, 40)},
        {"size", "Geometry", QSize(5, 6)},
        {"point", "Geometry", QPoint(-7, 8)},
        {"date", "When", QDate(2026, 12, 16)},
        {"date and time", "When", QDateTime(QDate(2026, 12, 16), QTime(8, 30), Qt::UTC)},
        {"key with a space", "with space", "v"},
        {"key in a group", "Gruppe/Schl\u00fcssel", "v"},
        {"key two groups deep", "a/b/c", "v"},
        {"group named General", "General/x", "v"},
        {"group named general", "general/y", "v"},
        {"non-ASCII key",
            QString::fromUtf8("\xc3\x9c"
                              "n\xc3\xaf"
                              "code"),
            "v"},
        {"non-Latin key", QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"), "v"},
        {"key with dots, dash and underscore", "dots.and-dash_", "v"},
        {"key with a percent sign", "100%", "v"},
        {"key with an equals sign and a semicolon", "a=b;c", "v"},
    };
}

} // namespace

// Each value and key, alone in a new file: the store writes what Qt writes, byte for byte, and a text reads back from
// what the store wrote as Qt reads it back from what Qt wrote.
TEST_F(IniFormat, TheStoreWritesWhatQtWrites)
{
    for (SWriteCase const& c : writeCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, QVariant>> const values{{c.key, c.value}};
        QByteArray const written = writtenByTheStore(values);
        QByteArray const writtenByQtsFormat = writtenByQt(values);
        EXPECT_EQ(written.toStdString(), writtenByQtsFormat.toStdString());
        if (c.value.userType() == QMetaType::QString) {
            EXPECT_EQ(valueReadByTheStore(written, c.key), valueReadByQt(writtenByQtsFormat, c.key));
        }
    }
}

// All of them in one file: the sections and the keys in each come in Qt's order.
TEST_F(IniFormat, TheStoreWritesAWholeFileAsQtDoes)
{
    std::vector<std::pair<QString, QVariant>> values;
    int n = 0;
    for (SWriteCase const& c : writeCases())
        values.emplace_back(c.key + QString::number(n++), c.value);
    EXPECT_EQ(writtenByTheStore(values).toStdString(), writtenByQt(values).toStdString());
}

// Every text reads as Qt reads it (but for the values Qt decodes through QDataStream, which have rows of their own).
TEST_F(IniFormat, TheStoreReadsWhatQtReads)
{
    struct Case
    {
        char const* name;
        QByteArray text;
    } const cases[] = {
        {"empty", ""},
        {"blank lines only", "\n  \n\t\r\n"},
        {"plain", "[General]\nA=1\nB=text\n"},
        {"no section line", "A=1\nB=two words\n"},
        {"blanks around", "  A  =  spaced value  \t\nB=\"  quoted  \"\nC=\t\n"},
        {"blanks before a quoted, escaped or list value", "Login = CORP\\\\\nA = \"q\"\nC = a, b\nD =\t\\x41\n"},
        {"lists", "A=a, b , c\nB=\"a,b\"\nC=a\\,b\nD=, \nE=a,\nF=\"x\" , \"y\"\n"},
        {"lists with @ items", "A=@Invalid(), x\nB=@@a, b\nC=@ByteArray(x), y\nD=@String(s), @Size(1 2)\n"},
        {"CR LF", "[General]\r\nA=1\r\nB=two\r\n\r\n[S]\r\nC=3\r\n"},
        {"CR alone", "A=1\rB=2\r"},
        {"byte order mark", "\xef\xbb\xbf[General]\nA=gr\xc3\xbc\xc3\x9f\nB=\\x263a\n"},
        {"Latin-1 without a mark", "A=gr\xc3\xbc\xfc\n"},
        {"comments", "; comment\nA=1 ; after\n;B=2\n  ; indented\nC=3;\nD=\"in ; quotes\"\n"},
        {"a comment ending in a backslash above a value", ";comment\\\nA=1\nB=2\n"},
        {"a value ending in an escaped backslash", "Login=CORP\\\\\nNext=1\n"},
        {"a value ending in an escaped backslash, CR LF", "Login=CORP\\\\\r\nNext=1\r\n"},
        {"continued lines", "A=first\\\nsecond\nB=x\\\r\ny\nC=p\\\n\rq\nD=1\n"},
        {"quoted over two lines", "A=\"two\nlines\"\nB=1\n"},
        {"one-letter escapes", "A=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\nB=\\q\\,x\n"},
        {"hex escapes", "A=\\x41\\x4a\\x263a\nB=\\x\nC=\\xg\nD=\\x12345\nE=\\x41 \nF=x\\x20\n"},
        {"octal escapes", "A=\\101\\0\\7777\nB=\\08\n"},
        {"escape at the end", "A=x\\"},
        {"escaped blank at the end", "A=x \\t \nB=y\\x20 \n"},
        {"sections", "[S]\nA=1\n[%General]\nB=2\n[general]\nC=3\n[a%20b]\nD=4\n[x\\y]\nE=5\n[S]\nA=6\n"},
        {"section with text after it", "[S] trailing\nA=1\n[ T ]\nB=2\n"},
        {"a NUL in a section's name", QByteArray("[General\0x]\nA=1\n[%general\0]\nB=2\n", 26)},
        {"an unclosed section", "[Open\nA=1\n[]\nB=2\n"},
        {"escaped keys", "a%20b=1\nk\\sub=2\n%U00E9=3\n%zz=4\n%=5\nx%4=6\n%U12=7\n%41%42=8\n"},
        {"@ forms",
            "A=@ByteArray(abc)\nB=@String(x)\nC=@Invalid()\nD=@@at\nE=@Rect(1 2 3 4)\nF=@Size(5 6)\n"
            "G=@Point(7 8)\nH=@Rect(1 2)\nI=@unknown\nJ=@ByteArray(open\nK=@Size(1  2)\nL=@\n"},
        {"escaped @", "A=\\x40ByteArray(x)\nB=\"@Invalid()\"\n"},
        {"lines without an equals sign", "garbage\nA=1\n=empty key\n  \t\nB\t=\t2\t\n"},
        {"a key twice", "A=1\nA=2\n[S]\nB=1\n[T]\nC=1\n[S]\nB=2\n"},
        {"a key in [General] and in its own section", "[S]\nA=2\n[General]\nS\\A=1\nS\\B=3\n"},
        {"a byte order mark before a key",
            "\xef\xbb\xbf"
            "A=1\n[S]\nB=\xc3\xa9\n"},
        {"an open quote", "A=\"open\nB=1\n"},
        {"equals sign in the value", "A=b=c\nB=\"=\"\n"},
        {"tabs", "A=\tx\t\nB=\"\tx\t\"\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readByTheStore(c.text), readByQt(c.text));
    }
}

// Every key the program writes, with the values it writes: a file written by Qt's own format (as the build before this
// one wrote it) reads the same through the store, and what the store writes reads the same through Qt.
TEST_F(IniFormat, TheProgramsKeysMakeTheRoundTrip)
{
    std::vector<std::pair<QString, QVariant>> values;
    for (QString const& key :
        {thisapp::kKeyShowConfirmDialog, thisapp::kKeyIntegrateToShellContextMenu, thisapp::kKeyUseLogFile,
            thisapp::kKeyUseDefaultAlgorithmAtStarting, thisapp::kKeyUseSalt, thisapp::kKeyRewriteOutputFile,
            thisapp::kKeyShowAdvancedPasswordOptions, thisapp::kKeyShowPassword, thisapp::kKeyUseConfirmPassword,
            thisapp::kKeyUseDefaultOutputDir, thisapp::kKeyUseOutputFileAutogenerator, thisapp::kKeyAddToSendMenu,
            thisapp::kKeyDeleteSourceFileAfterEncryption, thisapp::kKeyConfirmDeleteSourceFileAfterEncryption,
            thisapp::kKeyEncFileNameAddExt, thisapp::kKeyEncFileNameAddSuffix, thisapp::kKeyEncFileNameAddPrefix,
            thisapp::kKeyEncFileNameAddDate, thisapp::kKeyDecFileNameAddExt, thisapp::kKeyDecFileNameAddSuffix,
            thisapp::kKeyDecFileNameAddPrefix, thisapp::kKeyDecFileNameAddDate})
        values.emplace_back(key, values.size() % 2 == 0);
    values.emplace_back(thisapp::kKeyLogLevel, 6);
    values.emplace_back(thisapp::kKeyDefaultCryptoLibrary, 1);
    values.emplace_back(thisapp::kKeyDefaultCryptoAlgorithm, 252);
    values.emplace_back(thisapp::kKeyLocaleId, QVariant::fromValue<qulonglong>(1049));
    values.emplace_back(thisapp::kKeyOutputDirPath, QString::fromUtf8("/home/j\xc3\xbcrgen/ Out, \"x\"; y=z \\"));
    values.emplace_back(thisapp::kKeyEncFileNameExt, "enc");
    values.emplace_back(thisapp::kKeyEncFileNameSuffix, " _sealed ");
    values.emplace_back(thisapp::kKeyEncFileNamePrefix, "@x");
    values.emplace_back(thisapp::kKeyDecFileNameExt, "");
    values.emplace_back(thisapp::kKeyDecFileNameSuffix, QString::fromUtf8("\xe6\x97\xa5"));
    values.emplace_back(thisapp::kKeyDecFileNamePrefix, "a\nb");
    values.emplace_back(nimbral::web::kKeyNetProxyServer, "http://proxy.local:3128");
    values.emplace_back(nimbral::web::kKeyNetProxyLogin, "CORP\\");
    values.emplace_back(nimbral::web::kKeyNetProxyPassword, "0a1b2c3d4e5f");
    values.emplace_back(nimbral::web::kKeyNetProxyPort, 3128);
    values.emplace_back(nimbral::web::kKeyNetProxyType, 0);
    values.emplace_back(nimbral::web::kKeyNetProxySelectType, 2);

    QByteArray const byQt = writtenByQt(values);
    QByteArray const byTheStore = writtenByTheStore(values);
    EXPECT_EQ(byTheStore.toStdString(), byQt.toStdString());
    std::string const readBack = readByQt(byQt);
    EXPECT_EQ(readByTheStore(byQt), readBack);
    EXPECT_EQ(readByQt(byTheStore), readBack);
    // And each value comes back as the program reads it.
    QString const file = newFile();
    writeText(file, byQt);
    AppSettings const settings(file, kThisProduct);
    for (auto const& value : values) {
        SCOPED_TRACE(value.first.toStdString());
        EXPECT_EQ(settings.value(value.first).toString(), value.second.toString());
    }
}

// A value Qt would decode through QDataStream is never decoded: it reads as not set, whatever it holds, and a write
// puts it back as it stood.
TEST_F(IniFormat, ValuesQtDecodesThroughAStreamAreKeptUndecoded)
{
    QByteArray const text = "[General]\nA=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\nB=x, @DateTime(junk)\n"
                            "C=\"@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0)\"  \nD=\\x40Variant(q)\nE=kept\n\n"
                            "[S]\nF=@Variant()\n";
    ini::SIniRead const read = ini::readText(text);
    EXPECT_EQ(read.undecoded, 5);
    std::vector<std::string> undecoded;
    for (auto it = read.values.constBegin(); it != read.values.constEnd(); ++it) {
        if (ini::isUndecoded(*it))
            undecoded.push_back(it.key().toStdString() + "=" + it->value<ini::SUndecodedValue>().text.toStdString());
    }
    EXPECT_EQ(undecoded,
        (std::vector<std::string>{"A=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)", "B=x, @DateTime(junk)",
            "C=\"@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0)\"  ", "D=\\x40Variant(q)", "S/F=@Variant()"}));
    // Written back as they stood, the rest as Qt writes it.
    EXPECT_EQ(ini::writtenText(read.values).toStdString(),
        "[General]\nA=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\nB=x, @DateTime(junk)\n"
        "C=\"@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0)\"  \nD=\\x40Variant(q)\nE=kept\n\n[S]\nF=@Variant()\n");
    // A backslash at the very end of the file stands for nothing: written back before a line end, it would join the
    // next key to the value.
    EXPECT_EQ(ini::writtenText(ini::readText("Z=1\nA=@Variant(x)\\").values).toStdString(),
        "[General]\nA=@Variant(x)\nZ=1\n");
    // Nor does an escaped line end at the end of an entry (before the LF a write puts after it, an escaped CR would
    // take it in).
    EXPECT_EQ(ini::writtenText(ini::readText("Z=1\nA=@Variant(x)\\\r\\\n\r").values).toStdString(),
        "[General]\nA=@Variant(x)\nZ=1\n");
    // Nor does a quote the file left open.
    EXPECT_EQ(ini::writtenText(ini::readText("Z=1\nA=@Variant(x)\"").values).toStdString(),
        "[General]\nA=@Variant(x)\"\"\nZ=1\n");
    // One that holds UTF-8 under the file's byte order mark is written back under one: read as Latin-1, it would be
    // another text (one the reader would decode). One of plain ASCII needs none.
    EXPECT_EQ(ini::writtenText(ini::readText("\xef\xbb\xbf[S]\nA=\xef\xbb\xbf@Variant(\xc3\xa9)\nB=\xc3\xa9\n").values)
                  .toStdString(),
        "\xef\xbb\xbf[S]\nA=\xef\xbb\xbf@Variant(\xc3\xa9)\nB=\\xe9\n");
    EXPECT_EQ(ini::writtenText(ini::readText("\xef\xbb\xbf[S]\nA=@Variant(x)\n").values).toStdString(),
        "[S]\nA=@Variant(x)\n");
    // An '@Variant(' that does not end in ')' is plain text to Qt, and to the store.
    EXPECT_EQ(ini::readText("A=@Variant(open\n").undecoded, 0);
}

namespace {

// The processor time this thread spent in fn, the least of three runs: other work on the machine slows the wall clock
// but not this, and the least of a few runs leaves out a run the scheduler or the caches hurt.
double cpuSecondsOf(std::function<void()> const& fn)
{
    double least = -1;
    for (int run = 0; run < 3; ++run) {
        timespec start{};
        timespec end{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        fn();
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        double const seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
        if (least < 0 || seconds < least)
            least = seconds;
    }
    return least;
}

// A settings file of the given size as it usually is: one entry after another under [General].
QByteArray ordinaryEntries(int size)
{
    QByteArray text = "[General]\n";
    for (int i = 0; text.size() < size; ++i)
        text += "Key" + QByteArray::number(i).rightJustified(6, '0') + "=value " + QByteArray::number(i) + "\n";
    return text;
}

// How many times longer a shape of text takes than a file of its size whose reading nothing can slow: so many that
// a shape that costs in proportion to the text's square, not its size, shows however loaded the machine is.
constexpr double kAtMostTimesTheOrdinary = 10;

} // namespace

// The time the reader takes grows with the size of the text, whatever it holds: a value whose line ends are escaped
// one after another (each taken off the end of an undecoded value once), and lines that open a section and never
// close it (each looked at up to its own end).
TEST_F(IniFormat, TheReaderTakesTimeInProportionToTheText)
{
    struct Case
    {
        char const* name;
        QByteArray text;
    } const cases[] = {
        {"an undecoded value, then 20,000 escaped line ends",
            "[General]\nFoo=@Variant(x)" + QByteArray("\\\n").repeated(20000) + "\nLogLevel=3\n"},
        {"20,000 unclosed section lines", "[General]\nLogLevel=3\n" + QByteArray("[\n").repeated(20000)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray const ordinary = ordinaryEntries(c.text.size());
        ini::SIniRead read;
        double const shape = cpuSecondsOf([&] { read = ini::readText(c.text); });
        double const control = cpuSecondsOf([&] { ini::readText(ordinary); });
        EXPECT_EQ(read.values.value(QStringLiteral("LogLevel")).toString(), QStringLiteral("3"));
        EXPECT_LT(shape, control * kAtMostTimesTheOrdinary) << shape << " s against " << control << " s";
    }
    // What a write puts back of such a value: the escapes at its end are gone.
    EXPECT_EQ(ini::writtenText(ini::readText(cases[0].text).values).toStdString(),
        "[General]\nFoo=@Variant(x)\nLogLevel=3\n");
}

// So does the writer's: a list of 200,000 items takes no longer than a file of as many keys.
TEST_F(IniFormat, TheWriterTakesTimeInProportionToTheText)
{
    QStringList items;
    QSettings::SettingsMap keys;
    for (int i = 0; i < 200000; ++i) {
        items.append(QStringLiteral("item %1").arg(i));
        keys.insert(QStringLiteral("Key%1").arg(i, 6, 10, QLatin1Char('0')), items.back());
    }
    QSettings::SettingsMap const list{{QStringLiteral("List"), items}};
    QByteArray written;
    double const shape = cpuSecondsOf([&] { written = ini::writtenText(list); });
    double const control = cpuSecondsOf([&] { ini::writtenText(keys); });
    EXPECT_LT(shape, control * kAtMostTimesTheOrdinary) << shape << " s against " << control << " s";
    EXPECT_EQ(ini::readText(written).values.value(QStringLiteral("List")).toStringList(), items);
}

// The program opens a store for every operation. While the file stays as it is, its text is parsed once: every store
// reads the very values the first one read. Any change is read, whoever makes it: another store's write, or a write
// behind the store's back that keeps the file's size and times. The file holds more keys than QSettings keeps between
// stores, so that each store asks the reader again.
TEST_F(IniFormat, StoresOpenedInARowParseAnUnchangedFileOnce)
{
    QByteArray text = "[General]\nText=hello\n\n[Other]\n";
    for (int i = 0; i < 2000; ++i)
        text += "Entry" + QByteArray::number(i).rightJustified(4, '0') + "=" + QByteArray::number(i) + "\n";
    QString const file = newFile();
    writeText(file, text);
    auto const valueRead = [&] { return AppSettings(file, kThisProduct).value(QStringLiteral("Text")).toString(); };

    QString const first = valueRead();
    for (int store = 0; store < 3; ++store) {
        QString const again = valueRead();
        EXPECT_EQ(again, QStringLiteral("hello"));
        EXPECT_EQ(again.constData(), first.constData()) << "store " << store << " parsed the file again";
    }

    AppSettings(file, kThisProduct).setValue(QStringLiteral("Text"), QStringLiteral("world"));
    EXPECT_EQ(valueRead(), QStringLiteral("world"));

    // Behind the store's back: the same size, and the times put back as they were.
    std::string const path = QFile::encodeName(file).toStdString();
    struct stat before
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    QByteArray changed = textOf(file);
    changed.replace("Text=world", "Text=howdy");
    writeText(file, changed);
    timespec const times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(valueRead(), QStringLiteral("howdy"));
}
