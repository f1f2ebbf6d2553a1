#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"
#include "core/values/units/emconv.h"

/// One measured point: a level in a unit at a frequency.
class OVCORE_EXPORT OvMeasurementValue
{
public:
    /// An #extra above this marks a field-probe reading and holds this plus the probe factor in dB.
    static constexpr double ProbeOffset = 10000.0;

    /// The empty point.
    constexpr OvMeasurementValue() = default;
    constexpr OvMeasurementValue(double value, unsigned char unitId, const OvFrequency &frequency,
                                 unsigned int timestamp = 0, double extra = 0.0)
        : timestamp(timestamp)
        , unitId(unitId)
        , frequency(frequency)
        , value(value)
        , extra(extra)
    {
    }

    /// True for the placeholder that stands for "no point": no time stamp, 0 Hz and level 0.
    bool isEmpty() const { return timestamp == 0 && frequency.isNull() && value == 0.0; }
    bool isProbeReading() const { return extra > ProbeOffset; }

    /// The point in the unit \a target, at 50 ohm and with #extra as antenna gain or probe factor. The level
    /// is NaN when there is no such conversion. An id that names no unit gives an unchanged copy.
    OvMeasurementValue convertTo(int target) const { return target == unitId ? *this : converted(target); }
    /// As above; null warns and gives an unchanged copy.
    OvMeasurementValue convertTo(const emu_entry *target) const;
    /// A probe reading in V/m, T or V; an unchanged copy for any other \a target.
    OvMeasurementValue convertProbeValue(unsigned char target) const;

    /// The level with its unit: "-30.00 dBm", "12.500 mV/m".
    QString formatValueString(bool localized) const;

    // Arithmetic changes only the level. Another point is converted to this unit first; levels in
    // dB are added as plain numbers.
    OvMeasurementValue &operator+=(double summand) { return *this = *this + summand; }
    OvMeasurementValue &operator-=(double subtrahend) { return *this = *this - subtrahend; }
    OvMeasurementValue &operator*=(double factor) { return *this = *this * factor; }
    OvMeasurementValue &operator/=(double divisor) { return *this = *this / divisor; }
    OvMeasurementValue &operator+=(const OvMeasurementValue &other) { return *this = *this + other; }
    OvMeasurementValue &operator-=(const OvMeasurementValue &other) { return *this = *this - other; }
    OvMeasurementValue operator+(double summand) const { return withValue(value + summand); }
    OvMeasurementValue operator-(double subtrahend) const { return withValue(value - subtrahend); }
    OvMeasurementValue operator*(double factor) const { return withValue(value * factor); }
    OvMeasurementValue operator/(double divisor) const { return withValue(value / divisor); }
    OvMeasurementValue operator+(const OvMeasurementValue &other) const
    {
        return *this + other.convertTo(unitId).value;
    }
    OvMeasurementValue operator-(const OvMeasurementValue &other) const
    {
        return *this - other.convertTo(unitId).value;
    }

    /// A copy with another level.
    OvMeasurementValue withValue(double level) const
    {
        OvMeasurementValue point = *this;
        point.value = level;
        return point;
    }

    bool operator==(const OvMeasurementValue &other) const
    {
        return timestamp == other.timestamp && unitId == other.unitId && sensorIndex == other.sensorIndex
               && frequency == other.frequency && value == other.value && extra == other.extra;
    }
    bool operator!=(const OvMeasurementValue &other) const { return !(*this == other); }

    quint32 timestamp = 0;   ///< as the source delivered it
    quint8 unitId = EMU_DBM; ///< an emu_id
    quint8 sensorIndex = 0;
    OvFrequency frequency;
    double value = 0.0; ///< the level
    double extra = 0.0; ///< the antenna gain in dB, or see ProbeOffset

private:
    OvMeasurementValue converted(int target) const;
};

static_assert(std::is_trivially_copyable_v<OvMeasurementValue>);
Q_DECLARE_TYPEINFO(OvMeasurementValue, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(OvMeasurementValue)

inline uint qHash(const OvMeasurementValue &point)
{
    return uint(point.frequency.intValue()) + point.timestamp;
}

/// Orders points by frequency.
inline bool frequencyLessThan(const OvMeasurementValue &a, const OvMeasurementValue &b)
{
    return a.frequency < b.frequency;
}
