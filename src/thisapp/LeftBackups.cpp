#include "thisapp/LeftBackups.h"

#include "thisapp/OutputPath.h"
#include "thisapp/SideFileName.h"

#include <algorithm>
#include <dirent.h>

namespace thisapp {

std::vector<std::string> backupsBeside(std::string const& outputPath)
{
    std::string end;
    if (internal::followOutputLinks(outputPath, end).isSet())
        end = outputPath;
    std::string const folder = internal::folderOf(end);
    std::string const name = end.substr(end.rfind('/') + 1);
    std::vector<std::string> backups;
    DIR* const listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return backups;
    while (dirent const* entry = ::readdir(listing)) {
        if (internal::isSideFileName(entry->d_name, name, internal::kBackupMark))
            backups.push_back((folder == "/" ? std::string() : folder) + "/" + entry->d_name);
    }
    ::closedir(listing);
    std::sort(backups.begin(), backups.end());
    return backups;
}

} // namespace thisapp
