/*
 * Drives a real sweep processor by direct calls, so that a test sees the outcome as soon as a call
 * returns. Changes of settings go through settle(), which announces a new boundary at once; levels
 * become points in points() and reach the processor through feed().
 */
#include "tests/support/ovtestrig.h"

#include "core/device/base/ovvorantixvariablescache.h"

namespace OvTest {

Rig::Rig(VorantixDeviceType line)
    : device(line)
{
    processor.setDevice(&device);
    processor.stopBoundaryTimer();
    device.setSweeping(true);
}

void Rig::set(vid_t vid, float value)
{
    // The group has to be read before the variable changes, since settle() detects a boundary by
    // comparing the two.
    const int group = processor.currentSweepGroup();
    device.setVariable(vid, value);
    settle(group);
}

// Both ends are written before the one settle(), so that no boundary is announced for a
// half-changed range.
void Rig::setRange(const OvFrequency &start, const OvFrequency &stop)
{
    const int group = processor.currentSweepGroup();
    device.setVariable(OvVar::StartFrequency, device.hzToDevice(start));
    device.setVariable(OvVar::StopFrequency, device.hzToDevice(stop));
    settle(group);
}

void Rig::settle(int groupBefore)
{
    processor.ensureCached();
    if (processor.currentSweepGroup() == groupBefore)
        return;
    processor.signalBoundaryChanged();
    // The announcement is made directly below, so the timer must not bring another one later.
    processor.stopBoundaryTimer();
    processor.emitBoundaryChanged();
}

OvMeasurementValue Rig::point(const OvFrequency &frequency, double level)
{
    // The clock runs on across sweeps, so timestamps do not start again with a new one.
    OvMeasurementValue point(level, quint8(device.measureUnit()->id), frequency, ++m_clock);
    if (device.isDeviceType(VorantixZL))
        point.sensorIndex = quint8(device.values.value(OvVar::Sensor));
    return point;
}

QList<OvMeasurementValue> Rig::points(const QVector<double> &levels)
{
    const OvFrequency start = device.cache()->frequency(OvVar::StartFrequency);
    const OvFrequency stop = device.cache()->frequency(OvVar::StopFrequency);
    const int readings = processor.isThreeAxisMode() ? OvSweepProcessor::AxisCount : 1;
    // At least 1, so that a single position does not divide by zero. Three levels over 100 to 200
    // MHz give 2 steps and land on 100, 150 and 200 MHz; in three-axis mode, six levels give 1
    // step, with three readings at each end.
    const int steps = std::max(levels.count() / readings - 1, 1);

    QList<OvMeasurementValue> result;
    for (int i = 0; i < levels.count(); ++i) {
        const OvFrequency offset((stop - start).intValue() * (i / readings) / steps, OvFrequency::Hz);
        OvMeasurementValue next = point(start + offset, levels.at(i));
        // Keeps the sensor's group of axes and sets the axis within it: with three axes, index 4
        // becomes 3, 4 and 5 in turn.
        if (readings > 1)
            next.sensorIndex = quint8(next.sensorIndex / readings * readings + i % readings);
        result.append(next);
    }
    return result;
}

void Rig::feed(const QList<OvMeasurementValue> &points)
{
    for (const OvMeasurementValue &point : points)
        processor.processSweepData(point);
}

void Rig::sweep(const QVector<double> &levels)
{
    feed(points(levels));
    processor.finishRunningSweep();
}

QVector<double> levelsOf(const QList<OvMeasurementValue> &sweep)
{
    QVector<double> levels;
    for (const OvMeasurementValue &point : sweep)
        levels.append(point.value);
    return levels;
}

} // namespace OvTest
