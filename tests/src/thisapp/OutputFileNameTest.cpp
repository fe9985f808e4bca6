/*
 * Checks both output-name builders against a table of cases that give a name, a prefix, a suffix,
 * an extension, date parts and the expected path. Per the table, runs of dots between stem and
 * extension collapse to one, the prefix goes after any folder, and the suffix and date go before
 * the last extension. A bare name that gets a prefix, suffix or date is expected with a leading
 * "/", while one that only gets an extension is not.
 */
#include "thisapp/OutputFileName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SNameCase
{
    const char* label;
    const char* name;
    const char* prefix;
    const char* suffix;
    const char* ext;
    // A zero date part is left out of the name: 2026, 0, 5 gives "r_2026_05.txt". Month and day
    // take two digits, and the year keeps its own width (999 stays "999").
    std::uint16_t year, month, day;
    const char* expected;
};

// The label names the case in test listings instead of a byte dump.
void PrintTo(SNameCase const& c, std::ostream* os)
{
    *os << c.label;
}

class OutputName : public ::testing::TestWithParam<SNameCase>
{
};

// Without a date both builders must give the same name.
TEST_P(OutputName, Builds)
{
    const SNameCase& c = GetParam();
    EXPECT_EQ(
        thisapp::generateOutputFilePathWithDate(c.name, c.prefix, c.suffix, c.ext, c.year, c.month, c.day), c.expected);
    // The dateless builder takes no date parts, so it is compared only when all three are zero.
    if (c.year == 0 && c.month == 0 && c.day == 0) {
        EXPECT_EQ(thisapp::generateOutputFilePath(c.name, c.prefix, c.suffix, c.ext), c.expected);
    }
}

// The fourth argument names each instance after its label, so labels must stay unique and usable
// as test names.
INSTANTIATE_TEST_SUITE_P(Cases, OutputName,
    ::testing::Values(SNameCase{"ExtensionOnly", "report.txt", "", "", "enc", 0, 0, 0, "report.txt.enc"},
        SNameCase{"NoRules", "report.txt", "", "", "", 0, 0, 0, "report.txt"},
        SNameCase{"NoExtensionInName", "README", "", "", "enc", 0, 0, 0, "README.enc"},
        SNameCase{"ExtensionWithLeadingDot", "report.txt", "", "", ".enc", 0, 0, 0, "report.txt.enc"},
        SNameCase{"NameEndingInDot", "report.", "", "", "enc", 0, 0, 0, "report.enc"},
        SNameCase{"NameAndExtensionBothDotted", "report.", "", "", ".enc", 0, 0, 0, "report.enc"},
        SNameCase{"ExtensionWithTwoLeadingDots", "report", "", "", "..enc", 0, 0, 0, "report.enc"},
        SNameCase{"ExtensionOfDotsOnly", "report", "", "", "..", 0, 0, 0, "report"},
        SNameCase{"StemEndingInDotKeepsIt", "/d/a..txt", "p_", "", "enc", 0, 0, 0, "/d/p_a..txt.enc"},
        SNameCase{"StemWithoutDotBesideIt", "/d/a.txt", "p_", "", "enc", 0, 0, 0, "/d/p_a.txt.enc"},
        SNameCase{"DottedStemWithDate", "a..txt", "", "", "", 2026, 3, 7, "/a._2026_03_07.txt"},
        SNameCase{"PrefixAndSuffix", "report.txt", "x_", "_y", "enc", 0, 0, 0, "/x_report_y.txt.enc"},
        SNameCase{"SamplePrefix", "MyFile.txt", "x_", "", "enc", 0, 0, 0, "/x_MyFile.txt.enc"},
        SNameCase{"SuffixWithoutExtension", "README", "", "_y", "", 0, 0, 0, "/README_y"},
        SNameCase{"NameWithFolder", "/a/b/report.txt", "p", "", "", 0, 0, 0, "/a/b/preport.txt"},
        SNameCase{"RelativeFolder", "a/report.txt", "p", "", "dec", 0, 0, 0, "a/preport.txt.dec"},
        SNameCase{"OnlyAnExtension", ".profile", "x", "", "", 0, 0, 0, "/x.profile"},
        SNameCase{"DecryptionPrefix", "report.txt.dec", "plain_", "", "", 0, 0, 0, "/plain_report.txt.dec"},
        SNameCase{"FullDate", "report.txt", "", "", "enc", 2026, 3, 7, "/report_2026_03_07.txt.enc"},
        SNameCase{
            "DateWithPrefixAndSuffix", "report.txt", "x_", "_y", "enc", 2026, 3, 7, "/x_report_2026_03_07_y.txt.enc"},
        SNameCase{"NoMonth", "r.txt", "", "", "", 2026, 0, 5, "/r_2026_05.txt"},
        SNameCase{"NoYear", "r.txt", "", "", "", 0, 3, 7, "/r_03_07.txt"},
        SNameCase{"DayOnly", "r.txt", "", "", "", 0, 0, 7, "/r_07.txt"},
        SNameCase{"YearOnly", "r.txt", "", "", "", 2026, 0, 0, "/r_2026.txt"},
        SNameCase{"TwoDigitMonthAndDay", "r.txt", "", "", "", 999, 12, 31, "/r_999_12_31.txt"}),
    [](const ::testing::TestParamInfo<SNameCase>& info) { return std::string(info.param.label); });

} // namespace
