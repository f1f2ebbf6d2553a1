#pragma once

#include "core/values/ovfrequency.h"

#include <QVector>

class OvSweep;
class OvVorantixDevice;

/// The distinct frequencies of a sweep, ascending.
using OvFrequencyGrid = QVector<OvFrequency>;

OvFrequencyGrid frequencyGrid(const OvSweep &sweep);
/// Whether the points of \a sweep lie, in order, at the frequencies of \a grid and at no others.
bool hasFrequencies(const OvSweep &sweep, const OvFrequencyGrid &grid);

/// The start and stop variables of a device, in its own units.
struct OvReplayRange
{
    /// The range that \a device is set to.
    static OvReplayRange of(const OvVorantixDevice &device);
    /// The narrowest range that holds \a grid.
    static OvReplayRange around(const OvFrequencyGrid &grid, const OvVorantixDevice &device);

    bool isZeroSpan() const { return start == stop; }
    /// Whether a processor on this range takes every point of \a grid for what it is.
    bool holds(const OvFrequencyGrid &grid, const OvVorantixDevice &device) const;
    /// Whether the ends of \a grid lie within about a step of the ends of this range.
    bool isFilledBy(const OvFrequencyGrid &grid, const OvVorantixDevice &device) const;

    bool operator!=(const OvReplayRange &other) const { return start != other.start || stop != other.stop; }

    float start = 0.0f;
    float stop = 0.0f;
};
