/*
 * Builds the per-user data folder path: the home folder, then "." plus the lowercased maker
 * domain, an optional parent product name and the product name, and can create that folder.
 */
#include "app/AppDataDir.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "settings/HomeDir.h"
#include "tables/ProductTable.h"

#include <sys/stat.h>

namespace nimbral {

std::string appDataDir(std::uint64_t parentProductId, std::uint64_t productId, bool createDirs)
{
    std::string dir = settings::internal::homeDir();
    if (dir.empty())
        return dir;
    std::string productName = productNameById(productId);
    if (productName.empty())
        return dir;
    path::join(dir, "." + str::lowerAscii(kMakerDomain));
    // A parent id of 0, or a parent without a name, adds no level to the path.
    if (parentProductId != 0) {
        std::string parentName = productNameById(parentProductId);
        if (!parentName.empty())
            path::join(dir, parentName);
    }
    path::join(dir, productName);
    if (createDirs) {
        struct stat info
        {
        };
        // A failed stat and a path that is not a folder both lead to createDirs.
        if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            path::createDirs(dir.c_str());
    }
    return dir;
}

} // namespace nimbral
