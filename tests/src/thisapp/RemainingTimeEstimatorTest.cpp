#include "thisapp/RemainingTimeEstimator.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using thisapp::CRemainingTimeEstimator;

// The estimator reads this clock; each test moves it by hand.
class RemainingTime : public ::testing::Test
{
protected:
    struct SHms
    {
        std::uint64_t h = 99, m = 99, s = 99;
        bool ok = false;
    };

    SHms report(std::uint64_t processed)
    {
        SHms r;
        r.ok = m_estimator.update(processed, r.h, r.m, r.s);
        return r;
    }

    static void expectHms(SHms const& r, std::uint64_t h, std::uint64_t m, std::uint64_t s)
    {
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.h, h);
        EXPECT_EQ(r.m, m);
        EXPECT_EQ(r.s, s);
    }

    std::uint64_t m_nowMs = 1'000'000;
    CRemainingTimeEstimator m_estimator{[this] { return m_nowMs; }};
};

TEST_F(RemainingTime, WorkedExample)
{
    m_estimator.start(1'000'000, 1024, 0);
    m_nowMs += 1000;
    expectHms(report(250'000), 0, 0, 3);
    m_nowMs += 1000;
    expectHms(report(500'000), 0, 0, 2);
}

TEST_F(RemainingTime, AverageOverTheWholeRing)
{
    m_estimator.start(10'000, 1024, 0);
    m_nowMs += 1000;
    report(1000); // 1000 B/s
    m_nowMs += 3000;
    // 2000 bytes in 4 s over the ring: 500 B/s; 8000 bytes left.
    expectHms(report(2000), 0, 0, 16);
}

TEST_F(RemainingTime, SplitsHoursMinutesSeconds)
{
    // 3725.9 s left: 1 h 2 min 5 s.
    m_estimator.start(3'726'900, 1024, 0);
    m_nowMs += 1000;
    expectHms(report(1000), 1, 2, 5);
}

TEST_F(RemainingTime, ReportsThatChangeNothingGiveZeros)
{
    m_estimator.start(1'000'000, 1024, 0);
    m_nowMs += 1000;
    report(500'000);
    m_nowMs += 1000;
    expectHms(report(1'000'000), 0, 0, 0); // the last report at 100 percent
    expectHms(report(2'000'000), 0, 0, 0);
    expectHms(report(0), 0, 0, 0);
    expectHms(report(400'000), 0, 0, 0); // lower than the previous report
    // None of them added a sample or moved the last report: the next one adds {1000 ms, 100'000 B} to the ring,
    // so 600'000 B in 2 s with 400'000 left gives 1.33 s.
    expectHms(report(600'000), 0, 0, 1);
}

TEST_F(RemainingTime, TwoReportsInTheSameMillisecondAddNoSample)
{
    m_estimator.start(100'000, 1024, 0);
    m_nowMs += 1000;
    expectHms(report(10'000), 0, 0, 9);
    // Had the second report added a 0 ms sample, the average would still be 10 B/ms; it must use the ring as is.
    expectHms(report(20'000), 0, 0, 8);
    m_nowMs += 1000;
    // The ring now holds {1000 ms, 10'000 B} twice: 70'000 B left at 10 B/ms.
    expectHms(report(30'000), 0, 0, 7);
}

TEST_F(RemainingTime, ClockBeforeTheStartIsRefused)
{
    m_estimator.start(1000, 1024, 0);
    m_nowMs -= 1;
    SHms r = report(10);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.h + r.m + r.s, 0u);
}

TEST_F(RemainingTime, FullRingOverwritesTheOldestSample)
{
    m_estimator.start(1'000'000, 2, 0);
    m_nowMs += 1000;
    report(1000); // slow sample: 1 B/ms
    m_nowMs += 10;
    report(11'000); // 1000 B/ms
    m_nowMs += 10;
    // The slow sample is overwritten: 20'000 B per 20 ms; 979'000 B left -> 979 ms.
    expectHms(report(21'000), 0, 0, 0); // with the slow sample still there: 979'000 * 1.02 / 21'000 = 47 s
    m_nowMs += 10;
    expectHms(report(31'000), 0, 0, 0);
}

TEST_F(RemainingTime, ResetForgetsTheJob)
{
    m_estimator.start(1'000'000, 1024, 0);
    m_nowMs += 1000;
    report(1000);
    m_estimator.reset();
    m_nowMs += 1000;
    expectHms(report(2000), 0, 0, 0);
    // After a new start the old sample is gone: only the new job's throughput counts.
    m_estimator.start(100'000, 0, 0);
    m_nowMs += 1000;
    expectHms(report(50'000), 0, 0, 1);
}

TEST_F(RemainingTime, SamplesOfAnEarlierJobStayUntilReset)
{
    m_estimator.start(1'000'000, 1024, 0);
    m_nowMs += 10'000;
    report(1000); // 0.1 B/ms
    m_estimator.start(100'000, 1024, 0);
    m_nowMs += 1000;
    // (1000 + 50'000) B in 11 s: 50'000 left gives 10.78 s.
    expectHms(report(50'000), 0, 0, 10);
}

TEST_F(RemainingTime, StartWithRingSizeZeroKeepsTheSize)
{
    m_estimator.start(1'000'000, 1, 0);
    m_estimator.start(1'000'000, 0, 0);
    m_nowMs += 1000;
    report(1000);
    m_nowMs += 1;
    // With a ring of one, only the last sample (1000 B in 1 ms) counts: 998 ms left.
    expectHms(report(2000), 0, 0, 0);
}

struct SDampingCase
{
    double given;
    double previous; // seconds, set up by a first report
    double next;
    double expected;
};

void PrintTo(SDampingCase const& c, std::ostream* os)
{
    *os << "damping " << c.given << ", " << c.previous << " s then " << c.next << " s";
}

class Damping : public RemainingTime, public ::testing::WithParamInterface<SDampingCase>
{
};

TEST_P(Damping, KeepsTheLastEstimateForSmallChanges)
{
    const SDampingCase& c = GetParam();
    // Two reports 1000 ms apart with a ring of one, each sized so the raw estimate is the wanted number of seconds.
    const std::uint64_t total = 1'000'000'000;
    m_estimator.start(total, 1, c.given);
    m_nowMs += 1000;
    const auto firstBytes = static_cast<std::uint64_t>(total / (c.previous + 1.0));
    expectHms(report(firstBytes), 0, static_cast<std::uint64_t>(c.previous) / 60,
        static_cast<std::uint64_t>(c.previous) % 60);
    m_nowMs += 1000;
    // Solve (total - p) / (p - firstBytes) = next for p.
    const auto secondBytes = static_cast<std::uint64_t>((total + c.next * firstBytes) / (c.next + 1.0));
    const auto expected = static_cast<std::uint64_t>(c.expected);
    expectHms(report(secondBytes), expected / 3600, expected % 3600 / 60, expected % 60);
}

INSTANTIATE_TEST_SUITE_P(Cases, Damping,
    ::testing::Values(SDampingCase{0.5, 100, 120, 100}, // change 20/220 < 0.5
        SDampingCase{0.5, 100, 400, 400}, // change 300/500 > 0.5
        SDampingCase{0.0, 100, 120, 120}, // off
        SDampingCase{-1.0, 100, 120, 120}, // clamped to off
        SDampingCase{1.5, 100, 109, 100}, // becomes 0.1: 9/209 < 0.1
        SDampingCase{1.5, 100, 130, 130}, // 0.1: 30/230 > 0.1
        SDampingCase{0.99, 100, 300, 100})); // stays 0.99: 200/400 < 0.99

} // namespace
