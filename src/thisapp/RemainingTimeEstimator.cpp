/*
 * Turns progress reports into a remaining-time estimate. start fixes the job's total, ring size
 * and damping and reads the clock; each update adds a sample of time and bytes since the previous
 * report to a ring, divides the bytes left by the ring's average throughput, damps the result
 * against the last accepted estimate, and splits it into hours, minutes and seconds. reset forgets
 * the job. The clock is injected so tests can drive time.
 */
#include "thisapp/RemainingTimeEstimator.h"

#include <sys/time.h>

#include <cmath>
#include <utility>

namespace thisapp {

namespace {

constexpr double kMaxDamping = 0.99;
constexpr double kDampingForTooLarge = 0.1;
constexpr double kNegligibleSum = 0.01;

double clampedDamping(double damping)
{
    if (damping < 0.0)
        return 0.0;
    // A damping above 0.99 is not clamped to 0.99 but replaced by the much weaker 0.1.
    if (damping > kMaxDamping)
        return kDampingForTooLarge;
    return damping;
}

} // namespace

CRemainingTimeEstimator::CRemainingTimeEstimator()
    : CRemainingTimeEstimator(&CRemainingTimeEstimator::wallClockMs)
{ }

CRemainingTimeEstimator::CRemainingTimeEstimator(Clock clock)
    : m_clock(std::move(clock))
{ }

std::uint64_t CRemainingTimeEstimator::wallClockMs()
{
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_usec) / 1000;
}

void CRemainingTimeEstimator::start(std::uint64_t total, std::uint64_t newRingSize, double newDamping)
{
    if (newRingSize != 0)
        ringSize = newRingSize;
    damping = clampedDamping(newDamping);
    lastEstimate = 0.0;
    startTimeMs = m_clock();
    totalBytes = total;
    // The clock is read a second time, so lastTimeMs may be a little after startTimeMs.
    lastTimeMs = m_clock();
    lastProcessedBytes = 0;
    nextSlot = 0;
    // Samples of an earlier job stay until they are overwritten; Stop resets them.
    samples.reserve(ringSize);
}

bool CRemainingTimeEstimator::update(
    std::uint64_t processed, std::uint64_t& hours, std::uint64_t& minutes, std::uint64_t& seconds)
{
    hours = minutes = seconds = 0;
    // No estimate before any progress, at or past the total, or when progress goes backwards: the
    // outputs stay zero and the report counts as handled.
    if (processed >= totalBytes || processed == 0 || totalBytes == 0 || processed < lastProcessedBytes)
        return true;
    const std::uint64_t now = m_clock();
    if (now < startTimeMs)
        return false;

    double estimate = 0.0;
    // Only a report after time has moved adds a sample; one in the same millisecond gets an
    // undamped estimate from the existing samples.
    if (now > lastTimeMs) {
        addSample({now - lastTimeMs, processed - lastProcessedBytes});
        estimate = dampedEstimate(rawEstimate(processed));
    } else {
        estimate = rawEstimate(processed);
    }
    lastTimeMs = now;
    lastProcessedBytes = processed;

    // For example, 3725.7 s gives 1 h, 2 min and 5 s.
    const double h = std::floor(estimate / 3600.0);
    const double m = std::floor((estimate - h * 3600.0) / 60.0);
    const double s = std::floor(estimate - h * 3600.0 - m * 60.0);
    hours = static_cast<std::uint64_t>(h);
    minutes = static_cast<std::uint64_t>(m);
    seconds = static_cast<std::uint64_t>(s);
    return true;
}

void CRemainingTimeEstimator::reset()
{
    lastEstimate = 0.0;
    startTimeMs = 0;
    totalBytes = 0;
    lastTimeMs = 0;
    lastProcessedBytes = 0;
    nextSlot = 0;
    samples.clear();
}

void CRemainingTimeEstimator::addSample(SSample const& sample)
{
    if (samples.size() < ringSize) {
        // While the ring fills, nextSlot stays 0, so once it is full the oldest sample, at index
        // 0, is overwritten first.
        nextSlot = 0;
        samples.push_back(sample);
        return;
    }
    samples[nextSlot] = sample;
    nextSlot = (nextSlot + 1) % ringSize;
}

double CRemainingTimeEstimator::rawEstimate(std::uint64_t processed) const
{
    const std::uint64_t remaining = totalBytes - processed;
    double elapsedMs = 0.0;
    double bytes = 0.0;
    for (const SSample& sample : samples) {
        elapsedMs += static_cast<double>(sample.elapsedMs);
        bytes += static_cast<double>(sample.bytes);
    }
    if (remaining == 0 || samples.empty() || bytes == 0.0)
        return 0.0;
    // For example, 1000 bytes left, with samples summing to 2000 ms and 500 bytes: 1000 × 2 / 500
    // = 4 s.
    return static_cast<double>(remaining) * (elapsedMs / 1000.0) / bytes;
}

double CRemainingTimeEstimator::dampedEstimate(double estimate)
{
    if (damping <= 0.0)
        return estimate;
    const double sum = std::fabs(estimate + lastEstimate);
    if (sum <= kNegligibleSum)
        return estimate;
    // A relative change below damping keeps the last estimate. With damping 0.1 and last 100, a
    // new 105 gives 5 / 205 ≈ 0.02, so 100 stays; a new 150 gives 0.2 and replaces it.
    if (damping > std::fabs(estimate - lastEstimate) / sum)
        return lastEstimate;
    lastEstimate = estimate;
    return estimate;
}

} // namespace thisapp
