/*
 * Converts between frequencies and positions along a width by interpolating from an origin and an
 * extent that the constructor computes once, in hertz or in decades.
 */
#include "graphics/widgets/base/ovfrequencyscale.h"

#include <algorithm>
#include <cmath>

OvFrequencyScale::OvFrequencyScale() = default;

// coordinate() reads m_kind, so the class must declare m_kind ahead of m_origin and m_extent.
OvFrequencyScale::OvFrequencyScale(const OvFrequency &start, const OvFrequency &stop, Kind kind)
    : m_start(start)
    , m_stop(stop)
    , m_kind(kind)
    , m_origin(coordinate(start))
    , m_extent(coordinate(stop) - m_origin)
{
}

double OvFrequencyScale::position(const OvFrequency &frequency, double width) const
{
    if (m_kind == TimeDomain)
        return width * 0.5;
    if (frequency <= m_start || m_stop <= m_start)
        return 0.0;
    if (frequency >= m_stop)
        return width;
    // A logarithmic range that ends at or below 1 Hz has no extent.
    return m_extent > 0.0 ? width / m_extent * (coordinate(frequency) - m_origin) : 0.0;
}

OvFrequency OvFrequencyScale::frequencyAt(double position, double width) const
{
    if (position <= 0.0)
        return m_start;
    if (position >= width)
        return m_stop;
    // From 100 Hz to 10 kHz the origin and the extent are both 2, so half the width gives 10^3 Hz,
    // that is 1 kHz.
    if (m_kind == Logarithmic)
        return OvFrequency(std::pow(10.0, m_origin + position / width * m_extent), OvFrequency::Hz);
    return m_start + (m_stop - m_start) * (position / width);
}

double OvFrequencyScale::coordinate(const OvFrequency &frequency) const
{
    const double hertz = frequency.floatValue();
    return m_kind == Logarithmic ? std::log10(std::max(hertz, 1.0)) : hertz;
}
