#pragma once

#include "core/sweep/limits/ovlimit.h"
#include "core/values/ovmeasurementvalue.h"
#include "graphics/ovgraphics_export.h"

#include <QPointer>

#include <vector>

/// For each position of a sweep, a level below which the point there stays under a share of a limit.
///
/// A level in decibels converted to another unit rises with the level, so at one frequency, unit and gain
/// every point below such a level stays under the share that the level was found for, and needs no
/// conversion to tell. The level is found by converting back, and proved by converting it forward.
class OVGRAPHICS_EXPORT OvLimitLevelBounds
{
public:
    /// The level of \a point over the value of \a limit at its frequency, both linear in the limit's unit.
    static double ratio(const OvMeasurementValue &point, const OvLimit &limit);

    /// Whether ratio() of \a point at \a position is certainly a number below \a share.
    bool staysBelow(int position, const OvMeasurementValue &point, const OvLimit &limit, double share) const
    {
        // Here, since it is asked for every point of every sweep.
        if (position >= int(m_bounds.size()) || m_limit != &limit)
            return false;
        const Bound &bound = m_bounds[size_t(position)];
        return point.value < bound.level && bound.share <= share && fits(bound, point);
    }
    /// Looks for the bound at \a position for \a share anew, unless the one there serves nearly as well.
    void update(int position, const OvMeasurementValue &point, const OvLimit &limit, double share);

private:
    struct Bound
    {
        OvFrequency frequency;
        double extra = 0.0;
        int unitId = -1;
        /// Points below stay under the share; minus infinity if none was found.
        double level = 0.0;
        /// That the bound was looked for.
        double share = 0.0;
    };

    bool fits(const Bound &bound, const OvMeasurementValue &point) const
    {
        return bound.unitId == point.unitId && bound.frequency == point.frequency && bound.extra == point.extra;
    }

    QPointer<const OvLimit> m_limit;
    std::vector<Bound> m_bounds;
};
