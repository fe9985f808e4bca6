/*
 * Turns a stat record into the stamp and fuller state kept of a file, and judges two states of one
 * name: identity and stamp are checked first, so only mode, owner, group, links or change time can
 * reach the choice that watched makes.
 */
#include "thisapp/FileStamp.h"

#include <sys/stat.h>

namespace thisapp {

SFileStamp SFileStamp::of(struct stat const& info)
{
    return {static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

SFileState SFileState::of(struct stat const& info)
{
    SFileState state;
    state.id = internal::SFileId::fromStat(info);
    state.stamp = SFileStamp::of(info);
    state.mode = info.st_mode;
    state.owner = info.st_uid;
    state.group = info.st_gid;
    state.links = info.st_nlink;
    state.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    state.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return state;
}

EFileChange changeBetween(SFileState const& before, SFileState const& after, bool watched)
{
    // Checked before full equality, so another file, size or modification time is Contents even
    // where a watch saw everything in between.
    if (before.id != after.id || before.stamp != after.stamp)
        return EFileChange::Contents;
    if (before == after)
        return EFileChange::None;
    // The change time moved (with whatever else differs): a write whose times were put back moves it too.
    return watched ? EFileChange::Attributes : EFileChange::Contents;
}

} // namespace thisapp
