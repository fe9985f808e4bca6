#pragma once

#include <dirent.h>

namespace nimbral::io {

// Owns one listing of a folder's entries (the C library's DIR stream, with the descriptor under it) and closes it
// when it goes, on every way out, once.
class CFolderListing
{
public:
    // Lists the folder held by folder, a descriptor opened in any way (O_PATH included, which cannot be listed): the
    // folder is opened again for reading through it, so no path is walked again. Lists nothing where the folder
    // cannot be read (errno then tells why).
    explicit CFolderListing(int folder);
    ~CFolderListing();
    CFolderListing(CFolderListing const&) = delete;
    CFolderListing& operator=(CFolderListing const&) = delete;

    // Whether the folder could be opened for listing.
    explicit operator bool() const { return m_listing != nullptr; }

    // The next entry ("." and ".." included), or null at the end of the listing, or when it cannot go on.
    dirent const* next();

    // Starts the listing again from its first entry.
    void rewind();

private:
    DIR* m_listing = nullptr;
};

} // namespace nimbral::io
