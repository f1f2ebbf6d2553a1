#pragma once

#include "core/device/base/ovvorantixdevice.h"

namespace OvSnap {

// Both in device units.
constexpr double MaximumDistance = 0.01;
constexpr float MinimumSpan = 1.0f;

/// Whether \a distance is no more than the inexactness of a device's frequency variables.
inline bool isNegligible(const OvVorantixDevice &device, const OvFrequency &distance)
{
    return device.hzToDevice(distance) < MaximumDistance;
}

/// Whether the processor pulls a point onto the end of a range of \a span that it misses by \a distance.
inline bool snaps(const OvVorantixDevice &device, const OvFrequency &distance, const OvFrequency &span)
{
    return isNegligible(device, distance) && device.hzToDevice(span) > MinimumSpan;
}

} // namespace OvSnap
