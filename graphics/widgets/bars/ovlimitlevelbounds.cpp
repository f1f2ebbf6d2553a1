#include "graphics/widgets/bars/ovlimitlevelbounds_p.h"

#include "core/sweep/limits/ovlimit.h"

#include <cmath>
#include <limits>

namespace {

/// A bound is found for a little less than the share asked for, and must prove to stay below half as
/// little less, which leaves room for the rounding of any conversion.
constexpr double Headroom = 1e-6;
/// A bound found for a share this much lower still serves.
constexpr double StaleShare = 0.99;

constexpr double NoBound = -std::numeric_limits<double>::infinity();

/// The level of \a point at which it would reach \a share of \a limit, or NoBound.
double levelAtShare(const OvMeasurementValue &point, const OvLimit &limit, double share)
{
    const int unit = limit.measureUnit();
    const emu_entry *entry = emu_find(unit);
    if (!entry)
        return NoBound;
    // The ratio compares levels in the linear counterpart of the limit's unit.
    const int linearUnit = entry->base != EMU_INVALID ? entry->base : unit;
    const double linearLevel = share * emconv_normalize(limit.value(point.frequency), unit);
    double level = std::numeric_limits<double>::quiet_NaN();
    if (emconv(linearLevel, linearUnit, &level, point.unitId, EMCONV_IMPEDANCE, point.extra,
               static_cast<unsigned long>(point.frequency.intValue()))
        != EMCONV_OK)
        return NoBound;
    return std::isnan(level) ? NoBound : level;
}

} // namespace

double OvLimitLevelBounds::ratio(const OvMeasurementValue &point, const OvLimit &limit)
{
    const int unit = limit.measureUnit();
    return emconv_normalize(point.convertTo(unit).value, unit) / emconv_normalize(limit.value(point.frequency), unit);
}

void OvLimitLevelBounds::update(int position, const OvMeasurementValue &point, const OvLimit &limit, double share)
{
    if (m_limit != &limit) {
        m_limit = &limit;
        m_bounds.clear();
    }
    if (position >= int(m_bounds.size()))
        m_bounds.resize(size_t(position) + 1, Bound{{}, 0.0, -1, NoBound, 0.0});
    Bound &bound = m_bounds[size_t(position)];
    if (fits(bound, point) && bound.share <= share && bound.share >= share * StaleShare)
        return;

    bound = {point.frequency, point.extra, point.unitId, NoBound, share};
    // Only a level in decibels converts to a number whatever it is; a probe's reading takes another path
    // to the limit's unit; and a share of 0 or less has no bound at all.
    const emu_entry *unit = emu_find(point.unitId);
    if (!unit || emu_is_linear(unit) || point.isProbeReading() || !(share > 0.0) || !std::isfinite(share))
        return;
    const double level = levelAtShare(point, limit, share * (1.0 - Headroom));
    OvMeasurementValue atBound = point;
    atBound.value = level;
    if (level != NoBound && ratio(atBound, limit) <= share * (1.0 - Headroom / 2.0))
        bound.level = level;
}
