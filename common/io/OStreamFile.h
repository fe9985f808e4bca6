#pragma once

#include "io/Stream.h"
#include "io/UniqueFd.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

namespace nimbral::io {

// Appends to a file through a POSIX descriptor. There is no close: the destructor closes the file.
class OStreamFile : public internal::IOStream<char>
{
public:
    OStreamFile() = default;
    ~OStreamFile() override;
    OStreamFile(OStreamFile const&) = delete;
    OStreamFile& operator=(OStreamFile const&) = delete;

    // Creates the file when missing (mode 0660 before the umask); truncate empties an existing one.
    // {5,5} null or empty path, {5,7} already open, {3,errno} when open or fstat fails.
    gen::Result open(char const* path, bool truncate);
    // Creates a new file that must not exist yet (not even as a link), readable and writable by the owner alone.
    // {3,EEXIST} when something is at path; otherwise as open.
    gen::Result create(char const* path);
    // Takes over a descriptor the caller opened for writing; the stream closes it. {5,5} for a negative
    // descriptor, {5,7} when already open.
    gen::Result adopt(int fd);

    // Waits until the written bytes are on the disk (fsync); {3,errno} on failure, {5,104} when not open.
    gen::Result sync();
    // Sets the file's permission bits (fchmod); {3,errno} on failure, {5,104} when not open.
    gen::Result setPermissions(unsigned mode);

    // Writes every byte unless a write(2) call fails; then the count so far is returned and
    // lastError() holds {3,errno}.
    long write(char const* data, long len) override;
    gen::Result lastError() override;

private:
    gen::Result openWith(char const* path, int flags, unsigned mode);
    int descriptor() const;
    template <class Call>
    gen::Result onDescriptor(Call call);

    sync::internal::SafeData<sync::Locker, CUniqueFd> m_fd;
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
};

} // namespace nimbral::io
