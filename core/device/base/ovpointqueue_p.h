#pragma once

#include "core/values/ovmeasurementvalue.h"

#include <algorithm>
#include <deque>

/// The measured points of a device that nobody has read yet, oldest first.
class OvPointQueue
{
public:
    qint64 size() const { return qint64(m_points.size()); }
    const OvMeasurementValue &oldest() const { return m_points.front(); }
    void append(const OvMeasurementValue &point) { m_points.push_back(point); }
    void clear() { m_points.clear(); }

    /// Moves up to \a max points into \a values and returns their number.
    int take(OvMeasurementValue *values, int max)
    {
        const int count = int(qBound<qint64>(0, max, size()));
        std::copy_n(m_points.begin(), count, values);
        m_points.erase(m_points.begin(), m_points.begin() + count);
        return count;
    }

private:
    std::deque<OvMeasurementValue> m_points;
};
