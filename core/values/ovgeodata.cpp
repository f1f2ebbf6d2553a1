/*
 * Interprets the raw numbers of a position and motion record: it converts coordinates and sensor
 * counts, estimates heading and altitude, and averages records. The conversions and estimates
 * return new values and leave the record alone. Source flags share one word of bits, which
 * hasPosition() consults to reject void fixes. Averaging takes two steps, a sum by += and then one
 * division by the number of records, both driven by the same table of fields.
 */
#include "core/values/ovgeodata.h"

#include <QtMath>

#include <cmath>

namespace {

constexpr float CompassCountsPerGauss = 1090.0f;
constexpr float GyroCountsPerDegree = 14.375f;
constexpr double MinutesPerDegree = 60.0;
/// NMEA puts the degrees in front of the two digits of the minutes.
constexpr double NmeaDegreeFactor = 100.0;

constexpr double BarometricExponent = 0.190222560395663;
constexpr double ZeroCelsius = 273.15;
constexpr double KelvinPerMetre = 0.0065;

// Summing and dividing both go through this table, so a float member missing here would keep the
// left record's value in an average.
constexpr float OvGeoData::*AveragedFields[] = {
    &OvGeoData::latitude,  &OvGeoData::longitude, &OvGeoData::speed, &OvGeoData::course, &OvGeoData::elevation,
    &OvGeoData::barometer, &OvGeoData::gyroX,     &OvGeoData::gyroY, &OvGeoData::gyroZ,  &OvGeoData::compassX,
    &OvGeoData::compassY,  &OvGeoData::compassZ,  &OvGeoData::tiltX, &OvGeoData::tiltY,  &OvGeoData::tiltZ,
};

quint32 flagBit(OvGeoData::FlagGroupPos group, OvGeoData::DataSource source)
{
    // The groups start 5 bits apart and the sources run from 0 to 4: FlagValid with SourceTilt is
    // bit 5 + 3 = 8. A sixth source would run into the next group.
    return 1u << (int(group) + int(source));
}

OvGeoData::Axes divided(const OvGeoData::Axes &axes, float divisor)
{
    return {axes.x / divisor, axes.y / divisor, axes.z / divisor};
}

// A vector of zeros is divided by 0 and comes out as NaN, which then carries through to the
// compensated heading.
OvGeoData::Axes normalized(const OvGeoData::Axes &axes)
{
    return divided(axes, std::sqrt(axes.x * axes.x + axes.y * axes.y + axes.z * axes.z));
}

/// The direction of the magnetic field in the horizontal plane, in radians.
double levelledHeading(const OvGeoData::Axes &gravity, const OvGeoData::Axes &field)
{
    // asin() takes only -1 to 1, so gravity has to be a unit vector.
    const float pitch = std::asin(-gravity.y);
    const float roll = std::asin(-gravity.x / std::cos(pitch));
    const double x = field.x * std::cos(pitch) + field.z * std::sin(pitch) * std::sin(roll)
                     + field.z * std::sin(pitch) * std::cos(roll);
    const double y = field.z * std::sin(roll) - field.y * std::cos(roll);
    // For a level sensor, with gravity (0, 0, 1), both angles are 0 and y is -field.y. The minus
    // sign here then gives the same angle as the uncompensated atan2(compassY, compassX).
    return -std::atan2(y, x);
}

} // namespace

bool OvGeoData::isEmpty() const
{
    return latitude == 0.0f && longitude == 0.0f && time.isNull() && tiltX == 0.0f && tiltY == 0.0f;
}

bool OvGeoData::hasPosition() const
{
    // Until it has a fix, and after losing one, a receiver sends void fixes, which leave the coordinates as
    // they were.
    const bool voidFix = testFlag(FlagReceived, SourceGps) && !testFlag(FlagValid, SourceGps);
    // Only a record marked as received from GPS needs the valid bit; coordinates from elsewhere
    // just have to be finite.
    return !voidFix && std::isfinite(latitude) && std::isfinite(longitude);
}

