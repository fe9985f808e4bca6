// qv-settings-bench: how long the settings store takes to open a file and read one key, as every operation of the
// program does (one store each). Three files: 10,000 byte-array entries, the same with one value the store leaves
// undecoded, and the program's own 40 keys. Each round opens a copy of the file under a new name, since QSettings
// keeps what it read of a file by name for the whole process.
//
//   qv-settings-bench [ROUNDS [FILE]]   ROUNDS: 20 by default; FILE: 1, 2 or 3 for that file alone
// It prints the median and the fastest round of each file in ms.
#include "settings/AppSettings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QByteArray byteArrayEntries(bool withUndecoded)
{
    QByteArray text = "[General]\n";
    for (int i = 0; i < 10000; ++i) {
        // Numbered to keep the keys in the order Qt writes them.
        text += "Entry" + QByteArray::number(i).rightJustified(5, '0') + "=@ByteArray(";
        for (int j = 0; j < 32; ++j)
            text += char('a' + (i * 7 + j * 13) % 26);
        text += ")\n";
    }
    if (withUndecoded)
        text += "Foo=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n";
    return text + "LogLevel=3\n";
}

// The program's 40 keys, sorted as Qt and the store write them.
QByteArray programKeys()
{
    std::vector<QByteArray> lines;
    char const* const flags[] = {"AddToSendMenu", "ConfirmDeleteSourceFileAfterEncryption", "DecFileNameAddDate",
        "DecFileNameAddExt", "DecFileNameAddPrefix", "DecFileNameAddSuffix", "DeleteSourceFileAfterEncryption",
        "EncFileNameAddDate", "EncFileNameAddExt", "EncFileNameAddPrefix", "EncFileNameAddSuffix",
        "IntegrateToShellContextMenu", "RewriteOutputFile", "ShowAdvancedPasswordOptions", "ShowConfirmDialog",
        "ShowPassword", "UseConfirmPassword", "UseDefaultAlgorithmAtStarting", "UseDefaultOutputDir", "UseLogFile",
        "UseOutputFileAutogenerator", "UseSalt"};
    for (char const* flag : flags)
        lines.push_back(QByteArray(flag) + "=true");
    for (char const* line :
        {"DecFileNameExt=dec", "DecFileNamePrefix=", "DecFileNameSuffix=", "DefaultCryptoAlgorithm=252",
            "DefaultCryptoLibrary=1", "EncFileNameExt=enc", "EncFileNamePrefix=", "EncFileNameSuffix=", "LocaleId=1033",
            "LogLevel=3", "NetProxyLogin=", "NetProxyPassword=", "NetProxyPort=0", "NetProxySelectType=0",
            "NetProxyServer=", "NetProxyType=0", "OutputDirPath=/home/user/Documents"})
        lines.emplace_back(line);
    std::sort(lines.begin(), lines.end());
    QByteArray text = "[General]\n";
    for (QByteArray const& line : lines)
        text += line + "\n";
    return text;
}

// Kept out of line so that a profiler can count this round alone.
__attribute__((noinline)) double roundMs(QString const& path)
{
    auto const start = std::chrono::steady_clock::now();
    nimbral::AppSettings const settings(path, 10);
    int const level = settings.value(QStringLiteral("LogLevel"), 0).toInt();
    auto const end = std::chrono::steady_clock::now();
    if (level != 3)
        std::fprintf(stderr, "unexpected value %d\n", level);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    struct SFile
    {
        char const* name;
        QByteArray text;
    } const files[] = {
        {"10,000 byte arrays", byteArrayEntries(false)},
        {"10,000 byte arrays and one undecoded value", byteArrayEntries(true)},
        {"the program's 40 keys", programKeys()},
    };
    int const only = argc > 2 ? std::atoi(argv[2]) : 0;
    int copy = 0;
    for (int n = 1; n <= 3; ++n) {
        if (only != 0 && n != only)
            continue;
        SFile const& file = files[n - 1];
        std::vector<double> times;
        // The first round of each file is not counted: it warms the allocator and the caches up.
        for (int i = -1; i < rounds; ++i) {
            QString const path = folder.filePath(QStringLiteral("copy-%1.conf").arg(copy++));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file.text) != file.text.size())
                return 1;
            out.close();
            double const ms = roundMs(path);
            if (i >= 0)
                times.push_back(ms);
            QFile::remove(path);
        }
        std::sort(times.begin(), times.end());
        std::printf("%-45s median %9.3f ms   fastest %9.3f ms\n", file.name, times[times.size() / 2], times.front());
    }
    return 0;
}
