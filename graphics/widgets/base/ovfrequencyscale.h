#pragma once

#include "core/values/ovfrequency.h"
#include "graphics/ovgraphics_export.h"

/// Maps a frequency range onto a width and back. Take one from a plot widget to place many points
/// without asking the device's variables for each.
class OVGRAPHICS_EXPORT OvFrequencyScale
{
public:
    enum Kind {
        Linear,
        Logarithmic, ///< frequencies below 1 Hz count as 1 Hz
        TimeDomain,  ///< every frequency lies in the middle
    };

    /// The empty range at 0 Hz.
    OvFrequencyScale();
    OvFrequencyScale(const OvFrequency &start, const OvFrequency &stop, Kind kind);

    const OvFrequency &start() const { return m_start; }
    const OvFrequency &stop() const { return m_stop; }
    Kind kind() const { return m_kind; }

    /// Where \a frequency lies within 0 .. \a width; frequencies outside the range lie on its edges.
    double position(const OvFrequency &frequency, double width) const;
    /// The frequency at \a position within 0 .. \a width.
    OvFrequency frequencyAt(double position, double width) const;

private:
    double coordinate(const OvFrequency &frequency) const;

    OvFrequency m_start;
    OvFrequency m_stop;
    Kind m_kind = Linear;
    double m_origin = 0.0; // hertz or decades, like m_extent
    double m_extent = 0.0;
};
