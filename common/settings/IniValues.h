#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// How a value stands in the INI text of a settings file once its escapes are undone: the forms QSettings writes
// ("@ByteArray(...)", "@Invalid()", "@String(...)", "@Rect(...)", "@Size(...)", "@Point(...)", text with a doubled
// leading '@') and reads back. The forms Qt decodes through QDataStream ("@Variant(...)", "@DateTime(...)") are
// never decoded here: Qt's decoder trusts what the file says (a list claiming 2^31 entries, a type it cannot make
// before the application object exists, a list nested a hundred thousand deep), and the file is outside input.
namespace nimbral::settings::ini {

// A value of the file that the store leaves undecoded (see above), alone or as an item of a list: its text as it
// stands right of the '=' in the file, so that a write puts it back unchanged.
struct SUndecodedValue
{
    QByteArray text;
    // Read from a file that begins with a UTF-8 byte order mark: bytes from 0x80 on stand for UTF-8, not Latin-1.
    bool utf8 = false;
};

bool isUndecoded(QVariant const& value);

// The text Qt writes for one value before its escapes: numbers, booleans and text as text (a leading '@' doubled,
// text holding a NUL as "@String(...)"), a byte array as "@ByteArray(...)" holding its bytes as Latin-1, an invalid
// value as "@Invalid()", rectangles, sizes and points as "@Rect(x y w h)", "@Size(w h)", "@Point(x y)", and any other
// type through QDataStream as "@Variant(...)" ("@DateTime(...)" for a date and time).
QString textOfValue(QVariant const& value);

// The value Qt reads from the text of one value; none where Qt would decode it through QDataStream.
std::optional<QVariant> valueOfText(QString const& text);

// The value Qt reads from the items of a list: a string list (a doubled leading '@' made single), or, where an item
// begins with a single '@', a list of the values of its items; none where Qt would decode an item through QDataStream.
std::optional<QVariant> valueOfList(QStringList const& items);

} // namespace nimbral::settings::ini

Q_DECLARE_METATYPE(nimbral::settings::ini::SUndecodedValue)
