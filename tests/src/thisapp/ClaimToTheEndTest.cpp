// A job holds its output's write claim for as long as any lock of its own on the output: at every moment it lets go of
// something, another job's check still tells it as a job (CloseMoment.cpp: the check is asked before each close).
#include "CloseMoment.h"
#include "JobDriverFixture.h"

#include "thisapp/WriteClaim.h"

#include <fcntl.h>
#include <set>

namespace {

using namespace jobtest;

// How the job puts its output in place.
struct SClaimCase
{
    char const* name;
    // The output exists; where it has a second link too it is written in place, else replaced by a rename.
    bool existing;
    bool secondLink;
};

void PrintTo(SClaimCase const& c, std::ostream* out)
{
    *out << c.name;
}

class ClaimToTheEnd : public JobDriver, public testing::WithParamInterface<SClaimCase>
{
protected:
    void TearDown() override
    {
        qvtest::actBeforeClose(nullptr);
        JobDriver::TearDown();
    }
};

SClaimCase const kClaimCases[] = {
    {"a_new_output", false, false},
    {"an_output_replaced_by_a_rename", true, false},
    {"an_output_written_in_place", true, true},
};

INSTANTIATE_TEST_SUITE_P(Outputs, ClaimToTheEnd, testing::ValuesIn(kClaimCases),
    [](testing::TestParamInfo<SClaimCase> const& info) { return std::string(info.param.name); });

// What another job's check says of the output before each descriptor the job closes: never "another program".
TEST_P(ClaimToTheEnd, AnotherJobsCheckNeverTellsTheJobAsAProgram)
{
    SClaimCase const& c = GetParam();
    std::string const in = write("plain", randomBytes(100000, 1));
    fs::create_directory(path("folder"));
    if (c.existing)
        write("folder/out", randomBytes(5000, 2));
    if (c.secondLink)
        fs::create_hard_link(path("folder/out"), path("folder/other"));
    nimbral::io::CUniqueFd const folder(::open(path("folder").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    std::set<std::string> told;
    qvtest::actBeforeClose([&](int) {
        told.insert(nimbral::gen::toString(
            thisapp::internal::writtenNowRefusal(thisapp::internal::writerOf(folder.get(), "out"))));
    });

    Result2 const result = encrypt(job(in, path("folder/out")));
    qvtest::actBeforeClose(nullptr);

    EXPECT_EQ(result, Result2{});
    EXPECT_EQ(told.count("5/223"), 0u);
    EXPECT_EQ(told.count("5/221"), 1u) << "the check never saw the job hold the output";
}

} // namespace
