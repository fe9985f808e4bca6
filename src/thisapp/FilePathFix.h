#pragma once

#include <QString>

namespace nimbral::qfile {

// Turns a local file URL ("file:///Users/me/a.txt") that a file dialog or a drop handed over into the plain path
// ("/Users/me/a.txt"); the scheme is matched case-sensitively. True when the path was changed.
bool fixFilePath(QString& path);

} // namespace nimbral::qfile