void OvGeoData::setFlag(FlagGroupPos group, DataSource source, bool set, bool clear)
{
    // With both arguments true the bit ends up cleared, with both false it keeps its state.
    if (set)
        flags |= flagBit(group, source);
    if (clear)
        flags &= ~flagBit(group, source);
}

bool OvGeoData::testFlag(FlagGroupPos group, DataSource source) const
{
    return flags & flagBit(group, source);
}

double OvGeoData::convertNmeaLatLonToDecimal(double nmea)
{
    // 4807.5 splits into 48 degrees and 7.5 minutes, giving 48.125. Truncating toward zero keeps
    // degrees and minutes at the same sign, so -4807.5 gives -48.125.
    const double degrees = std::trunc(nmea / NmeaDegreeFactor);
    return degrees + float(nmea - degrees * NmeaDegreeFactor) / MinutesPerDegree;
}

double OvGeoData::convertDecimalLatLonToNmea(double degrees)
{
    const double whole = std::trunc(degrees);
    return whole * NmeaDegreeFactor + (degrees - whole) * MinutesPerDegree;
}

OvGeoData::Axes OvGeoData::convertCompassToGauss() const
{
    return divided({compassX, compassY, compassZ}, CompassCountsPerGauss);
}

OvGeoData::Axes OvGeoData::convertGyroToDegree() const
{
    return divided({gyroX, gyroY, gyroZ}, GyroCountsPerDegree);
}

OvGeoData::Axes OvGeoData::convertTiltToDegree() const
{
    const double x = tiltX;
    const double y = tiltY;
    const double z = tiltZ;
    // Only the ratios of the axes count, so the tilt needs no scaling to unit length, and a record
    // of zeros gives 0 instead of NaN.
    const double pitch = -std::atan2(y, std::hypot(x, z));
    // The sign of z tells upright from upside down: x = -1, y = 0 gives a roll of 45 degrees with
    // z = 1 and 135 with z = -1.
    const double roll = std::atan2(-x, (z < 0.0 ? -1.0 : 1.0) * std::hypot(y, z));
    return {float(qRadiansToDegrees(pitch)), float(qRadiansToDegrees(roll)), 0.0f};
}

double OvGeoData::estimateHeading(bool tiltCompensated) const
{
    double radians =
        tiltCompensated ? levelledHeading(normalized({tiltX, tiltY, tiltZ}), normalized({compassX, compassY, compassZ}))
                        : std::atan2(double(compassY), double(compassX));
    // atan2() gives -180 to 180 degrees. Negative angles move up by a full turn, then the result
    // is turned by half a circle: compassX = 0, compassY = -1 goes from -90 to 270 to 90. An angle
    // of exactly 180 becomes 360, not 0. NaN fails both comparisons and passes through.
    if (radians < 0.0)
        radians += 2.0 * M_PI;

    constexpr double halfTurn = 180.0;
    const double degrees = radians * halfTurn / M_PI;
    return degrees > halfTurn ? degrees - halfTurn : degrees + halfTurn;
}

double OvGeoData::estimateAltitude(double referencePressure, double temperature) const
{
    // Only the ratio of the pressures counts, so both need the same unit. Equal pressures give 0;
    // 1013.25 over 1000 at 15 °C gives about 111 metres.
    return (std::pow(referencePressure / barometer, BarometricExponent) - 1.0) * (temperature + ZeroCelsius)
           / KelvinPerMetre;
}

OvGeoData &OvGeoData::operator+=(const OvGeoData &other)
{
    for (const auto field : AveragedFields)
        this->*field += other.*field;

    // A record without a time would count as 1970 and pull the middle back by decades.
    if (time.isValid() && other.time.isValid())
        time.setMSecsSinceEpoch((time.toMSecsSinceEpoch() + other.time.toMSecsSinceEpoch()) / 2);
    else if (other.time.isValid())
        time = other.time;
    return *this;
}

OvGeoData &OvGeoData::operator/=(int count)
{
    // The time is already a middle and not a sum, so it is not divided.
    for (const auto field : AveragedFields)
        this->*field /= float(count);
    return *this;
}
