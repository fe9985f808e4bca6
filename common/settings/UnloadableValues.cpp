#include "settings/UnloadableValues.h"

#include "io/UniqueFd.h"

#include <QFile>
#include <QSettings>

#include <cerrno>
#include <exception>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral::settings::internal {

namespace {

// One logical line of an INI text: [start, end).
struct SLine
{
    int start = 0;
    int end = 0;
};

bool isIniSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool isIniSpecial(char ch)
{
    return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\';
}

// The next logical line from pos on, split the way QSettings splits its INI files (QConfFileSettingsPrivate::
// readIniLine): a line runs on over a line end inside double quotes or after a backslash, and a ';' outside quotes
// ends it (a comment follows); a line that starts with ';' is a comment and is skipped. False at the end of the text.
bool nextLine(QByteArray const& data, int& pos, SLine& line)
{
    int const length = data.size();
    bool inQuotes = false;
    int start = pos;
    while (start < length && isIniSpace(data.at(start)))
        ++start;

    int i = start;
    while (i < length) {
        char ch = data.at(i);
        while (!isIniSpecial(ch)) {
            if (++i == length)
                goto done;
            ch = data.at(i);
        }
        ++i;
        if (ch == '=') {
            continue;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            if (i < length) {
                char const escaped = data.at(i++);
                if (i < length) {
                    char const next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < length && (ch = data.at(i)) != '\n' && ch != '\r')
                    ++i;
                while (i < length && isIniSpace(data.at(i)))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    line.start = start;
    line.end = i;
    return i > start;
}

// Qt turns a value into anything but text only when it starts with '@' once unescaped, and an '@' can come from an
// escape as well ("\x40"): a line with neither can always be loaded.
bool mayNotLoad(QByteArray const& data, SLine const& line)
{
    if (data.at(line.start) == '[')
        return false; // a section's name
    for (int i = line.start; i < line.end; ++i) {
        char const ch = data.at(i);
        if (ch == '@' || ch == '\\')
            return true;
    }
    return false;
}

} // namespace

bool loadsEveryValue(QString const& path)
{
    QSettings const settings(path, QSettings::NativeFormat);
    try {
        // Decodes every section.
        settings.allKeys();
        return true;
    } catch (std::exception const&) {
        return false;
    }
}

std::optional<QByteArray> withoutUnloadableValues(QByteArray const& text, QString const& scratchFolder, int& dropped)
{
    dropped = 0;
    std::vector<SLine> unloadable;
    int pos = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    SLine line;
    int tried = 0;
    while (nextLine(text, pos, line)) {
        if (!mayNotLoad(text, line))
            continue;
        // Each try in a file of its own name: QSettings keeps what it read of a file by its name for the process.
        QString const probe = scratchFolder + QStringLiteral("/entry-%1.conf").arg(tried++);
        if (!writeNewFile(probe, text.mid(line.start, line.end - line.start) + '\n'))
            return std::nullopt;
        bool const loads = loadsEveryValue(probe);
        QFile::remove(probe);
        if (!loads)
            unloadable.push_back(line);
    }

    QByteArray kept;
    kept.reserve(text.size());
    int from = 0;
    for (SLine const& bad : unloadable) {
        kept.append(text.constData() + from, bad.start - from);
        from = bad.end;
        // The line end after the entry goes with it.
        if (from < text.size() && text.at(from) == '\r')
            ++from;
        if (from < text.size() && text.at(from) == '\n')
            ++from;
    }
    kept.append(text.constData() + from, text.size() - from);

    QString const whole = scratchFolder + QStringLiteral("/whole.conf");
    bool const loads = writeNewFile(whole, kept) && loadsEveryValue(whole);
    QFile::remove(whole);
    if (!loads)
        return std::nullopt;
    dropped = static_cast<int>(unloadable.size());
    return kept;
}

std::optional<QByteArray> readRegularFile(QString const& path)
{
    // Far beyond any settings file; a bigger one is not taken apart here.
    constexpr off_t kMaxSize = 64 * 1024 * 1024;
    QByteArray const name = QFile::encodeName(path);
    // Not blocking: a pipe put in the file's place since it was looked at is not waited on.
    io::CUniqueFd const fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info
    {
    };
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSize)
        return std::nullopt;
    QByteArray text;
    char buffer[16384];
    for (;;) {
        ssize_t const n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        if (text.size() + n > kMaxSize)
            return std::nullopt;
        text.append(buffer, static_cast<int>(n));
    }
}

bool writeNewFile(QString const& path, QByteArray const& text)
{
    QByteArray const name = QFile::encodeName(path);
    io::CUniqueFd const fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd)
        return false;
    char const* data = text.constData();
    std::size_t left = static_cast<std::size_t>(text.size());
    while (left > 0) {
        ssize_t const n = ::write(fd.get(), data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace nimbral::settings::internal
