#include "core/recording/replay/ovreplayprocessor_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/values/ovnumeric.h"

#include <algorithm>

OvSweep OvReplayProcessor::recordedSweepAt(int index)
{
    OvSweep recorded = d->document ? d->document->sweepAt(index) : d->recordedSweeps.value(index);

    // A recording does not say which sensor a point came from, but the corrections depend on it.
    if (device() && device()->isDeviceType(VorantixZL)) {
        const float sensor = cache()->value(OvVar::Sensor);
        if (sensor > 0.0f) {
            for (OvMeasurementValue &point : recorded)
                point.sensorIndex = Ov::saturatingCast<quint8>(sensor);
        }
    }
    return recorded;
}

void OvReplayProcessor::play(const OvSweep &recorded)
{
    // At each stage a receiver may have detached the device.
    if (device())
        playGeoData(recorded.geoData());
    if (device() && !recorded.isEmpty())
        followSettings(recorded);
    if (device() && !recorded.isEmpty())
        feed(recorded);
}

void OvReplayProcessor::playGeoData(const OvGeoData &record)
{
    if (record.isEmpty())
        return;
    if (!device()->gpsDevice())
        device()->connectGpsDevice(new OvGpsLoggerDevice(nullptr, nullptr));
    OvGpsLoggerDevice *logger = device()->gpsDevice();
    if (!logger->isStreaming())
        logger->setStreaming(true);
    logger->playGeoData(record);
}

// Left to itself, the processor would drop the sweeps that do not fit the settings in the head of the
// recording. Their frequencies are all that tells of a later change.
void OvReplayProcessor::followSettings(const OvSweep &recorded)
{
    const bool broadband =
        !device()->isDeviceType(VorantixZL) && cache()->value(OvVar::ReceiverConfiguration) > OvReceiver::Spectrum;
    if (broadband)
        return;

    // Most sweeps repeat the frequencies of the one before.
    const OvFrequencyGrid grid = hasFrequencies(recorded, d->grid) ? d->grid : frequencyGrid(recorded);
    // Such a stub is left when a three-axis probe reads the start frequency twice.
    if (grid.size() == 1 && recorded.size() < TimeDomainPointCount && !d->range.isZeroSpan())
        return;

    if (lengthensGroup(grid))
        d->grid = grid;
    else if (!continuesGroup(grid))
        beginGroup(grid);
    // A device may begin its passes a little above its start frequency.
    if (device())
        setGroupStartFrequency(std::max(grid.constFirst(), cache()->frequency(OvVar::StartFrequency)));
}

/// Whether the sweeps of the group so far were only cut short. The processor appends what they lack.
bool OvReplayProcessor::lengthensGroup(const OvFrequencyGrid &grid) const
{
    return d->grid.size() > 1 && grid.size() > d->grid.size()
           && std::equal(d->grid.cbegin(), d->grid.cend(), grid.cbegin()) && d->range.holds(grid, *device());
}

bool OvReplayProcessor::continuesGroup(const OvFrequencyGrid &grid)
{
    if (grid == d->grid)
        return true;
    if (d->grid.isEmpty() || grid.size() == 1)
        return false;
    if (d->range.isZeroSpan()) // only the reported frequency wanders
        return d->range.holds(grid, *device());

    const bool isSubset = grid.constFirst() == d->grid.constFirst()
                          && std::includes(d->grid.cbegin(), d->grid.cend(), grid.cbegin(), grid.cend());
    // Points that were lost on the link are back in the next sweep; a narrower setting stays.
    return isSubset && frequencyGrid(recordedSweepAt(d->position + 1)) != grid;
}

void OvReplayProcessor::beginGroup(const OvFrequencyGrid &grid)
{
    const bool isFirst = d->grid.isEmpty();
    const bool asRecorded =
        d->initialRange.holds(grid, *device()) && (isFirst || d->initialRange.isFilledBy(grid, *device()));
    const OvReplayRange range = asRecorded ? d->initialRange : OvReplayRange::around(grid, *device());
    const bool rangeChanges = range != d->range;
    d->grid = grid;
    d->range = range;
    if (isFirst && !rangeChanges)
        return;

    finishRunningSweep();
    auto *replayDevice = qobject_cast<OvReplayDevice *>(device());
    if (rangeChanges && replayDevice) {
        // The processor takes this for a user's burst of changes: it pauses, and announces it later.
        const bool sweeping = replayDevice->isSweeping();
        replayDevice->followRecordedRange(range.start, range.stop);
        stopBoundaryTimer();
        if (sweeping != replayDevice->isSweeping())
            replayDevice->setSweeping(sweeping);
    }
    advanceGroup();
    Q_EMIT boundaryChanged();
}

void OvReplayProcessor::feed(const OvSweep &recorded)
{
    const bool threeAxes = isThreeAxisMode();
    const int readingsPerPoint = threeAxes ? AxisCount : 1;
    const int firstAxis =
        threeAxes && cache()->value(OvVar::Sensor) > OvSensor::MagneticZX ? OvSensor::StaticXY : OvSensor::MagneticXY;

    d->feedingStart = recorded.startTime();
    for (int i = 0; i < recorded.size(); ++i) {
        OvMeasurementValue reading = recorded.at(i);
        if (threeAxes)
            reading.sensorIndex = quint8(firstAxis + i % AxisCount);
        processSweepData(reading);
        // The first point has finished the previous sweep; what finishes from now on is this one.
        if (i + 1 == readingsPerPoint) {
            d->runningStop = recorded.stopTime();
            d->runningGeoData = recorded.geoData();
        }
    }
}

void OvReplayProcessor::updateSweepStart(OvSweep &sweep)
{
    sweep.setStartTime(d->loop ? QDateTime::currentDateTime() : d->feedingStart);
}

void OvReplayProcessor::updateSweepFinish(OvSweep &sweep)
{
    sweep.setStopTime(d->loop ? QDateTime::currentDateTime() : d->runningStop);
    sweep.setGeoData(d->runningGeoData);
}
