#pragma once

#include "core/ovcore_export.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

/// One record of position and motion, with the values as the GPS receiver and the sensors deliver them.
class OVCORE_EXPORT OvGeoData
{
public:
    /// The groups of #flags; each has one bit for each DataSource.
    enum FlagGroupPos {
        FlagReceived = 0,    ///< the source contributed to the record
        FlagValid = 5,       ///< its data is valid
        FlagChecksumOk = 10, ///< its last sentence had a valid checksum
        FlagStatusX = 15,    ///< it reported the status letter X
        FlagTimeOffset = 20, ///< its time differed from the record's
    };
    enum DataSource { SourceGps = 0, SourceGyro = 1, SourceCompass = 2, SourceTilt = 3, SourceBarometer = 4 };

    /// The largest magnitudes of a latitude and a longitude on the globe, in decimal degrees.
    static constexpr double LargestLatitude = 90.0;
    static constexpr double LargestLongitude = 180.0;

    /// A value for each axis of a sensor.
    struct Axes
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    void clear() { *this = OvGeoData(); }
    /// True without a position, a time and a tilt in X or Y.
    bool isEmpty() const;
    /// True when the coordinates are numbers and, for a record from a receiver, its fix was valid. A
    /// position may lie at 0 latitude or longitude.
    bool hasPosition() const;

    /// Sets the bit if \a set, then clears it if \a clear.
    void setFlag(FlagGroupPos group, DataSource source, bool set, bool clear);
    bool testFlag(FlagGroupPos group, DataSource source) const;

    /// From degrees x 100 + minutes to decimal degrees.
    static double convertNmeaLatLonToDecimal(double nmea);
    static double convertDecimalLatLonToNmea(double degrees);

    Axes convertCompassToGauss() const;
    /// Degrees per second.
    Axes convertGyroToDegree() const;
    /// Pitch as x and roll as y, in degrees; z is 0.
    Axes convertTiltToDegree() const;
    /// The compass heading in degrees. With compensation it is NaN for a record without sensor data.
    double estimateHeading(bool tiltCompensated) const;
    /// Metres above the place where \a referencePressure holds; \a temperature is in °C.
    double estimateAltitude(double referencePressure, double temperature) const;

    // For averaging: sum N records, then divide by N. A sum has the time halfway between its two
    // records, and the flags, satellites and texts of the left one.
    OvGeoData &operator+=(const OvGeoData &other);
    OvGeoData &operator/=(int count);
    OvGeoData operator+(const OvGeoData &other) const { return OvGeoData(*this) += other; }
    OvGeoData operator/(int count) const { return OvGeoData(*this) /= count; }

    quint32 flags = 0;
    QDateTime time;
    float latitude = 0.0f;  ///< degrees x 100 + minutes, south negative
    float longitude = 0.0f; ///< degrees x 100 + minutes, west negative
    quint8 satellites = 0;
    float speed = 0.0f;  ///< knots
    float course = 0.0f; ///< degrees
    float elevation = 0.0f;
    float barometer = 0.0f;
    float gyroX = 0.0f;
    float gyroY = 0.0f;
    float gyroZ = 0.0f;
    float compassX = 0.0f;
    float compassY = 0.0f;
    float compassZ = 0.0f;
    float tiltX = 0.0f; ///< g
    float tiltY = 0.0f;
    float tiltZ = 0.0f;
    QString name;        ///< of a waypoint
    QString description; ///< of a waypoint, as an HTML fragment
};

Q_DECLARE_METATYPE(OvGeoData)
