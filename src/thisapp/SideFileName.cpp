#include "thisapp/SideFileName.h"

#include <cstring>
#include <random>

namespace thisapp::internal {

namespace {

constexpr int kRandomLength = 8;
// The longest file name most file systems take.
constexpr std::size_t kMaxNameBytes = 255;

std::string shortenedName(std::string name, std::size_t room)
{
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

} // namespace

std::string sideFileName(std::string const& name, char const* mark)
{
    static char const alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);

    std::string side = shortenedName(name, kMaxNameBytes - std::strlen(mark) - kRandomLength) + mark;
    for (int i = 0; i < kRandomLength; ++i)
        side += alphabet[pick(random)];
    return side;
}

} // namespace thisapp::internal
