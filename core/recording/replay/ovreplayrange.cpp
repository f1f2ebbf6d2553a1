#include "core/recording/replay/ovreplayrange_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/ovsweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The processor pulls a point onto an end that it misses by less than this many device units,
// provided the range is wider than one unit.
constexpr double SnapDistance = 0.01;
constexpr float MinimumSnapSpan = 1.0f;

} // namespace

OvFrequencyGrid frequencyGrid(const OvSweep &sweep)
{
    OvFrequencyGrid grid;
    grid.reserve(sweep.size());
    for (const OvMeasurementValue &point : sweep)
        grid.append(point.frequency);
    if (!std::is_sorted(grid.cbegin(), grid.cend()))
        std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    return grid;
}

OvReplayRange OvReplayRange::of(const OvVorantixDevice &device)
{
    const OvVorantixVariablesCache &cache = *device.cache();
    OvReplayRange range{cache.value(OvVar::StartFrequency), cache.value(OvVar::StopFrequency)};
    if (cache.value(OvVar::SpanFrequency) == 0.0f)
        range.start = range.stop = range.start + (range.stop - range.start) / 2;
    return range;
}

OvReplayRange OvReplayRange::around(const OvFrequencyGrid &grid, const OvVorantixDevice &device)
{
    OvReplayRange range{device.hzToDevice(grid.constFirst()), device.hzToDevice(grid.constLast())};
    if (grid.size() == 1)
        return range;

    // A float cannot hold every frequency: round outwards.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (device.deviceToHz(range.start) > grid.constFirst())
        range.start = std::nextafter(range.start, -infinity);
    if (device.deviceToHz(range.stop) < grid.constLast())
        range.stop = std::nextafter(range.stop, infinity);
    return range;
}

bool OvReplayRange::holds(const OvFrequencyGrid &grid, const OvVorantixDevice &device) const
{
    if (start < 0.0f || (grid.size() == 1 && !isZeroSpan()))
        return false;
    const bool snaps = isZeroSpan() || stop - start > MinimumSnapSpan;
    const double slack = snaps ? SnapDistance : 0.0;
    const OvFrequency::Unit unit = device.frequencyUnit();
    return (device.deviceToHz(start) - grid.constFirst()).floatValue(unit) <= slack
           && (grid.constLast() - device.deviceToHz(stop)).floatValue(unit) <= slack;
}

bool OvReplayRange::isFilledBy(const OvFrequencyGrid &grid, const OvVorantixDevice &device) const
{
    if (grid.size() == 1)
        return device.hzToDevice(grid.constFirst()) == start;
    const OvFrequency slack = (grid.constLast() - grid.constFirst()) * (1.5 / (grid.size() - 1));
    return grid.constFirst() - device.deviceToHz(start) <= slack && device.deviceToHz(stop) - grid.constLast() <= slack;
}
