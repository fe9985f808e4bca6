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
    return {internal::SFileId::fromStat(info), SFileStamp::of(info), static_cast<std::int64_t>(info.st_ctim.tv_sec),
        static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

} // namespace thisapp
