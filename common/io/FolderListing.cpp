#include "io/FolderListing.h"

#include "io/UniqueFd.h"

#include <fcntl.h>

namespace nimbral::io {

CFolderListing::CFolderListing(int folder)
{
    CUniqueFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable)
        return;
    m_listing = ::fdopendir(readable.get());
    // From here on the listing owns the descriptor, and closes it with itself.
    if (m_listing != nullptr)
        readable.release();
}

CFolderListing::~CFolderListing()
{
    if (m_listing != nullptr)
        ::closedir(m_listing);
}

dirent const* CFolderListing::next()
{
    return m_listing != nullptr ? ::readdir(m_listing) : nullptr;
}

void CFolderListing::rewind()
{
    if (m_listing != nullptr)
        ::rewinddir(m_listing);
}

} // namespace nimbral::io
