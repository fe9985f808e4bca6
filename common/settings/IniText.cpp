#include "settings/IniText.h"

#include "io/HexDigit.h"

#include <QTextCodec>

#include <algorithm>
#include <cstdint>

namespace nimbral::settings::ini {

namespace {

char const kUpperHexDigits[] = "0123456789ABCDEF";

bool isKeyCharAsIs(char16_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-'
        || ch == '.';
}

bool isHexDigit(char ch)
{
    return io::hexDigitValue(static_cast<unsigned char>(ch)) >= 0;
}

bool isOctalDigit(char ch)
{
    return ch >= '0' && ch <= '7';
}

// The one-letter escapes a value may use, with the character each stands for.
char oneLetterEscape(char letter)
{
    switch (letter) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return letter;
    default:
        return 0;
    }
}

// A \x or octal escape's number may run past 16 bits; only its low 16 bits make the character.
QChar escapedChar(std::uint32_t number)
{
    return QChar(static_cast<ushort>(number & 0xffff));
}

// Drops the spaces and tabs at the end of text, but none of its first keep characters (escaped ones).
void chopTrailingBlanks(QString& text, int keep)
{
    int n = text.size() - 1;
    while (n >= keep && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
        text.truncate(n--);
}

// Reads one value of an INI line, character by character; see readEscapedValue.
class CValueReader
{
public:
    CValueReader(QByteArray const& text, int from, int to, QTextCodec* codec, QString& value, QStringList& list)
        : m_text(text)
        , m_at(from)
        , m_to(to)
        , m_codec(codec)
        , m_value(value)
        , m_list(list)
    { }

    bool read()
    {
        m_value.reserve(m_to - m_at);
        skipBlanks();
        while (readPlain()) { }
        if (m_isList)
            m_list.append(m_value);
        return m_isList;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_to && isSpaceOrTab(m_text.at(m_at)))
            ++m_at;
    }

    // Reads on until an escape that ends a run of plain text; false at the end of the value. Trailing blanks are
    // dropped back to where the run began, so an escaped blank is kept.
    bool readPlain()
    {
        int keep = m_value.size();
        while (m_at < m_to) {
            char const ch = m_text.at(m_at);
            if (ch == '\\') {
                ++m_at;
                // A backslash at the very end: the value ends here, blanks and all.
                if (m_at >= m_to)
                    return false;
                switch (readEscape()) {
                case EEscape::Char:
                    return true;
                case EEscape::Ended:
                    return false;
                case EEscape::Nothing:
                    keep = m_value.size();
                    continue;
                }
            }
            if (ch == '"') {
                ++m_at;
                m_quoted = true;
                m_inQuotes = !m_inQuotes;
                if (m_inQuotes)
                    continue;
                skipBlanks();
                return true;
            }
            if (ch == ',' && !m_inQuotes) {
                endListItem(keep);
                skipBlanks();
                return true;
            }
            appendRun();
        }
        if (!m_quoted)
            chopTrailingBlanks(m_value, keep);
        return false;
    }

    enum class EEscape
    {
        Char, // a character was appended
        Nothing, // the escape stood for nothing (a line end, \x without a digit, an unknown letter)
        Ended, // the value ended inside the escape
    };

    EEscape readEscape()
    {
        char const letter = m_text.at(m_at++);
        if (char const ch = oneLetterEscape(letter)) {
            m_value += QLatin1Char(ch);
            return EEscape::Char;
        }
        if (letter == 'x') {
            if (m_at >= m_to)
                return EEscape::Ended;
            if (!isHexDigit(m_text.at(m_at)))
                return EEscape::Nothing;
            return readNumber(16) ? EEscape::Char : EEscape::Ended;
        }
        if (isOctalDigit(letter)) {
            --m_at;
            return readNumber(8) ? EEscape::Char : EEscape::Ended;
        }
        if (letter == '\n' || letter == '\r') {
            // A line end escaped to go on on the next line: CR LF and LF CR count as one.
            if (m_at < m_to) {
                char const next = m_text.at(m_at);
                if ((next == '\n' || next == '\r') && next != letter)
                    ++m_at;
            }
        }
        return EEscape::Nothing;
    }

    // The digits of a \x (base 16) or octal (base 8) escape; false when the value ends after them.
    bool readNumber(int base)
    {
        std::uint32_t number = 0;
        while (m_at < m_to) {
            char const ch = m_text.at(m_at);
            bool const digit = base == 16 ? isHexDigit(ch) : isOctalDigit(ch);
            if (!digit) {
                m_value += escapedChar(number);
                return true;
            }
            number = number * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(io::hexDigitValue(ch));
            ++m_at;
        }
        m_value += escapedChar(number);
        return false;
    }

    void endListItem(int keep)
    {
        if (!m_quoted)
            chopTrailingBlanks(m_value, keep);
        if (!m_isList) {
            m_isList = true;
            m_list.clear();
        }
        m_list.append(m_value);
        m_value.clear();
        m_quoted = false;
        ++m_at;
    }

    // Plain bytes up to the next backslash, quote or comma (a comma in quotes is taken as plain).
    void appendRun()
    {
        int end = m_at + 1;
        while (end < m_to) {
            char const ch = m_text.at(end);
            if (ch == '\\' || ch == '"' || ch == ',')
                break;
            ++end;
        }
        if (m_codec)
            m_value += m_codec->toUnicode(m_text.constData() + m_at, end - m_at);
        else
            m_value += QLatin1String(m_text.constData() + m_at, end - m_at);
        m_at = end;
    }

    QByteArray const& m_text;
    int m_at;
    int const m_to;
    QTextCodec* const m_codec;
    QString& m_value;
    QStringList& m_list;
    bool m_isList = false;
    bool m_inQuotes = false;
    bool m_quoted = false;
};

} // namespace

