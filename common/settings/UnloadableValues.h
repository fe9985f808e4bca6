#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace nimbral::settings::internal {

// QSettings decodes the values of its file one section at a time, when a key of the section is first asked for (and
// every section when it writes the file). A value that Qt cannot load (a list that claims more entries than memory
// holds, written "@Variant(\0\0\0\t\x7f\xff\xff\xff)") throws std::bad_alloc out of that decoding, and the section
// stays undecoded, so every later question about any key of it throws again. These helpers find such values in the
// text of a settings file and take them out, so that the rest of the file can be read and written.

// The text with every entry whose value Qt cannot load taken out: the entry's own line (and the line end after it),
// all else byte for byte as it was. dropped tells how many entries went. No text when the rest still cannot be
// loaded. Entries are tried one by one, each in a file of its own in scratchFolder, which must be a private folder
// that nothing else uses.
std::optional<QByteArray> withoutUnloadableValues(QByteArray const& text, QString const& scratchFolder, int& dropped);

// True when Qt loads every value of the settings file at path (a file in the native format).
bool loadsEveryValue(QString const& path);

// The whole content of the file at path when it is a regular file (or a link to one), read without waiting on
// anything else; no text for anything else, or when it cannot be read.
std::optional<QByteArray> readRegularFile(QString const& path);

// Writes text to a new file at path, owner-only; false when it could not.
bool writeNewFile(QString const& path, QByteArray const& text);

} // namespace nimbral::settings::internal
