// The output-name builders against a model written here from their rules: with a prefix, suffix or date
// the name becomes folder "/" prefix stem date suffix ["." extension], kept exactly as built; then the
// extension follows behind exactly one dot.
//
// Layout: year, month, day (2 bytes each), then name, prefix, suffix and extension, each ended by a NUL byte.
#include "FuzzSupport.h"

#include "thisapp/OutputFileName.h"

namespace {

std::string joined(std::string base, std::string const& part)
{
    if (base.empty() || base.back() != '/')
        base += '/';
    while (base.size() > 1 && base[base.size() - 2] == '/')
        base.pop_back();
    std::size_t const start = part.find_first_not_of('/');
    return start == std::string::npos ? base : base + part.substr(start);
}

std::string twoDigits(unsigned number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

std::string datePart(unsigned year, unsigned month, unsigned day)
{
    if (year == 0 && month == 0 && day == 0)
        return {};
    std::string part = "_";
    if (year != 0)
        part += std::to_string(year);
    if (month != 0)
        part += (year != 0 ? "_" : "") + twoDigits(month);
    if (day != 0)
        part += (year != 0 || month != 0 ? "_" : "") + twoDigits(day);
    return part;
}

std::string modelName(std::string const& name, std::string const& prefix, std::string const& suffix,
    std::string const& date, std::string const& ext)
{
    std::string result = name;
    if (!prefix.empty() || !suffix.empty() || !date.empty()) {
        std::size_t const slash = name.rfind('/');
        std::string const folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
        std::string const last = slash == std::string::npos ? name : name.substr(slash + 1);
        std::size_t const dot = last.rfind('.');
        std::string const stem = dot == std::string::npos ? last : last.substr(0, dot);
        std::string const origExt = dot == std::string::npos ? std::string() : last.substr(dot + 1);
        std::string const built = prefix + stem + date + suffix;
        result = joined(folder, origExt.empty() ? built : built + "." + origExt);
    }
    std::size_t const extStart = ext.find_first_not_of('.');
    if (extStart == std::string::npos)
        return result;
    return result + (!result.empty() && result.back() == '.' ? "" : ".") + ext.substr(extStart);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    std::uint16_t const year = input.u16();
    std::uint16_t const month = input.u16();
    std::uint16_t const day = input.u16();
    std::string const name = input.untilNul();
    std::string const prefix = input.untilNul();
    std::string const suffix = input.untilNul();
    std::string const ext = input.untilNul();

    QV_FUZZ_CHECK(
        thisapp::generateOutputFilePath(name, prefix, suffix, ext) == modelName(name, prefix, suffix, "", ext));
    QV_FUZZ_CHECK(thisapp::generateOutputFilePathWithDate(name, prefix, suffix, ext, year, month, day)
        == modelName(name, prefix, suffix, datePart(year, month, day), ext));
    return 0;
}
