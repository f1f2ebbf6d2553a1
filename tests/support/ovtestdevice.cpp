/*
 * Imitates an analyser in memory: variables live in a map, measured points in a queue. Reads and
 * writes are logged for the test and answered by signals emitted before the call returns, so a
 * slot may run inside getVariable() or setVariable(). The line given at construction decides the
 * units, tables and device types reported.
 */
#include "tests/support/ovtestdevice.h"

namespace OvTest {

Device::Device(VorantixDeviceType line, QObject *parent)
    : OvVorantixDevice(nullptr, parent)
    , values{{OvVar::StartFrequency, 100.0f},
             {OvVar::StopFrequency, 200.0f},
             {OvVar::CenterFrequency, 150.0f},
             {OvVar::SpanFrequency, 100.0f},
             {OvVar::ResolutionBandwidth, line == VorantixZL ? 7.0f : 2.0f},
             {OvVar::SweepTime, 100.0f}}
    , m_line(line)
{
    // The table ends at the first row without a description. A variable is listed if its mask
    // shares a bit with the line.
    for (int row = 0; const device_variable_desc *variable = get_vardesc(row); ++row) {
        if (variable->deviceTypes & line)
            m_variables.insert(QString::fromLatin1(variable->name), variable->id);
    }
}

void Device::deliver(const QList<OvMeasurementValue> &points)
{
    queue.append(points);
    // The first signal may only make the reader ask for its variables.
    for (int fruitless = 0; !queue.isEmpty() && fruitless < 2;) {
        const int before = queue.count();
        Q_EMIT measurementData();
        // Two signals in a row that leave the queue's length unchanged end the loop, and the rest
        // stays queued. A reader taking 100 of 250 points at a time gets three signals. The count
        // is compared right after the signal, so the reader must be connected directly.
        fruitless = queue.count() == before ? fruitless + 1 : 0;
    }
}

bool Device::isDeviceType(VorantixDeviceType type) const
{
    // The types add up as bits, and one shared bit is enough: a K5 also answers to ZUK4 and ZU.
    int types = VorantixAny | m_line | extraTypes;
    if (m_line == VorantixK5)
        types |= VorantixZUK4;
    if (m_line != VorantixZL)
        types |= VorantixZU;
    return types & type;
}

OvFrequency::Unit Device::frequencyUnit() const
{
    return m_line == VorantixZL ? OvFrequency::kHz : OvFrequency::MHz;
}

OvFrequency Device::deviceToHz(float value) const
{
    return OvFrequency(double(value), frequencyUnit());
}

float Device::hzToDevice(const OvFrequency &frequency) const
{
    return float(frequency.floatValue(frequencyUnit()));
}

QList<rbwsetup> Device::resolutionBandwidths() const
{
    return m_line == VorantixZL ? OvBandwidth::zlTable() : OvBandwidth::zuTable();
}

QList<attsetup> Device::attenuators() const
{
    return m_line == VorantixZL ? OvAttenuator::zlTable() : OvAttenuator::zuTable();
}

void Device::getVariable(quint16 vid)
{
    reads.append(vid);
    // For this one variable the answer is the sweep state, not the map.
    if (answersReads)
        emitVariableRead(vid, vid == OvVar::UsbMeasurementData ? float(isSweeping()) : values.value(vid));
}

float Device::getVariable(quint16 vid, int)
{
    // The waiting form is logged and signalled like the other one.
    getVariable(vid);
    return answersReads ? values.value(vid) : OvVar::NoValue;
}

void Device::setVariable(quint16 vid, float value)
{
    writes.append({vid, value});
    // Stored first, so that the four values read below include the new one.
    values[vid] = value;

    const float start = values[OvVar::StartFrequency];
    const float stop = values[OvVar::StopFrequency];
    const float centre = values[OvVar::CenterFrequency];
    const float span = values[OvVar::SpanFrequency];
    // Starting from 100 to 200, a start of 120 gives centre 160 and span 80, while a span of 50
    // gives 125 to 175. The derived values are in place before the signal, which names only the
    // variable written.
    if (vid == OvVar::StartFrequency || vid == OvVar::StopFrequency) {
        values[OvVar::CenterFrequency] = (start + stop) / 2;
        values[OvVar::SpanFrequency] = stop - start;
    } else if (vid == OvVar::CenterFrequency || vid == OvVar::SpanFrequency) {
        values[OvVar::StartFrequency] = centre - span / 2;
        values[OvVar::StopFrequency] = centre + span / 2;
    }
    emitVariableWritten(vid, value);
}

int Device::readData(OvMeasurementValue *points, int max)
{
    int count = 0;
    while (count < max && !queue.isEmpty())
        points[count++] = queue.dequeue();
    return count;
}

void Device::purge(bool rx, bool)
{
    if (rx)
        queue.clear();
}

const emu_entry *Device::measureUnit() const
{
    if (m_line != VorantixZL)
        return emu_find(EMU_DBM);
    const int sensor = int(values.value(OvVar::Sensor));
    return emu_find(sensor == OvSensor::Analog ? EMU_VOLT : sensor == OvSensor::Electric ? EMU_VM : EMU_TESLA);
}

double Device::zeroLevel() const
{
    return m_line == VorantixZL ? 0.0 : -170.0;
}

} // namespace OvTest

#include "moc_ovtestdevice.cpp"
