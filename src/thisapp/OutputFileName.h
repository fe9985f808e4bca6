#pragma once

#include <cstdint>
#include <string>

// Builders of proposed output names (UTF-8). With a prefix, suffix or date the name is rebuilt as
// folder + "/" + prefix + stem [+ date] + suffix [+ "." + extension]; a bare name thus comes back with a leading
// "/", which joining it to a folder drops again. The extension, when given, is appended with exactly one dot.
namespace thisapp {

std::string generateOutputFilePath(
    std::string const& name, std::string const& prefix, std::string const& suffix, std::string const& ext);

// The same with a date part "_YYYY_MM_DD" after the stem; a zero number is left out.
std::string generateOutputFilePathWithDate(std::string const& name, std::string const& prefix,
    std::string const& suffix, std::string const& ext, std::uint16_t year, std::uint16_t month, std::uint16_t day);

} // namespace thisapp
