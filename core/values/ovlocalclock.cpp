#include "core/values/ovlocalclock.h"

namespace {

constexpr qint64 MsecsPerHour = 60 * 60 * 1000;
constexpr qint64 MsecsPerDay = 24 * MsecsPerHour;
constexpr qint64 EpochJulianDay = 2440588; // 1970-01-01
// Offsets lie within 26 hours of each other, and so a change of offset makes local times missing or repeated for at
// most that long.
constexpr qint64 SteadyReach = 27; // hours

// Qt has rules of its own for local times outside the years that a 32-bit time_t holds; these, and the days from
// which a look at the offset would reach them, are left to it.
const QDate FirstPlainDay(1970, 1, 3);
const QDate LastPlainDay(2037, 12, 29);

qint64 floorDivision(qint64 value, qint64 divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

/// The local time at the moment \a epochMsecs, in milliseconds counted from the epoch as if it were UTC.
qint64 localMsecsAt(qint64 epochMsecs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(epochMsecs, Qt::UTC).toLocalTime();
    return (local.date().toJulianDay() - EpochJulianDay) * MsecsPerDay + local.time().msecsSinceStartOfDay();
}

} // namespace

qint64 OvLocalClock::toMSecsSinceEpoch(const QDateTime &time)
{
    const QDate date = time.date();
    if (time.timeSpec() != Qt::LocalTime || !time.isValid() || date < FirstPlainDay || date > LastPlainDay)
        return time.toMSecsSinceEpoch();

    const qint64 local = (date.toJulianDay() - EpochJulianDay) * MsecsPerDay + time.time().msecsSinceStartOfDay();
    if (const qint64 hour = floorDivision(local, MsecsPerHour); hour != m_hour) {
        m_hour = hour;
        m_offset = steadyOffset(hour);
        // The system resolves a repeated local time by the offset that it gave last. Asked last about this time, it
        // goes on as it would have without the clock.
        return time.toMSecsSinceEpoch();
    }
    return m_offset ? local - qint64(*m_offset) * 1000 : time.toMSecsSinceEpoch();
}

std::optional<int> OvLocalClock::steadyOffset(qint64 hour)
{
    // The hour is steady where one offset holds at every hour from SteadyReach hours before it to as long after it.
    // The system is asked about moments, which unlike local times each have one offset.
    // The offset is first asked for at the moment whose UTC reads as the hour's top, less than a day away from it.
    const qint64 top = hour * MsecsPerHour;
    const qint64 offsetMsecs = localMsecsAt(top) - top;
    const qint64 moment = top - offsetMsecs; // the hour's top, if that offset holds
    for (qint64 step = -SteadyReach; step <= SteadyReach + 1; ++step) {
        const qint64 at = moment + step * MsecsPerHour;
        if (localMsecsAt(at) - at != offsetMsecs)
            return std::nullopt;
    }
    return int(offsetMsecs / 1000);
}
