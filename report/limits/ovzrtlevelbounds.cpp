#include "report/limits/ovzrtlevelbounds_p.h"

#include "core/sweep/limits/ovlimit.h"

#include <cmath>
#include <limits>

namespace {

/// A bound is found for a little less than the percent asked for, and must prove to stay below half as
/// little less, which leaves room for the rounding of any conversion.
constexpr double Headroom = 1e-6;
/// A bound found for a percent this much lower still serves.
constexpr double StaleShare = 0.99;

constexpr double NoBound = -std::numeric_limits<double>::infinity();

/// The level of \a point at which it would reach \a percent of \a limit, or NoBound.
double levelAtPercent(const OvMeasurementValue &point, const OvLimit &limit, double percent)
{
    const int unit = limit.measureUnit();
    const emu_entry *entry = emu_find(unit);
    if (!entry)
        return NoBound;
    // The percent compares levels in the linear counterpart of the limit's unit.
    const int linearUnit = entry->base != EMU_INVALID ? entry->base : unit;
    const double linearLevel = percent / OvZrt::PercentAtLimit * emconv_normalize(limit.value(point.frequency), unit);
    double level = std::numeric_limits<double>::quiet_NaN();
    if (emconv(linearLevel, linearUnit, &level, point.unitId, EMCONV_IMPEDANCE, point.extra,
               static_cast<unsigned long>(point.frequency.intValue()))
        != EMCONV_OK)
        return NoBound;
    return std::isnan(level) ? NoBound : level;
}

} // namespace

double OvZrt::percentOfLimit(const OvMeasurementValue &point, const OvLimit &limit)
{
    if (point.frequency < limit.begin() || point.frequency > limit.end())
        return 0.0;
    const int unit = limit.measureUnit();
    return PercentAtLimit * emconv_normalize(point.convertTo(unit).value, unit)
           / emconv_normalize(limit.value(point.frequency), unit);
}

bool OvZrtLevelBounds::staysBelow(int position, const OvMeasurementValue &point, const OvLimit &limit,
                                  double percent) const
{
    if (m_limit != &limit || position >= int(m_bounds.size()))
        return false;
    const Bound &bound = m_bounds[size_t(position)];
    return point.value < bound.level && bound.percent <= percent && fits(bound, point);
}

void OvZrtLevelBounds::update(int position, const OvMeasurementValue &point, const OvLimit &limit, double percent)
{
    if (m_limit != &limit) {
        m_limit = &limit;
        m_bounds.clear();
    }
    if (position >= int(m_bounds.size()))
        m_bounds.resize(size_t(position) + 1, Bound{{}, 0.0, -1, NoBound, 0.0});
    Bound &bound = m_bounds[size_t(position)];
    if (fits(bound, point) && bound.percent <= percent && bound.percent >= percent * StaleShare)
        return;

    bound = {point.frequency, point.extra, point.unitId, NoBound, percent};
    // A probe's reading takes another path to the limit's unit, and a percent of 0 or less none at all.
    if (point.isProbeReading() || !(percent > 0.0) || !std::isfinite(percent))
        return;
    const double level = levelAtPercent(point, limit, percent * (1.0 - Headroom));
    OvMeasurementValue atBound = point;
    atBound.value = level;
    if (level != NoBound && OvZrt::percentOfLimit(atBound, limit) <= percent * (1.0 - Headroom / 2.0))
        bound.level = level;
}
