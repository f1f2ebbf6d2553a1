// Reads waypoints from GPX documents.

#include "core/values/ovxml.h"
#include "data/geo/ovgeodataprocessor_p.h"

#include <cmath>
#include <limits>

namespace {

// Text that names no zone is read as UTC, and text with an offset is converted: 10:00:00+02:00
// becomes 08:00 UTC. Unreadable text gives an invalid time, which callers test with isValid().
QDateTime parseTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    // Only the label changes here, not the clock reading: 10:00 without a zone stays 10:00.
    // Without this step, toUTC() would shift it by the offset of the local machine.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toUTC();
}

float parseNumber(const QString &text)
{
    const float number = text.toFloat();
    // Text such as "nan" or "inf" parses as a number, so the finite test is needed besides the 0
    // that toFloat() returns on failure.
    return std::isfinite(number) ? number : 0.0f;
}

/// A coordinate that cannot be read is no position, rather than a place at 0 N 0 E, and so is one beyond
/// \a largestDegrees.
float parseCoordinate(const QString &text, double largestDegrees)
{
    bool ok = false;
    const float number = text.toFloat(&ok);
    return ok && std::abs(number) <= largestDegrees ? number : std::numeric_limits<float>::quiet_NaN();
}

OvGeoData readTrackPoint(const QDomElement &point)
{
    const auto text = [&point](const QString &tag) { return Ov::firstDescendant(point, tag).text(); };
    OvGeoData record;
    record.latitude = parseCoordinate(point.attribute(QStringLiteral("lat")), OvGeoData::LargestLatitude);
    record.longitude = parseCoordinate(point.attribute(QStringLiteral("lon")), OvGeoData::LargestLongitude);
    record.elevation = parseNumber(text(QStringLiteral("ele")));
    record.name = text(QStringLiteral("name"));
    record.description = text(QStringLiteral("desc"));
    record.time = parseTime(text(QStringLiteral("time")));
    return record;
}

bool isDataTrack(const QDomElement &track)
{
    return track.attribute(QStringLiteral("name")).startsWith(QLatin1String("_OVRENTA_DATA_TRACK"));
}

} // namespace

bool OvGeoDataProcessor::loadGpxDocument(QIODevice *device, QString *errorMessage, int *errorLine, int *errorColumn)
{
    // The parser keeps what it read before an error, and half a track must not pass for a whole one.
    if (!Ov::setXmlContent(d->gpxDocument, device, errorMessage, errorLine, errorColumn))
        d->gpxDocument.clear();
    return parseGpxTrackData();
}

QDomElement OvGeoDataProcessor::getMasterTrackElement() const
{
    QDomElement master;
    QDateTime masterStart;
    const QList<QDomElement> tracks = Ov::descendants(d->gpxDocument, QStringLiteral("trk"));
    for (const QDomElement &track : tracks) {
        if (isDataTrack(track))
            continue;
        const QDateTime start = parseTime(getDataOfElement(track, QStringLiteral("trkpt/time")));
        // While no valid start is known, the next track replaces the current one; afterwards only
        // a strictly later start does. Starts of none, 10:00, 09:00 and 10:00 select the second
        // track.
        if (!masterStart.isValid() || (start.isValid() && start > masterStart)) {
            master = track;
            masterStart = start;
        }
    }
    return master;
}

// Waypoints are added to those already held. A track without points still counts as success; only
// a missing track returns false.
bool OvGeoDataProcessor::parseGpxTrackData()
{
    const QDomElement track = getMasterTrackElement();
    if (track.isNull())
        return false;

    const QList<QDomElement> points = Ov::descendants(track, QStringLiteral("trkpt"));
    for (const QDomElement &point : points)
        d->addWaypoint(readTrackPoint(point));
    return true;
}

// Each tag is searched below the element found for the previous one, so "trkpt/time" reads the
// time of the first trkpt. An empty path gives the text of the element itself.
QString OvGeoDataProcessor::getDataOfElement(QDomElement element, QString path)
{
    const QStringList tags = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &tag : tags)
        element = Ov::firstDescendant(element, tag);
    return element.text();
}