void appendEscapedKey(QString const& key, QByteArray& out)
{
    for (QChar const qch : key) {
        char16_t const ch = qch.unicode();
        if (ch == '/') {
            out += '\\';
        } else if (isKeyCharAsIs(ch)) {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kUpperHexDigits[ch / 16];
            out += kUpperHexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kUpperHexDigits[(ch >> shift) & 0xF];
        }
    }
}

void appendUnescapedKey(QByteArray const& text, int from, int to, QString& out)
{
    int i = from;
    while (i < to) {
        char const ch = text.at(i);
        if (ch == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            // The plain run up to the next escape at once: most keys are plain.
            int end = i + 1;
            while (end < to && text.at(end) != '\\' && text.at(end) != '%')
                ++end;
            out += QLatin1String(text.constData() + i, end - i);
            i = end;
            continue;
        }
        int digits = 2;
        int firstDigit = i + 1;
        if (text.at(i + 1) == 'U') {
            ++firstDigit;
            digits = 4;
        }
        bool ok = false;
        // Read as Qt reads it, with QByteArray's own number reading.
        int const code = firstDigit + digits > to ? 0 : text.mid(firstDigit, digits).toInt(&ok, 16);
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(static_cast<ushort>(code & 0xffff));
        i = firstDigit + digits;
    }
}

void appendEscapedString(QString const& value, QByteArray& out)
{
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;
    // No reserve here: out grows by doubling as it is appended to, and a reserve of the exact size for each of many
    // values (the items of a long list) would move the whole text again for every one.
    int const start = out.size();
    for (QChar const qch : value) {
        char16_t const ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // A hex digit right after a \x escape would be read as part of its number.
        if (escapeNextIfHexDigit && ch < 0x80 && isHexDigit(static_cast<char>(ch))) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHexDigit = true;
            } else {
                out += static_cast<char>(ch);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

bool readEscapedValue(QByteArray const& text, int from, int to, QTextCodec* codec, QString& value, QStringList& list)
{
    // Most values are plain text: without escapes, quotes or commas, the value is the text between its blanks.
    char const* const begin = text.constData() + from;
    char const* const end = text.constData() + to;
    if (std::none_of(begin, end, [](char ch) { return ch == '\\' || ch == '"' || ch == ','; })) {
        char const* first = std::find_if_not(begin, end, isSpaceOrTab);
        char const* last = end;
        while (last > first && isSpaceOrTab(last[-1]))
            --last;
        int const length = static_cast<int>(last - first);
        value = codec ? codec->toUnicode(first, length) : QString::fromLatin1(first, length);
        return false;
    }
    return CValueReader(text, from, to, codec, value, list).read();
}

} // namespace nimbral::settings::ini
