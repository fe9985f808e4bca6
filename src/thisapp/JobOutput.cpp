#include "thisapp/JobOutput.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

using nimbral::gen::Result;
using nimbral::gen::Result2;

constexpr char kTemporaryMark[] = ".quorvane-partial-";
constexpr int kRandomLength = 8;
constexpr int kCreateAttempts = 100;
// The longest file name most file systems take.
constexpr std::size_t kMaxNameBytes = 255;

Result errnoResult(int err)
{
    return {3, err};
}

// The file a link at path points to, so the job replaces that file and keeps the link; path itself otherwise.
std::string resolvedTarget(std::string const& path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string target(real);
    std::free(real);
    return target;
}

// The name as far as it fits beside the mark and the random part, cut at a character boundary of UTF-8.
std::string shortenedName(std::string name)
{
    std::size_t const room = kMaxNameBytes - (sizeof(kTemporaryMark) - 1) - kRandomLength;
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

// "<folder>/<name>.quorvane-partial-<random>": beside the output (a rename never crosses file systems), and named
// so that one left behind by a killed process says whose it is.
std::string temporaryName(std::string const& target)
{
    static char const alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);

    std::size_t const slash = target.rfind('/');
    std::string const folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = shortenedName(slash == std::string::npos ? target : target.substr(slash + 1)) + kTemporaryMark;
    for (int i = 0; i < kRandomLength; ++i)
        name += alphabet[pick(random)];
    return folder + name;
}

} // namespace

CJobOutput::~CJobOutput()
{
    removeTemporary();
}

Result CJobOutput::open(std::string const& outputPath, bool mayReplace)
{
    struct stat info
    {
    };
    bool const exists = ::stat(outputPath.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return m_stream.open(outputPath.c_str(), true);

    m_target = resolvedTarget(outputPath);
    m_mayReplace = mayReplace;
    // A replaced file keeps its permissions; a new one gets those the output streams give a file they create.
    m_mode = exists ? (info.st_mode & 0777u) : newFileMode();
    return createTemporary();
}

Result CJobOutput::createTemporary()
{
    Result created = errnoResult(EEXIST);
    for (int attempt = 0; attempt < kCreateAttempts && created == errnoResult(EEXIST); ++attempt) {
        std::string const name = temporaryName(m_target);
        created = m_stream.create(name.c_str());
        if (!created.isSet())
            m_temporary = name;
    }
    return created;
}

nimbral::io::internal::IOStream<char>& CJobOutput::stream()
{
    return m_stream;
}

Result2 CJobOutput::commit()
{
    if (m_temporary.empty())
        return {};
    // File systems without Unix permissions (FAT) refuse this; the output is no less complete for it.
    m_stream.setPermissions(m_mode);
    Result const saved = m_stream.sync();
    if (saved.isSet())
        return {codes::OutputNotSaved, saved};

    int const err = m_mayReplace ? (::rename(m_temporary.c_str(), m_target.c_str()) == 0 ? 0 : errno)
                                 : renameNoReplace(m_temporary.c_str(), m_target.c_str());
    if (err == EEXIST && !m_mayReplace)
        return {codes::OutputExists, {}};
    if (err != 0)
        return {codes::OutputNotMoved, errnoResult(err)};
    m_temporary.clear();
    return {};
}

void CJobOutput::removeTemporary()
{
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

} // namespace thisapp::internal
