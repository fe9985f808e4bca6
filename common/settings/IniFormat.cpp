#include "settings/IniFormat.h"

#include "settings/IniText.h"
#include "settings/IniValues.h"
#include "settings/SettingsWarning.h"

#include <QFile>
#include <QMap>
#include <QTextCodec>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nimbral::settings::ini {

namespace {

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool isLineEnd(char ch)
{
    return ch == '\n' || ch == '\r';
}

// The characters that end a line, or change where it ends or where its key ends: looked up in a table, since the
// splitter asks for every byte of the file.
bool isLineSyntax(char ch)
{
    static constexpr auto kTable = [] {
        std::array<bool, 256> table{};
        for (unsigned char const c : {'\n', '\r', '=', '\\', '"', ';'})
            table[c] = true;
        return table;
    }();
    return kTable[static_cast<unsigned char>(ch)];
}

// One logical line of the text: a section's name or a key's entry, without its comment.
struct SLine
{
    int start = 0;
    int length = 0;
    // Where its first '=' outside quotes stands; -1 for none.
    int equals = -1;

    int end() const { return start + length; }
};

// The next line from pos on, split as Qt splits its INI files: blank lines and ';' comment lines are passed over; a
// line goes on past a line end that is escaped or in quotes; a ';' outside quotes ends it. False at the end.
bool nextLine(QByteArray const& text, int& pos, SLine& line)
{
    int const size = text.size();
    bool inQuotes = false;
    line.equals = -1;
    int start = pos;
    while (start < size && isBlank(text.at(start)))
        ++start;
    int i = start;
    while (i < size) {
        char const ch = text.at(i);
        ++i;
        if (!isLineSyntax(ch))
            continue;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (isLineEnd(ch)) {
            // The line starts past the blanks, so a line end here ends it, unless in quotes.
            if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            // The escaped character is taken whatever it is; an escaped CR LF or LF CR counts as one line end.
            if (i < size) {
                char const escaped = text.at(i++);
                if (i < size) {
                    char const next = text.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) {
            // A comment line: passed over with the blanks after it.
            while (i < size && !isLineEnd(text.at(i)))
                ++i;
            while (i < size && isBlank(text.at(i)))
                ++i;
            start = i;
        } else if (!inQuotes) {
            // A comment after an entry ends the entry; the next call passes over the comment.
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// The keys that follow a section line stand under this prefix: none for [General], the unescaped name and a '/'
// otherwise ("[%General]" for a group named General).
QString sectionPrefix(QByteArray const& text, SLine const& line)
{
    // Looked for within the line alone: a file of many unclosed section lines would otherwise be searched to its end
    // from each of them.
    char const* const begin = text.constData() + line.start;
    char const* const close = std::find(begin, begin + line.length, ']');
    QByteArray const name = text.mid(line.start + 1, static_cast<int>(close - begin) - 1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    QString prefix;
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        prefix = QString::fromLatin1(name.mid(1));
    else
        appendUnescapedKey(name, 0, name.size(), prefix);
    return prefix + QLatin1Char('/');
}

// An undecoded entry's text as it can stand on a line of its own, before the line end a write puts after it. At its
// end, a backslash that ends the file (it escapes nothing) or an escaped line end (the value went on to a line that
// added nothing) is taken out, and a quote the file left open (it ran to the file's end) is closed. None of these
// changes what the text stands for, but each would join the next line to the entry.
QByteArray standingAlone(QByteArray text)
{
    // The escapes that end the text, one right after another, each as the line splitter takes it (CR LF and LF CR as
    // one line end) with whether a quote was open before it: taking one off the end changes none of those before, so
    // one pass finds them all.
    struct SEscape
    {
        int start;
        int end;
        bool inQuotesBefore;
    };
    std::vector<SEscape> escapes;
    bool inQuotes = false;
    for (int i = 0; i < text.size();) {
        if (text.at(i) != '\\') {
            inQuotes = inQuotes != (text.at(i) == '"');
            escapes.clear();
            ++i;
            continue;
        }
        SEscape escape{i, i + 2, inQuotes};
        if (escape.end < text.size() && isLineEnd(text.at(escape.end - 1)) && isLineEnd(text.at(escape.end))
            && text.at(escape.end) != text.at(escape.end - 1))
            ++escape.end;
        escapes.push_back(escape);
        i = escape.end;
    }
    int size = text.size();
    while (!escapes.empty()) {
        SEscape const& last = escapes.back();
        bool const endsTheText = last.end >= size;
        if (!endsTheText || (last.start + 1 != size && !isLineEnd(text.at(last.start + 1))))
            break;
        size = last.start;
        inQuotes = last.inQuotesBefore;
        escapes.pop_back();
    }
    text.truncate(size);
    if (inQuotes)
        text += '"';
    return text;
}

// The value of one entry; undecoded where Qt would decode it through QDataStream.
QVariant entryValue(QByteArray const& text, int from, int to, QTextCodec* codec)
{
    QString single;
    QStringList list;
    bool const isList = readEscapedValue(text, from, to, codec, single, list);
    std::optional<QVariant> value = isList ? valueOfList(list) : valueOfText(single);
    if (value)
        return std::move(*value);
    return QVariant::fromValue(SUndecodedValue{standingAlone(text.mid(from, to - from)), codec != nullptr});
}

// One entry of a section: its full key and its value.
struct SEntry
{
    QString key;
    QVariant value;
};

// The entry of a key line: its key under prefix (the key's text starts at keyStart), and its value.
SEntry entryOf(QByteArray const& text, SLine const& line, int keyStart, QString const& prefix, QTextCodec* codec)
{
    int keyEnd = line.equals;
    while (keyEnd > keyStart && isSpaceOrTab(text.at(keyEnd - 1)))
        --keyEnd;
    SEntry entry{prefix, {}};
    appendUnescapedKey(text, keyStart, keyEnd, entry.key);
    entry.value = entryValue(text, line.equals + 1, line.end(), codec);
    return entry;
}

// The entries of the text by section, each section's in file order, as Qt reads a file: it takes the text of each
// section apart (the text before the first section's line is [General]'s, from the file's start), and reads the
// sections in order of their names. A byte order mark is passed over in finding the lines, but it belongs to
// [General]'s text: where the first line is a key with nothing but blanks before it on its line, the mark and the
// blanks are part of the key, as in Qt's reading. Lines without '=' count for nothing.
QMap<QString, std::vector<SEntry>> entriesBySection(QByteArray const& text, QTextCodec* codec)
{
    QMap<QString, std::vector<SEntry>> sections;
    QString prefix;
    std::vector<SEntry>* entries = &sections[prefix];
    int const start = codec ? 3 : 0;
    int pos = start;
    SLine line;
    bool first = true;
    while (nextLine(text, pos, line)) {
        bool const firstLine = std::exchange(first, false);
        if (text.at(line.start) == '[') {
            prefix = sectionPrefix(text, line);
            entries = &sections[prefix];
            continue;
        }
        if (line.equals == -1)
            continue;
        bool const markInKey = firstLine && start > 0
            && std::none_of(text.constData() + start, text.constData() + line.start, isLineEnd);
        entries->push_back(entryOf(text, line, markInKey ? 0 : line.start, prefix, codec));
    }
    return sections;
}

// Whether an undecoded value holds UTF-8 that was read as such under the file's byte order mark: Qt writes none (it
// escapes every character past ASCII), but without one such a value would read back as Latin-1, which is another text.
bool needsByteOrderMark(QSettings::SettingsMap const& values)
{
    for (QVariant const& value : values) {
        if (!isUndecoded(value))
            continue;
        SUndecodedValue const undecoded = value.value<SUndecodedValue>();
        if (undecoded.utf8
            && std::any_of(undecoded.text.begin(), undecoded.text.end(), [](char ch) { return ch & 0x80; }))
            return true;
    }
    return false;
}

void appendValue(QVariant const& value, QByteArray& out)
{
    if (isUndecoded(value)) {
        out += value.value<SUndecodedValue>().text;
        return;
    }
    // A one-item variant list is written as a single value, as Qt does (its items as a list would read back as text).
    bool const asList = value.userType() == QMetaType::QStringList
        || (value.userType() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!asList) {
        appendEscapedString(textOfValue(value), out);
        return;
    }
    QVariantList const items = value.toList();
    // An empty list is written as an invalid value: nothing else tells it from a list holding one empty text.
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (i != 0)
            out += ", ";
        appendEscapedString(textOfValue(items.at(i)), out);
    }
}

void warnOfUndecoded(QIODevice const& device, int count)
{
    auto const* file = qobject_cast<QFile const*>(&device);
    std::string const path = file ? QFile::encodeName(file->fileName()).toStdString() : std::string();
    internal::warn("The settings file '" + path + "' holds " + std::to_string(count)
        + " value(s) that cannot be read: they count as not set.");
}

// The values of text, parsed again only where it differs from the text last read: the program opens a store for every
// operation, and QSettings reads the file anew for each where it holds more keys than it keeps between stores. The
// whole text is compared, so a change made by anyone, at any time, whatever the file's size and times, is read.
SIniRead readOnce(QByteArray const& text)
{
    static std::mutex mutex;
    static QByteArray lastText;
    static SIniRead lastRead;
    std::lock_guard<std::mutex> const lock(mutex);
    if (text != lastText) {
        lastRead = readText(text);
        lastText = text;
    }
    return lastRead;
}

bool readDevice(QIODevice& device, QSettings::SettingsMap& map)
{
    SIniRead read = readOnce(device.readAll());
    if (read.undecoded > 0)
        warnOfUndecoded(device, read.undecoded);
    map = std::move(read.values);
    // Lines Qt would call malformed are passed over: a file is never refused, so a change can always be written.
    return true;
}

bool writeDevice(QIODevice& device, QSettings::SettingsMap const& map)
{
    QByteArray const text = writtenText(map);
    return device.write(text) == text.size();
}

} // namespace

SIniRead readText(QByteArray const& text)
{
    QTextCodec* const codec = text.startsWith("\xef\xbb\xbf") ? QTextCodec::codecForName("UTF-8") : nullptr;
    SIniRead read;
    QMap<QString, std::vector<SEntry>> const sections = entriesBySection(text, codec);
    for (std::vector<SEntry> const& entries : sections) {
        for (SEntry const& entry : entries) {
            if (isUndecoded(entry.value))
                ++read.undecoded;
            // Files written by Qt or by this store hold their keys in order: the hint makes each insert a single
            // comparison there (a wrong hint only costs the usual search).
            read.values.insert(read.values.constEnd(), entry.key, entry.value);
        }
    }
    return read;
}

QByteArray writtenText(QSettings::SettingsMap const& values)
{
    // The keys of a section, in order of their names: the map is ordered by full key, and a section's keys share
    // its prefix.
    QMap<QString, std::vector<std::pair<QString, QVariant>>> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        int const slash = it.key().indexOf(QLatin1Char('/'));
        QString const section = slash == -1 ? QString() : it.key().left(slash);
        sections[section].emplace_back(slash == -1 ? it.key() : it.key().mid(slash + 1), it.value());
    }
    QByteArray out = needsByteOrderMark(values) ? QByteArray("\xef\xbb\xbf") : QByteArray();
    bool first = true;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        QByteArray name;
        appendEscapedKey(section.key(), name);
        if (!first)
            out += '\n';
        first = false;
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%General]";
        else
            out += '[' + name + ']';
        out += '\n';
        for (auto const& entry : section.value()) {
            appendEscapedKey(entry.first, out);
            out += '=';
            appendValue(entry.second, out);
            out += '\n';
        }
    }
    return out;
}

QSettings::Format format()
{
    static QSettings::Format const registered = [] {
        qRegisterMetaType<SUndecodedValue>();
        return QSettings::registerFormat(QStringLiteral("conf"), &readDevice, &writeDevice, Qt::CaseSensitive);
    }();
    return registered;
}

} // namespace nimbral::settings::ini
