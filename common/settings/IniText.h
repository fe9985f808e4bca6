#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextCodec;

// The escapes of the INI text that QSettings writes (QSettings::IniFormat, which is also its native format here):
// how a key and a value stand in the file. The settings store reads and writes its file with these, so that the file
// keeps the very text Qt writes and reads back what Qt would read, without Qt's own reader.
namespace nimbral::settings::ini {

// The blanks dropped around a key and a value, unless escaped or quoted.
inline bool isSpaceOrTab(char ch)
{
    return ch == ' ' || ch == '\t';
}

// Appends key to out as it stands left of the '=': letters, digits, '_', '-' and '.' as they are, '/' as '\',
// any other character up to U+00FF as %XX, and above as %UXXXX (upper-case hex digits).
void appendEscapedKey(QString const& key, QByteArray& out);

// Appends the key written in text[from, to) to out, undoing appendEscapedKey: '\' is '/', %XX and %UXXXX are
// characters, anything else stands for itself (as Latin-1).
void appendUnescapedKey(QByteArray const& text, int from, int to, QString& out);

// Appends value to out as it stands right of the '=': C escapes for control characters, '\' and '"'; \x with
// lower-case hex digits for other characters below U+0020 and from U+007F on (and for a hex digit right after such an
// escape); the whole in double quotes where it holds ';', ',' or '=', or begins or ends with a space.
void appendEscapedString(QString const& value, QByteArray& out);

// Reads the value written in text[from, to), undoing the escapes and quotes of appendEscapedString. A value with a
// ',' outside quotes is a list: then the result is true and list holds its items; otherwise value holds the text.
// Unquoted spaces at either end of the value and of each item are dropped. Bytes that are not escapes are Latin-1,
// or decoded by codec where one is given (a file that begins with a UTF-8 byte order mark).
bool readEscapedValue(QByteArray const& text, int from, int to, QTextCodec* codec, QString& value, QStringList& list);

} // namespace nimbral::settings::ini
