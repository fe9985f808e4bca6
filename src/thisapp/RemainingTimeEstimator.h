#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace thisapp {

// Estimates a job's remaining time from its progress reports: the bytes still to do divided by the average
// throughput over a ring of the most recent reports. GUI thread only.
class CRemainingTimeEstimator
{
public:
    struct SSample
    {
        std::uint64_t elapsedMs = 0; // since the previous sample
        std::uint64_t bytes = 0; // processed since the previous sample
    };

    // Wall-clock milliseconds; tests hand in their own clock.
    using Clock = std::function<std::uint64_t()>;

    static constexpr std::uint64_t kDefaultRingSize = 1024;

    CRemainingTimeEstimator();
    explicit CRemainingTimeEstimator(Clock clock);

    // A ring size of 0 keeps the current one; damping is clamped to 0..0.99 (a value above 0.99 gives 0.1).
    void start(std::uint64_t totalBytes, std::uint64_t ringSize, double damping);
    // Records a report and splits the estimate; false only when the clock reads earlier than the start.
    bool update(std::uint64_t processedBytes, std::uint64_t& hours, std::uint64_t& minutes, std::uint64_t& seconds);
    // Forgets the job and its samples; ring size and damping stay.
    void reset();

    static std::uint64_t wallClockMs();

private:
    void addSample(SSample const& sample);
    double rawEstimate(std::uint64_t processedBytes) const;
    double dampedEstimate(double estimate);

    Clock m_clock;
    std::uint64_t startTimeMs = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t lastTimeMs = 0;
    std::uint64_t lastProcessedBytes = 0;
    std::uint64_t nextSlot = 0;
    std::uint64_t ringSize = kDefaultRingSize;
    std::vector<SSample> samples;
    double damping = 0.0;
    double lastEstimate = 0.0;
};

} // namespace thisapp
