// qv-settings-bench: how long the settings store takes to open a file and read one key, as every operation of the
// program does (one store each). Each file is timed beside a control: a file of its size whose reading holds nothing
// the file's shape could make slow. Each round opens a copy of the file under a new name, since QSettings and the
// store's reader keep what they last read; a round opens it as often as the program does before its window shows (six
// stores), or once.
//
//   qv-settings-bench [ROUNDS [FILE]]   ROUNDS: 20 by default; FILE: 1 to 10 for that file alone
// It prints the median and the fastest round of each file in ms, and each file's median against its control's.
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

// How many stores the program opens on its settings file from its start to its window.
constexpr int kOpensBeforeTheWindow = 6;

QByteArray byteArrayEntries(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // Numbered to keep the keys in the order Qt writes them.
        text += "Entry" + QByteArray::number(i).rightJustified(6, '0') + "=@ByteArray(";
        for (int j = 0; j < 32; ++j)
            text += char('a' + (i * 7 + j * 13) % 26);
        text += ")\n";
    }
    return text;
}

QByteArray withUndecoded(QByteArray text)
{
    return text + "Foo=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n";
}

// The key every round reads, after the file's text.
QByteArray general(QByteArray const& text)
{
    return "[General]\n" + text + "LogLevel=3\n";
}

// A file of the same size as text, as a settings file of that size holds it: ordinary entries under [General].
QByteArray entriesOfSize(QByteArray const& text)
{
    QByteArray entries;
    int const room = text.size() - general("").size();
    for (int i = 0; entries.size() < room; ++i)
        entries += "Key" + QByteArray::number(i).rightJustified(6, '0') + "=value " + QByteArray::number(i) + "\n";
    return general(entries);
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

// An undecoded value whose line ends in a backslash, followed by lines that hold only one: each escapes its line end,
// so the value runs on.
QByteArray undecodedThenEscapedLineEnds()
{
    return general("Foo=@Variant(x)" + QByteArray("\\\n").repeated(20000) + "\n");
}

// Lines that open a section and never close it.
QByteArray unclosedSections()
{
    return "[General]\nLogLevel=3\n" + QByteArray("[\n").repeated(20000);
}

// Many entries in a section the program never asks for.
QByteArray entriesInASectionOfTheirOwn()
{
    return general("") + "\n[Other]\n" + byteArrayEntries(100000);
}

// Kept out of line so that a profiler can count this round alone.
__attribute__((noinline)) double roundMs(QString const& path, int opens)
{
    auto const start = std::chrono::steady_clock::now();
    int level = 0;
    for (int i = 0; i < opens; ++i) {
        nimbral::AppSettings const settings(path, 10);
        level = settings.value(QStringLiteral("LogLevel"), 0).toInt();
    }
    auto const end = std::chrono::steady_clock::now();
    if (level != 3)
        std::fprintf(stderr, "unexpected value %d\n", level);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

struct SFile
{
    char const* name;
    QByteArray text;
    int opens;
    // The number of the file this one is measured against; 0 for none.
    int control;
};

// The median round, or a negative figure where a copy of the file could not be written.
double medianMs(SFile const& file, int rounds, QTemporaryDir const& folder, int& copy)
{
    std::vector<double> times;
    // The first round of each file is not counted: it warms the allocator and the caches up.
    for (int i = -1; i < rounds; ++i) {
        QString const path = folder.filePath(QStringLiteral("copy-%1.conf").arg(copy));
        // A comment of its own makes each round's text another, which the store's reader has not parsed yet.
        QByteArray const text = file.text + "; round " + QByteArray::number(copy++) + "\n";
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return -1;
        out.close();
        double const ms = roundMs(path, file.opens);
        if (i >= 0)
            times.push_back(ms);
        QFile::remove(path);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-62s median %9.3f ms   fastest %9.3f ms\n", file.name, times[times.size() / 2], times.front());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QByteArray const escapes = undecodedThenEscapedLineEnds();
    QByteArray const sections = unclosedSections();
    QByteArray const entries = entriesInASectionOfTheirOwn();
    std::vector<SFile> const files = {
        {"1 10,000 byte arrays", general(byteArrayEntries(10000)), 1, 0},
        {"2 10,000 byte arrays and one undecoded value", general(withUndecoded(byteArrayEntries(10000))), 1, 1},
        {"3 the program's 40 keys", programKeys(), 1, 0},
        {"4 an undecoded value, 20,000 escaped line ends, 6 opens", escapes, kOpensBeforeTheWindow, 5},
        {"5   its size in ordinary entries, 6 opens", entriesOfSize(escapes), kOpensBeforeTheWindow, 0},
        {"6 20,000 unclosed section lines, 6 opens", sections, kOpensBeforeTheWindow, 7},
        {"7   its size in ordinary entries, 6 opens", entriesOfSize(sections), kOpensBeforeTheWindow, 0},
        {"8 100,000 entries in a section of their own, 6 opens", entries, kOpensBeforeTheWindow, 9},
        {"9   its size in ordinary entries, 6 opens", entriesOfSize(entries), kOpensBeforeTheWindow, 0},
        {"10 100,000 entries in a section of their own, 1 open", entries, 1, 0},
    };
    int const only = argc > 2 ? std::atoi(argv[2]) : 0;
    std::vector<double> medians(files.size() + 1, -1);
    int copy = 0;
    for (int n = 1; n <= static_cast<int>(files.size()); ++n) {
        if (only == 0 || n == only)
            medians[n] = medianMs(files[n - 1], rounds, folder, copy);
    }
    for (int n = 1; n <= static_cast<int>(files.size()); ++n) {
        int const control = files[n - 1].control;
        if (control != 0 && medians[n] > 0 && medians[control] > 0)
            std::printf("file %d against file %d: %.3f\n", n, control, medians[n] / medians[control]);
    }
    return 0;
}
