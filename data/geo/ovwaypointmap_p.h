#pragma once

#include "core/values/ovgeodata.h"

#include <QList>

#include <map>
#include <vector>

/// Geo records in the order of their times. Records without a time come first, and among those of
/// equal time the one inserted last does. A record keeps its address for the life of the map.
class OvWaypointMap
{
public:
    void insert(const OvGeoData &record);
    bool isEmpty() const { return m_records.empty(); }
    QList<OvGeoData *> values();

    /// A record from \a toleranceMs before \a start to \a toleranceMs after \a stop, or null.
    OvGeoData *find(const QDateTime &start, const QDateTime &stop, int toleranceMs);

private:
    const std::vector<qint64> &distinctTimes();

    std::multimap<qint64, OvGeoData> m_records; ///< by milliseconds since the epoch
    std::vector<qint64> m_distinctTimes;        ///< emptied by insert()
};
