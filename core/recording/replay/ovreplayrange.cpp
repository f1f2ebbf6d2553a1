/*
 * Relates the frequencies of recorded sweeps to a device's start and stop variables, so that a
 * playback can tell whether a sweep fits a range or needs another. A sweep is reduced to a sorted
 * grid without duplicates, and the range checks take its first and last entries as the extremes.
 * They need a grid with at least one entry.
 */
#include "core/recording/replay/ovreplayrange_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/ovsweep.h"
#include "core/sweep/processor/ovfrequencysnap_p.h"

#include <algorithm>

namespace {

// An end of a range this many steps from the grid still belongs to it: one, and some for rounding.
constexpr double FillingSteps = 1.5;
// Far above the resolution of any frequency variable.
constexpr int MaxMarginHertz = 1'000'000;

/// The value of a frequency variable nearest to \a frequency that does not fall short of it in the
/// \a direction -1 or 1. Variables are floats, and most lines round them to whole kilohertz as well.
float roundOutwards(const OvVorantixDevice &device, const OvFrequency &frequency, int direction)
{
    float value = device.hzToDevice(frequency);
    const auto fallsShort = [&] { return (frequency - device.deviceToHz(value)).floatValue() * direction > 0.0; };
    // Each margin is added to the original frequency, not to the last try. With rounding to the
    // nearest kilohertz, a stop of 1,000,400 Hz gives 1000 kHz until the margin reaches 128 Hz,
    // which gives 1001 kHz.
    for (int margin = 1; margin < MaxMarginHertz && fallsShort(); margin *= 2)
        value = device.hzToDevice(frequency + OvFrequency(margin * direction, OvFrequency::Hz));
    return value;
}

} // namespace

OvFrequencyGrid frequencyGrid(const OvSweep &sweep)
{
    OvFrequencyGrid grid;
    grid.reserve(sweep.size());
    for (const OvMeasurementValue &point : sweep)
        grid.append(point.frequency);
    if (!std::is_sorted(grid.cbegin(), grid.cend()))
        std::sort(grid.begin(), grid.end());
    // std::unique drops only adjacent duplicates, hence the sorting before.
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    return grid;
}

bool hasFrequencies(const OvSweep &sweep, const OvFrequencyGrid &grid)
{
    // The size check comes first because std::equal reads as many points as the grid has.
    return sweep.size() == grid.size()
           && std::equal(grid.cbegin(), grid.cend(), sweep.cbegin(),
                         [](const OvFrequency &frequency, const OvMeasurementValue &point) {
                             return point.frequency == frequency;
                         });
}

OvReplayRange OvReplayRange::of(const OvVorantixDevice &device)
{
    const OvVorantixVariablesCache &cache = *device.cache();
    OvReplayRange range{cache.value(OvVar::StartFrequency), cache.value(OvVar::StopFrequency)};
    // With a span of 0 both ends collapse to their midpoint, 100 and 102 to 101, so that
    // isZeroSpan() holds exactly.
    if (cache.value(OvVar::SpanFrequency) == 0.0f)
        range.start = range.stop = range.start + (range.stop - range.start) / 2;
    return range;
}

OvReplayRange OvReplayRange::around(const OvFrequencyGrid &grid, const OvVorantixDevice &device)
{
    // Rounding outwards could separate the two ends, and the range would no longer be zero span.
    if (grid.size() == 1)
        return {device.hzToDevice(grid.constFirst()), device.hzToDevice(grid.constFirst())};
    return {roundOutwards(device, grid.constFirst(), -1), roundOutwards(device, grid.constLast(), 1)};
}

bool OvReplayRange::holds(const OvFrequencyGrid &grid, const OvVorantixDevice &device) const
{
    if (start < 0.0f || (grid.size() == 1 && !isZeroSpan()))
        return false;

    const OvFrequency lowest = device.deviceToHz(start);
    const OvFrequency highest = device.deviceToHz(stop);
    const auto tolerates = [&](const OvFrequency &overshoot) {
        if (isZeroSpan())
            return OvSnap::isNegligible(device, overshoot);
        // Points inside the range give an overshoot of zero or less and pass at once.
        return overshoot <= OvFrequency() || OvSnap::snaps(device, overshoot, highest - lowest);
    };
    return tolerates(lowest - grid.constFirst()) && tolerates(grid.constLast() - highest);
}

bool OvReplayRange::isFilledBy(const OvFrequencyGrid &grid, const OvVorantixDevice &device) const
{
    if (grid.size() == 1)
        return device.hzToDevice(grid.constFirst()) == start;
    // The slack is 1.5 average steps: 11 points from 100 to 200 MHz allow 15 MHz, so a start of 90
    // MHz is filled and one of 80 MHz is not. A single point has returned above, which keeps the
    // divisor from being zero.
    const OvFrequency slack = (grid.constLast() - grid.constFirst()) * (FillingSteps / (grid.size() - 1));
    return grid.constFirst() - device.deviceToHz(start) <= slack && device.deviceToHz(stop) - grid.constLast() <= slack;
}
