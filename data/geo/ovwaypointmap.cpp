/*
 * Keeps geo records sorted by time and finds one that fits a sweep. insert() empties the list of
 * distinct times, and the next find() has it rebuilt. A coarse halving search and two walks over
 * that list pick a preferred time; if the window does not accept it, the first record from the
 * earliest accepted time on is tried.
 */
#include "data/geo/ovwaypointmap_p.h"

#include <limits>

namespace {

constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

/// When a sweep was taken, and the times that are still accepted for its waypoint.
struct Window
{
    qint64 start;
    qint64 stop;
    qint64 earliest;
    qint64 latest;

    bool accepts(qint64 time) const { return earliest <= time && time <= latest; }
};

/// An index near the window, reached in halving steps.
std::size_t approach(const std::vector<qint64> &times, const Window &window)
{
    // With the times 10, 20, 30, 40, 50 and a stop of 45, i goes from 2 to 3 while the step
    // shrinks from 2 to 0. The result is only a start for the walks in preferredTime().
    std::size_t i = times.size() / 2;
    for (std::size_t step = i; step > 0 && i + 1 < times.size();) {
        // The window lies in the gap between two neighbours, so no time can be accepted and
        // further steps are pointless.
        if (times[i] < window.earliest && times[i + 1] > window.latest)
            break;
        step /= 2;
        i = window.stop > times[i] ? i + step : i - step;
    }
    return i;
}

/// The time to try first: as a rule the first during the sweep or, without one, one next to it.
qint64 preferredTime(const std::vector<qint64> &times, const Window &window)
{
    std::size_t i = approach(times, window);
    while (i > 0 && times[i - 1] >= window.start)
        --i;
    while (i + 2 < times.size() && times[i] < window.start && times[i + 1] < window.stop)
        ++i;
    return times[i];
}

} // namespace

void OvWaypointMap::insert(const OvGeoData &record)
{
    const qint64 time = record.time.isValid() ? record.time.toMSecsSinceEpoch() : NoTime;
    m_records.emplace_hint(m_records.lower_bound(time), time, record);
    m_distinctTimes.clear();
}

QList<OvGeoData *> OvWaypointMap::values()
{
    QList<OvGeoData *> records;
    records.reserve(int(m_records.size()));
    for (auto &entry : m_records)
        records.append(&entry.second);
    return records;
}

OvGeoData *OvWaypointMap::find(const QDateTime &start, const QDateTime &stop, int toleranceMs)
{
    // preferredTime() reads an element unconditionally, so the list of times must not be empty.
    if (isEmpty() || !start.isValid() || !stop.isValid())
        return nullptr;

    const qint64 startMs = start.toMSecsSinceEpoch();
    const qint64 stopMs = stop.toMSecsSinceEpoch();
    const Window window = {startMs, stopMs, startMs - toleranceMs, stopMs + toleranceMs};
    const qint64 preferred = preferredTime(distinctTimes(), window);
    const auto found = m_records.lower_bound(window.accepts(preferred) ? preferred : window.earliest);
    return found != m_records.end() && window.accepts(found->first) ? &found->second : nullptr;
}

const std::vector<qint64> &OvWaypointMap::distinctTimes()
{
    if (m_distinctTimes.empty()) {
        for (const auto &entry : m_records) {
            if (m_distinctTimes.empty() || m_distinctTimes.back() != entry.first)
                m_distinctTimes.push_back(entry.first);
        }
    }
    return m_distinctTimes;
}
