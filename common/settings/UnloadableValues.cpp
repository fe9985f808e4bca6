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

bool isLineEnd(char ch)
{
    return ch == '\n' || ch == '\r';
}

// The next entry of an INI text from pos on: one line, leading blanks and empty lines passed over, where a line that
// ends in a backslash goes on on the next (a value written over several lines). That is close enough to how QSettings
// reads its files to take one entry out; where a value that cannot be loaded hides in a form not split so (a quoted
// value over several lines), the rest still does not load, and withoutUnloadableValues says so. False at the end.
bool nextLine(QByteArray const& data, int& pos, SLine& line)
{
    int const length = data.size();
    while (pos < length && (isLineEnd(data.at(pos)) || data.at(pos) == ' ' || data.at(pos) == '\t'))
        ++pos;
    if (pos >= length)
        return false;
    line.start = pos;
    while (pos < length) {
        char const ch = data.at(pos);
        if (!isLineEnd(ch)) {
            ++pos;
            continue;
        }
        if (data.at(pos - 1) != '\\')
            break;
        // An escaped line end, CR LF or LF CR as one.
        ++pos;
        if (pos < length && isLineEnd(data.at(pos)) && data.at(pos) != ch)
            ++pos;
    }
    line.end = pos;
    return true;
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
    // Looked at before it is opened: opening a pipe would let a program waiting to write into it go on, and opening a
    // device may act on it. Not blocking either: a pipe put in the file's place in between is not waited on.
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    io::CUniqueFd const fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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
