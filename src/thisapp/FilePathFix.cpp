#include "thisapp/FilePathFix.h"

namespace nimbral::qfile {

bool fixFilePath(QString& path)
{
    static const QString kFileUrlPrefix = QStringLiteral("file:///");
    if (!path.startsWith(kFileUrlPrefix, Qt::CaseSensitive))
        return false;
    // Only the scheme and the empty host go: the third slash is the root of the absolute path.
    path.remove(0, kFileUrlPrefix.size() - 1);
    return true;
}

} // namespace nimbral::qfile
