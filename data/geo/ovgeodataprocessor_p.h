#pragma once

#include "data/geo/ovgeodataprocessor.h"
#include "data/geo/ovwaypointmap_p.h"

#include <QDomDocument>
#include <QTimer>

class OvGeoDataProcessorPrivate
{
public:
    /// Stores \a record, whose position is in decimal degrees.
    void addWaypoint(OvGeoData record);
    void widenExtremes(const OvGeoDataProcessor::KmlRelevantData &record);

    QDomDocument gpxDocument;
    OvWaypointMap waypoints;
    QList<OvSweep> sweeps;
    QList<OvGeoDataProcessor::KmlRelevantData> kmlData;
    /// Runs for as long as an NMEA load does.
    QTimer streamTimer;
    // Of all kmlData, in the unit of its latest entries; empty before the first.
    OvMeasurementValue minimumValue;
    OvMeasurementValue maximumValue;
    bool zdrRunning = false;
    QString nmeaError; ///< why the last NMEA load failed
};

/// The HTML table that describes a placemark.
namespace OvPlacemarkTable {

inline QString row(const QString &heading, const QString &value)
{
    return QStringLiteral("<tr><td>%1:</td><td>%2</td></tr>\n").arg(heading, value);
}

/// Opens the table with the time and position of \a record; \a format is that of QString::number().
inline QString begin(const OvGeoData &record, char format)
{
    return QStringLiteral("<table>\n") + row(QStringLiteral("Date"), record.time.date().toString(Qt::ISODate))
           + row(QStringLiteral("Time"), record.time.time().toString(Qt::ISODate))
           + row(QStringLiteral("Latitude"), QString::number(record.latitude, format))
           + row(QStringLiteral("Longitude"), QString::number(record.longitude, format));
}

inline QString end()
{
    return QStringLiteral("</table>");
}

} // namespace OvPlacemarkTable
