/*
 * Keeps the points of a sweep in the list it inherits from and its attributes in a shared
 * OvSweepPrivate, and provides lookup, extremes and arithmetic on them. Changing either part first
 * detaches it from any copies that share it. The binary arithmetic operators copy the sweep and
 * apply the compound form, so the copy keeps the attributes. Adding points never sorts them; call
 * sort() before valueForFrequency() if they may be out of order.
 */
#include "core/sweep/ovsweep.h"

#include "core/device/tables/ovdevicevariables.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

// The reference count in QSharedData lets m_data copy this record on the first write to a shared
// one.
class OvSweepPrivate : public QSharedData
{
public:
    OvSweepPrivate(int groupId, double floorLevel)
        : groupId(groupId)
        , floorLevel(floorLevel)
    {
    }

    int groupId;
    QDateTime startTime;
    QDateTime stopTime;
    double floorLevel;
    QString userData;
    // Unset when no position is known; setGeoData() clears it when given an empty record.
    std::optional<OvGeoData> geoData;
};

namespace {

/// Only the sensors for static fields measure at 0 Hz.
bool isReading(const OvMeasurementValue &point)
{
    // This is a range check, so every sensor index from StaticXY to StaticZX counts, and
    // reordering those enumerators would change the result.
    return point.frequency > OvFrequency()
           || (point.sensorIndex >= OvSensor::StaticXY && point.sensorIndex <= OvSensor::StaticZX);
}

// The threshold starts as the limit to beat and then follows the best level so far. The comparison
// is strict, so of -80, -50 and -50 the second point wins.
template<typename Better>
OvMeasurementValue findExtreme(const OvSweep &sweep, double threshold, Better better)
{
    OvMeasurementValue extreme;
    for (const OvMeasurementValue &point : sweep) {
        if (better(point.value, threshold) && isReading(point)) {
            extreme = point;
            threshold = point.value;
        }
    }
    return extreme;
}

} // namespace

OvSweep::OvSweep()
    : m_data(new OvSweepPrivate(NoGroup, DefaultFloorLevel))
{
}

OvSweep::OvSweep(const QList<OvMeasurementValue> &values)
    : QList<OvMeasurementValue>(values)
    , m_data(new OvSweepPrivate(NoGroup, DefaultFloorLevel))
{
}

// The floor level equals the level of the filled points, so maximum() finds none of them until a
// level is raised.
OvSweep::OvSweep(int groupId, float value, int count, const OvFrequency &step, const OvFrequency &start)
    : m_data(new OvSweepPrivate(groupId, value))
{
    fill(value, count, step, start);
}

// These are defined here because the shared pointer needs the complete OvSweepPrivate to copy or
// delete it.
OvSweep::OvSweep(const OvSweep &other) = default;
OvSweep &OvSweep::operator=(const OvSweep &other) = default;
OvSweep::~OvSweep() = default;

int OvSweep::groupId() const
{
    return m_data->groupId;
}

void OvSweep::setGroupId(int groupId)
{
    m_data->groupId = groupId;
}

QDateTime OvSweep::startTime() const
{
    return m_data->startTime;
}

void OvSweep::setStartTime(const QDateTime &time)
{
    m_data->startTime = time;
}

QDateTime OvSweep::stopTime() const
{
    return m_data->stopTime;
}

void OvSweep::setStopTime(const QDateTime &time)
{
    m_data->stopTime = time;
}

double OvSweep::floorLevel() const
{
    return m_data->floorLevel;
}

QString OvSweep::userData() const
{
    return m_data->userData;
}

void OvSweep::setUserData(const QString &text)
{
    m_data->userData = text;
}

OvGeoData OvSweep::geoData() const
{
    return m_data->geoData.value_or(OvGeoData());
}

void OvSweep::setGeoData(const OvGeoData &geoData)
{
    if (geoData.isEmpty())
        m_data->geoData.reset();
    else
        m_data->geoData = geoData;
}

double OvSweep::valueForFrequency(const OvFrequency &frequency) const
{
    if (isEmpty() || frequency < first().frequency || frequency > last().frequency)
        return 0.0;

    // The range check above guarantees that a point at or above the frequency exists. If it is not
    // an exact hit, it has a predecessor of strictly lower frequency, so the division below cannot
    // be by zero. With -60 at 100 Hz and -40 at 200 Hz, 150 Hz gives -50.
    const auto upper = std::partition_point(
        begin(), end(), [&](const OvMeasurementValue &point) { return point.frequency < frequency; });
    if (upper->frequency == frequency)
        return upper->value;

    const auto lower = upper - 1;
    const auto position = float((frequency - lower->frequency) / (upper->frequency - lower->frequency));
    return lower->value + position * (upper->value - lower->value);
}

OvMeasurementValue OvSweep::maximum() const
{
    return findExtreme(*this, floorLevel(), std::greater<>());
}

OvMeasurementValue OvSweep::minimum() const
{
    // The floor level is negative by default, so its magnitude serves as the upper bound: -200
    // starts the search at +200.
    return findExtreme(*this, std::abs(floorLevel()), std::less<>());
}

OvSweep OvSweep::operator*(double factor) const
{
    return OvSweep(*this) *= factor;
}

OvSweep OvSweep::operator/(double divisor) const
{
    return OvSweep(*this) /= divisor;
}

OvSweep OvSweep::operator+(double offset) const
{
    return OvSweep(*this) += offset;
}

OvSweep OvSweep::operator-(double offset) const
{
    return OvSweep(*this) -= offset;
}

OvSweep &OvSweep::operator*=(double factor)
{
    for (OvMeasurementValue &point : *this)
        point *= factor;
    return *this;
}

OvSweep &OvSweep::operator/=(double divisor)
{
    for (OvMeasurementValue &point : *this)
        point /= divisor;
    return *this;
}

OvSweep &OvSweep::operator+=(double offset)
{
    for (OvMeasurementValue &point : *this)
        point += offset;
    return *this;
}

OvSweep &OvSweep::operator-=(double offset)
{
    for (OvMeasurementValue &point : *this)
        point -= offset;
    return *this;
}

OvSweep &OvSweep::operator+=(const OvSweep &other)
{
    // Points are paired by index without comparing frequencies. Adding five points to three sums
    // the first three and appends the last two.
    const int common = std::min(size(), other.size());
    for (int i = 0; i < common; ++i)
        (*this)[i] += other.at(i);

    if (other.size() > common) {
        setGroupId(other.groupId());
        append(other.mid(common));
    }
    return *this;
}

OvSweep OvSweep::operator+(const OvSweep &other) const
{
    return OvSweep(*this) += other;
}

void OvSweep::sort()
{
    std::stable_sort(begin(), end(), frequencyLessThan);
}

void OvSweep::fill(float value, int count, const OvFrequency &step, const OvFrequency &start)
{
    if (count <= 0)
        return;

    // The time is taken once, so all points of one call carry the same stamp.
    const auto now = quint32(QDateTime::currentSecsSinceEpoch());
    reserve(size() + count);
    for (int i = 0; i < count; ++i)
        append(OvMeasurementValue(value, EMU_DBM, start + step * i, now));
}
