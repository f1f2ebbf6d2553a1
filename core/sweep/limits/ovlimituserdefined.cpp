/*
 * Computes the level of a limit whose curve was loaded piece by piece through addSection() and
 * addLevel(). value() first moves the frequency into the range, then tries the sections in the
 * order they were added, and turns to the level points only if no section covers it. Both routes
 * share getInterpolatedValue() for the stretch between two frequencies.
 */
#include "core/sweep/limits/ovlimituserdefined.h"

#include <algorithm>
#include <cmath>

OvLimitUserdefined::OvLimitUserdefined(const QString &name, const QString &description, const OvFrequency &begin,
                                       const OvFrequency &end, int measureUnit, QString color)
    : m_name(name)
    , m_description(description)
    , m_begin(begin)
    , m_end(end)
    , m_measureUnit(measureUnit)
    , m_color(std::move(color))
{
}

void OvLimitUserdefined::addSection(const OvFrequency &beginFrequency, const OvFrequency &endFrequency,
                                    double beginValue, double endValue, InterpolationMode interpolation)
{
    m_sections.append({beginFrequency, endFrequency, beginValue, endValue, interpolation});
}

void OvLimitUserdefined::addLevel(const OvFrequency &frequency, double level, InterpolationMode interpolation)
{
    m_levels.insert(frequency, {level, interpolation});
}

double OvLimitUserdefined::value(const OvFrequency &frequency) const
{
    // Not std::clamp: a file may give a range that ends before it begins.
    const OvFrequency inRange = frequency < m_begin ? m_begin : std::min(frequency, m_end);

    for (const Section &section : m_sections) {
        // Both ends belong to a section, so where two sections meet the one added earlier decides.
        // A section that ends before it begins never matches.
        if (section.beginFrequency <= inRange && inRange <= section.endFrequency) {
            return getInterpolatedValue(section.interpolation, inRange, section.beginFrequency, section.endFrequency,
                                        section.beginValue, section.endValue);
        }
    }
    return valueFromLevels(inRange);
}

// Finds the first point at or above the frequency; the mode of that upper point governs the
// stretch below it. With 10 at 100 Hz and a linear 20 at 200 Hz, 150 Hz gives 15, 50 Hz gives 10
// and 201 Hz gives 0.
double OvLimitUserdefined::valueFromLevels(const OvFrequency &frequency) const
{
    const auto upper = m_levels.lowerBound(frequency);
    if (upper == m_levels.end())
        return 0.0;

    const InterpolationMode mode = upper->interpolation;
    // The first point has no lower neighbour to interpolate from. Other modes must return here
    // too, as getInterpolatedValue() would give the smaller of the two levels or a linear result.
    if (upper == m_levels.begin() || (mode != LinearInterpolation && mode != LogarithmicInterpolation))
        return upper->value;

    const auto lower = std::prev(upper);
    return getInterpolatedValue(mode, frequency, lower.key(), upper.key(), lower->value, upper->value);
}

double OvLimitUserdefined::getInterpolatedValue(InterpolationMode mode, const OvFrequency &frequency,
                                                const OvFrequency &lower, const OvFrequency &upper, double lowerLevel,
                                                double upperLevel) const
{
    // Equal ends would make the division below 0 / 0.
    if (mode == NoInterpolation || lower == upper)
        return std::min(lowerLevel, upperLevel);

    double position = (frequency - lower).absFloatValue() / (upper - lower).absFloatValue();
    // From 10 Hz to 1000 Hz, 100 Hz lies halfway on the logarithmic scale but only 90 / 990, about
    // 0.09, along the linear one.
    if (mode == LogarithmicInterpolation) {
        const double origin = std::log10(lower.absFloatValue());
        const double logarithmic =
            (std::log10(frequency.absFloatValue()) - origin) / (std::log10(upper.absFloatValue()) - origin);
        if (std::isfinite(logarithmic)) // it is not on a stretch from 0 Hz
            position = logarithmic;
    }
    return lowerLevel + position * (upperLevel - lowerLevel);
}

QList<OvFrequency> OvLimitUserdefined::checkPointFrequencies() const
{
    // Nothing is clipped to the range, so points and section ends outside it are listed too.
    QList<OvFrequency> frequencies{m_begin};
    frequencies << m_levels.keys();
    for (const Section &section : m_sections)
        frequencies << section.beginFrequency << section.endFrequency;
    return frequencies << m_end;
}

QString OvLimitUserdefined::name() const
{
    return m_name;
}

QString OvLimitUserdefined::description() const
{
    return m_description;
}

OvFrequency OvLimitUserdefined::begin() const
{
    return m_begin;
}

OvFrequency OvLimitUserdefined::end() const
{
    return m_end;
}

QString OvLimitUserdefined::color() const
{
    return m_color;
}

int OvLimitUserdefined::measureUnit() const
{
    return m_measureUnit;
}

bool OvLimitUserdefined::isInternal() const
{
    return false;
}
