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
    // Takes over a descriptor the caller opened for writing; the stream closes it. {5,5} for one that holds nothing,
    // {5,7} when already open. A descriptor refused is closed all the same, so none is left open by mistake.
    gen::Result adopt(CUniqueFd fd);

    // Waits until the written bytes are on the disk (fsync); {3,errno} on failure, {5,104} when not open.
    gen::Result sync();
    // Sets the file's permission bits (fchmod); {3,errno} on failure, {5,104} when not open.
    gen::Result setPermissions(unsigned mode);

    // Writes every byte unless a write(2) call fails; then the count so far is returned and
    // lastError() holds {3,errno}.
    long write(char const* data, long len) override;
    gen::Result lastError() override;

private:
    int descriptor() const;
    template <class Call>
    gen::Result onDescriptor(Call call);

    sync::internal::SafeData<sync::Locker, CUniqueFd> m_fd;
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
};

} // namespace nimbral::io
