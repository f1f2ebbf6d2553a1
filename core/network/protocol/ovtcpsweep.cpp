/*
 * Turns text lines of the sweep protocol into values. A single line yields its header fields and a
 * raw piece of the body; merge() joins the pieces of one sweep and cuts the joined text into
 * times, levels and frequencies. GPS lines take a separate path, in which shortened keys are
 * matched against tables of member pointers.
 */
#include "core/network/protocol/ovtcpsweep.h"

#include "core/network/protocol/ovtcpfields_p.h"
#include "core/values/ovgeodata.h"

using namespace OvTcp;

namespace {

// The order of the sections in a joined body. SectionCount stands last and so gives their number,
// 4.
enum BodySection { StartTime, StopTime, Levels, Frequencies, SectionCount };

/// GPSDATA keys count by their first letters.
constexpr int GpsKeyLength = 3;

constexpr struct
{
    const char *key;
    float OvGeoData::*value;
} GpsScalars[] = {
    {"lat", &OvGeoData::latitude}, {"lon", &OvGeoData::longitude}, {"cou", &OvGeoData::course},
    {"spe", &OvGeoData::speed},    {"ele", &OvGeoData::elevation}, {"pre", &OvGeoData::barometer},
};

constexpr struct
{
    const char *key;
    float OvGeoData::*x;
    float OvGeoData::*y;
    float OvGeoData::*z;
} GpsVectors[] = {
    {"com", &OvGeoData::compassX, &OvGeoData::compassY, &OvGeoData::compassZ},
    {"gyr", &OvGeoData::gyroX, &OvGeoData::gyroY, &OvGeoData::gyroZ},
    {"til", &OvGeoData::tiltX, &OvGeoData::tiltY, &OvGeoData::tiltZ},
};

void setGpsField(OvGeoData &record, const QString &key, const QString &value)
{
    // The line was split at FieldSeparator, so a time carries Substitute in its place and gets the
    // separator back before it is read as an ISO date.
    if (key == QLatin1String("tim"))
        record.time = QDateTime::fromString(QString(value).replace(Substitute, FieldSeparator), Qt::ISODate);
    else if (key == QLatin1String("sat"))
        record.satellites = quint8(value.toInt());

    for (const auto &scalar : GpsScalars) {
        if (key == QLatin1String(scalar.key))
            record.*scalar.value = value.toFloat();
    }
    for (const auto &vector : GpsVectors) {
        if (key != QLatin1String(vector.key))
            continue;
        const QStringList axes = value.split(ItemSeparator);
        // Fewer than three axes leave the vector as it was; items after the third are ignored.
        if (axes.size() >= 3) {
            record.*vector.x = axes[0].toFloat();
            record.*vector.y = axes[1].toFloat();
            record.*vector.z = axes[2].toFloat();
        }
    }
}

} // namespace

OvTcpSweep::OvTcpSweep(QString line)
{
    // takeFirst() needs a list that is not empty, so parseHeader() has to leave three fields, in
    // this order.
    QStringList fields = parseHeader(line);
    m_currentPartNumber = fields.takeFirst().toInt();
    m_maxParts = fields.takeFirst().toInt();
    m_values = fields.takeFirst();
}

OvTcpSweep OvTcpSweep::parseString(QString line)
{
    return OvTcpSweep(line);
}

OvTcpSweep OvTcpSweep::merge(QList<OvTcpSweep> parts)
{
    if (parts.isEmpty())
        return {};

    OvTcpSweep sweep = parts.constFirst();
    QString body;
    for (const OvTcpSweep &part : std::as_const(parts)) {
        if (part != sweep)
            return {};
        body += part.m_values;
    }

    // The split waits until the pieces are joined, so a part may end in the middle of a section.
    // value() gives an empty string for a missing one: a body of three sections fills the times
    // and levels, leaves the frequencies empty and is not complete, as 3 < 4.
    const QStringList sections = body.split(SectionSeparator);
    sweep.m_complete = sections.size() >= SectionCount;
    sweep.m_currentPartNumber = sweep.m_maxParts;
    sweep.m_startTime = sections.value(StartTime);
    sweep.m_stopTime = sections.value(StopTime);
    sweep.m_values = sections.value(Levels);
    sweep.m_frequencies = sections.value(Frequencies);
    return sweep;
}

OvGeoData OvTcpSweep::parseGpsString(QString line)
{
    OvGeoData record;
    const QStringList fields = line.split(FieldSeparator);
    for (const QString &field : fields) {
        const QStringList sections = field.split(SectionSeparator);
        // A field without a separator is skipped. A key such as "Latitude" is cut to "lat" before
        // the lookup.
        if (sections.size() > 1)
            setGpsField(record, sections.first().left(GpsKeyLength).toLower(), sections.last());
    }
    return record;
}

bool OvTcpSweep::operator==(const OvTcpSweep &other) const
{
    return m_packageType == other.m_packageType && m_deviceId == other.m_deviceId && m_maxParts == other.m_maxParts;
}
