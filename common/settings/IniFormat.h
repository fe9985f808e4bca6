#pragma once

#include <QByteArray>
#include <QSettings>

// The settings store's file format: the INI text of QSettings::IniFormat (QSettings' native format on this system),
// read and written by the store's own code rather than Qt's, and registered with QSettings as a format of its own.
// Qt's reader decodes some values through QDataStream, which believes whatever the file says: one such value could
// end the program (a list claiming 2^31 entries throws out of Qt's code, an image-typed value aborts before the
// application object exists, a list nested a hundred thousand deep overflows the stack). This reader reads every other
// form as Qt reads it and leaves those undecoded (IniValues.h): they count as not set, and a write keeps them in the
// file as they stand. The writer writes, for every value and key, the text Qt's own writer writes.
namespace nimbral::settings::ini {

struct SIniRead
{
    // By full key: "Section/key", or "key" for the keys under [General].
    QSettings::SettingsMap values;
    // How many entries of the text were left undecoded, each entry of a key written more than once included.
    int undecoded = 0;
};

// The values of an INI text as Qt reads them: sections and [General] (a group named "General" written "[%General]"),
// escaped keys, quoted values, escapes, values over several lines, comma lists, ';' comments, CR LF line ends, a UTF-8
// byte order mark (values are then UTF-8 rather than Latin-1). Where a key stands more than once, the entry that Qt
// reads last wins: sections in order of their names, [General] first, and in file order within one; lines without '='
// count for nothing.
SIniRead readText(QByteArray const& text);

// The INI text Qt writes for these values: the sections in order of their names, [General] first, each key in order
// of its name, one "key=value" line each, a blank line between sections. Undecoded values go back as they stood.
QByteArray writtenText(QSettings::SettingsMap const& values);

// The format, registered with QSettings at the first call (any thread).
QSettings::Format format();

} // namespace nimbral::settings::ini
