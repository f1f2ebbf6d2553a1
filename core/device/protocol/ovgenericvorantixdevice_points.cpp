// The measured points of a protocol device.

#include "core/device/protocol/ovgenericvorantixdevice_p.h"

#include <atomic>

namespace {

constexpr double ZeroLevelZUK4 = -170.0;
constexpr double ZeroLevelZU = -100.0;
constexpr double ZeroLevelZU3936 = -90.0;
constexpr double ZeroLevelOther = -120.0;

/// Time stamps neither repeat nor run backwards, across all devices of the process.
quint32 nextTimestamp(quint32 reported)
{
    static std::atomic<quint32> latest{0};

    quint32 previous = latest.load(std::memory_order_relaxed);
    quint32 next = 0;
    do {
        // After 500, a reported 450 or 500 becomes 501 and a reported 700 stays. When another
        // thread was faster, the exchange puts its value into previous and the stamp is worked out
        // again.
        next = reported > previous ? reported : previous + 1;
    } while (!latest.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

/// A large sensor word carries a mark that is not part of the sensor's number.
quint16 sensorOf(quint16 word)
{
    constexpr quint16 MarkedFrom = 32001;
    constexpr quint16 Mark = 0x8000;
    // For example, 32770 is sensor 2, while 5 stays 5.
    return word >= MarkedFrom ? quint16(word - Mark) : word;
}

} // namespace

const emu_entry *OvGenericVorantixDevice::ZLsensorIndex2MeasureUnit(int sensor)
{
    switch (sensor) {
    case OvSensor::Electric:
        return emu_find(EMU_VM);
    case OvSensor::Analog:
        return emu_find(EMU_VOLT);
    default:
        return emu_find(EMU_TESLA);
    }
}

void OvGenericVorantixDevice::setSweeping(bool enabled)
{
    if (isSweeping() == enabled)
        return;
    // Sent only on a change of state. No result comes back, so the state below follows the request
    // and not the analyser's answer.
    setVariable(OvVar::UsbMeasurementData, enabled ? 1.0f : 0.0f);
    OvVorantixDevice::setSweeping(enabled);
}

void OvGenericVorantixDevice::resetSweep()
{
    setVariable(OvVar::UsbResetSweep, 1.0f);
}

int OvGenericVorantixDevice::readData(OvMeasurementValue *values, int max)
{
    return d->points.take(values, max);
}

void OvGenericVorantixDevice::purge(bool rx, bool tx)
{
    d->link.purge(rx, tx);
    // The answers may be among the dropped bytes. Requests left in the lists would be paired with
    // later replies, and values would be reported for the wrong variables.
    if (rx) {
        d->points.clear();
        d->dropPendingRequests();
    }
}

const emu_entry *OvGenericVorantixDevice::measureUnit() const
{
    return d->measureUnit;
}

double OvGenericVorantixDevice::zeroLevel() const
{
    // In a linear unit no signal is 0. A ZL whose sensor is not known yet still has dBm and gets
    // the general level at the end.
    if (d->isZL() && emu_is_linear(d->measureUnit))
        return 0.0;
    if (d->hasSpecialFilters())
        return ZeroLevelZUK4;
    if (d->line == VorantixZU)
        return d->chipInformation.description.contains(QLatin1String("3936")) ? ZeroLevelZU3936 : ZeroLevelZU;
    return ZeroLevelOther;
}

void OvGenericVorantixDevicePrivate::handleLevelPacket(OvReplyFields fields)
{
    constexpr qint64 HertzPerStep = 10;

    const auto time = fields.take<quint32>();
    // The 64-bit factor keeps the product from wrapping: 600000000 steps are 6000000000 Hz, more
    // than 32 bits hold.
    const OvFrequency frequency(fields.take<quint32>() * HertzPerStep, OvFrequency::Hz);
    // The noise floor precedes the level in the packet, so it must be taken first.
    const auto noiseFloor = fields.take<float>();
    queuePoint({fields.take<float>(), EMU_DBM, frequency, time}, noiseFloor);
}

void OvGenericVorantixDevicePrivate::handleSensorPacket(OvReplyFields fields)
{
    const auto time = fields.take<quint32>();
    const quint16 sensor = sensorOf(fields.take<quint16>());
    const OvFrequency frequency(fields.take<quint32>(), OvFrequency::dHz);
    const auto noiseFloor = fields.take<float>();
    // The unit comes from the sensor named in the packet, not from measureUnit, which may already
    // follow a newer setting.
    const auto unit = quint8(OvGenericVorantixDevice::ZLsensorIndex2MeasureUnit(sensor)->id);

    OvMeasurementValue point(fields.take<float>(), unit, frequency, time);
    point.sensorIndex = quint8(sensor);
    queuePoint(point, noiseFloor);
}

void OvGenericVorantixDevicePrivate::queuePoint(OvMeasurementValue point, float noiseFloor)
{
    point.timestamp = nextTimestamp(point.timestamp);
    // The height above the noise floor or the zero level, whichever is higher. With a zero level
    // of -100, a level of -60 gives 35 over a noise floor of -95, and 40 over one of -110.
    point.extra = float(point.value) - qMax(float(q->zeroLevel()), noiseFloor);
    points.append(point);
    // Emitted after the point is queued, so that a directly connected slot can already read it.
    Q_EMIT q->measurementData();
}
