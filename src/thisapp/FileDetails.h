#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

// The short read-only descriptions shown below the main window's path fields.
namespace thisapp {

// "-" and nine of r, w, x or - for owner, group and others ("-rw-r--r--"), whatever the entry is, a folder too; for a
// symbolic link, those of its target, like the size and dates of the details.
QString permissionsText(QFileInfo const& info);

// A date and time in the selected language's order of day, month and year, with the four-digit year and the seconds:
// the file dialogs' list of files writes its dates so.
QString dateText(QDateTime const& time);

// Size, owner, dates (in Qt's text date form, "Sun Dec 13 20:58:07 2026") and permissions of an input file, or
// "File not found".
QString inputFileDetails(QString const& path);
// Size (or the processed bytes while the file is still empty), owner, creation date and permissions of an output
// file; empty when it does not exist.
QString outputFileDetails(QString const& path, long long processed);
QString outputFileDetails(QString const& path);

} // namespace thisapp
