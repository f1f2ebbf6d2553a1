#pragma once

#include "core/ovcore_export.h"

#include <QDateTime>

#include <limits>
#include <optional>

/// Turns local times into milliseconds since the epoch, to the value that QDateTime::toMSecsSinceEpoch() gives, for
/// a stream of times that mostly stay within an hour of each other.
///
/// Qt asks the C library for every local time it converts, and without TZ the C library looks at the zone's file each
/// time. The clock asks about an hour once and applies its offset to the times in it; around a change of offset, and
/// for any other kind of time, it leaves the conversion to Qt. A clock is for one thread.
class OVCORE_EXPORT OvLocalClock
{
public:
    qint64 toMSecsSinceEpoch(const QDateTime &time);
    qint64 toSecsSinceEpoch(const QDateTime &time) { return toMSecsSinceEpoch(time) / 1000; }

private:
    /// The offset in seconds that holds for every local time of \a hour, counted from the epoch as if it were UTC;
    /// empty for an hour near a change.
    static std::optional<int> steadyOffset(qint64 hour);

    qint64 m_hour = std::numeric_limits<qint64>::min();
    std::optional<int> m_offset;
};
