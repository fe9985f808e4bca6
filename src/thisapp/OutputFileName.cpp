#include "thisapp/OutputFileName.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"

namespace thisapp {

namespace {

std::string folderOf(std::string const& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string twoDigits(std::uint16_t number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

std::string datePart(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    std::string part = "_";
    if (year != 0)
        part += std::to_string(year);
    if (month != 0)
        part += (year != 0 ? "_" : "") + twoDigits(month);
    if (day != 0)
        part += (year != 0 || month != 0 ? "_" : "") + twoDigits(day);
    return part;
}

std::string renamed(
    std::string const& name, std::string const& prefix, std::string const& suffix, std::string const& date)
{
    // Built by hand rather than through addExtension, which would drop a trailing dot of the stem and so
    // propose one output for two inputs ("a..txt" and "a.txt").
    std::string file = prefix + nimbral::path::stem(name) + date + suffix;
    const std::string origExt = nimbral::path::extension(name);
    if (!origExt.empty())
        file += "." + origExt;
    std::string folder = folderOf(name);
    return nimbral::path::join(folder, file);
}

// Exactly one dot at the seam: a dot the name ends with serves, the extension's own leading dots are
// dropped, and an extension of dots alone adds nothing.
std::string withExtension(std::string result, std::string const& ext)
{
    const std::size_t extStart = ext.find_first_not_of('.');
    if (extStart == std::string::npos)
        return result;
    if (!nimbral::str::endsWith(result, "."))
        result += '.';
    return result.append(ext, extStart);
}

} // namespace

std::string generateOutputFilePath(
    std::string const& name, std::string const& prefix, std::string const& suffix, std::string const& ext)
{
    const bool rename = !prefix.empty() || !suffix.empty();
    return withExtension(rename ? renamed(name, prefix, suffix, std::string()) : name, ext);
}

std::string generateOutputFilePathWithDate(std::string const& name, std::string const& prefix,
    std::string const& suffix, std::string const& ext, std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    const bool dated = year != 0 || month != 0 || day != 0;
    const bool rename = !prefix.empty() || !suffix.empty() || dated;
    const std::string date = dated ? datePart(year, month, day) : std::string();
    return withExtension(rename ? renamed(name, prefix, suffix, date) : name, ext);
}

} // namespace thisapp
