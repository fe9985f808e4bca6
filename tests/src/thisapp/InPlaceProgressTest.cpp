// The progress of a write in place is told in whole percents, each once, so that a large file does not flood the
// window; a write with nothing to copy is done at once.
#include "thisapp/InPlaceProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using thisapp::internal::CInPlaceProgress;

struct SProgressCase
{
    char const* what;
    off_t total;
    std::vector<off_t> advances;
    std::vector<float> told;
};

TEST(InPlaceProgress, TellsEachWholePercentOnce)
{
    std::vector<SProgressCase> const cases = {
        {"small steps within one percent are told once", 1000, {1, 1, 1, 6}, {0.1f}},
        {"each new whole percent is told", 200, {1, 1, 2, 196}, {0.5f, 1.0f, 2.0f, 100.0f}},
        {"a step over several percents is told once, at where it ends", 100, {50, 50}, {50.0f, 100.0f}},
        {"nothing to copy is done at once, and told once", 0, {0, 0}, {100.0f}},
    };
    for (SProgressCase const& c : cases) {
        std::vector<float> told;
        CInPlaceProgress progress([&told](float percent) { told.push_back(percent); });
        progress.setTotal(c.total);
        for (off_t bytes : c.advances)
            progress.advance(bytes);
        EXPECT_EQ(told, c.told) << c.what;
    }
}

TEST(InPlaceProgress, WithoutAListenerAdvancesQuietly)
{
    CInPlaceProgress progress({});
    progress.setTotal(10);
    progress.advance(5);
    progress.advance(5);
}

} // namespace
