// Following the device: its settings, the groups they make and the boundaries between them.

#include "core/sweep/processor/ovsweepprocessor_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/sweep/suppression/ovpeaksuppressioncustom.h"

#include <QTimer>

#include <algorithm>

namespace {

// Keeps the processor in step with the attached device by requesting the variables that sweeps
// depend on and turning each change of one into a restart of the right extent. A change of
// settings leads through variableChanged to advanceGroup, which empties the traces and counts the
// group up, so that points read under the old number are recognised as outdated.
// signalBoundaryChanged then pauses the device and starts a timer, and emitBoundaryChanged
// announces the new boundaries and resumes sweeping. Calls to the device or to receivers can
// detach it, so the pointer is asked for again after them.
constexpr vid_t CommonVariables[] = {
    OvVar::StartFrequency,       OvVar::StopFrequency,       OvVar::SpanFrequency, OvVar::CenterFrequency,
    OvVar::VideoBandwidth,       OvVar::ResolutionBandwidth, OvVar::SweepTime,     OvVar::AttenuationFactor,
    OvVar::SweepFrequencyPoints, OvVar::Preamplifier,        OvVar::EnableCache,   OvVar::RBWFrequencySteps,
};
constexpr vid_t LowFrequencyVariables[] = {OvVar::SampleProcessing, OvVar::Dimension, OvVar::Sensor};
constexpr vid_t HighFrequencyVariables[] = {OvVar::DetectorMode, OvVar::ReceiverConfiguration};

// Besides those that the variable table marks as display only.
constexpr vid_t VariablesThatKeepTheGroup[] = {
    OvVar::DetectorMode, OvVar::EnableCache,    OvVar::UsbMeasurementData,
    OvVar::MarkerCount,  OvVar::DisableDisplay, OvVar::Beep,
};

bool isDisplayOnly(vid_t vid)
{
    const device_variable_desc *description = find_vardesc(vid);
    // An id without a description counts as not display only, so its change still reaches the
    // group logic.
    return description && (description->flags & OvVarFlag::DisplayOnly);
}

bool keepsTheGroup(vid_t vid)
{
    return std::count(std::begin(VariablesThatKeepTheGroup), std::end(VariablesThatKeepTheGroup), vid) > 0;
}

/// All magnetic and static sensors share a unit; the electric sensor and the analog input have their own.
bool sensorChangesUnit(float previous, float current)
{
    // Taking the larger of the two catches a change in either direction, to the electric sensor or
    // away from it. A negative previous value counts as a change of unit.
    return previous < 0.0f || (previous != current && std::max(previous, current) >= float(OvSensor::Electric));
}

} // namespace

OvVorantixVariablesCache *OvSweepProcessor::cache() const
{
    const OvVorantixDevice *current = device();
    return current ? current->cache() : nullptr;
}

// Returns true only if nothing had to be requested. A value that arrives during the call still
// gives false, while a variable that the device does not have is passed over and does not count as
// missing.
bool OvSweepProcessor::ensureCached()
{
    if (!device())
        return false;

    bool complete = true;
    const auto request = [&](const auto &variables) {
        for (const vid_t vid : variables) {
            if (device() && !cache()->hasValue(vid) && device()->hasVariable(vid)) {
                complete = false;
                device()->getVariable(vid);
            }
        }
    };
    // Read before the first request, since the device may be gone after it.
    const bool lowFrequencyLine = device()->isDeviceType(VorantixZL);
    request(CommonVariables);
    if (lowFrequencyLine)
        request(LowFrequencyVariables);
    else
        request(HighFrequencyVariables);
    return complete;
}

bool OvSweepProcessor::isTimeDomainMode() const
{
    const OvVorantixVariablesCache *values = cache();
    if (!values)
        return false;
    // Either sign is enough: with start and stop both at 100 MHz, a span still cached from before
    // does not matter.
    if (values->frequency(OvVar::SpanFrequency).isNull()
        || values->frequency(OvVar::StartFrequency) == values->frequency(OvVar::StopFrequency))
        return true;
    return !device()->isDeviceType(VorantixZL)
           && values->value(OvVar::ReceiverConfiguration) > float(OvReceiver::Spectrum);
}

bool OvSweepProcessor::isThreeAxisMode() const
{
    const OvVorantixDevice *current = device();
    return current && current->isDeviceType(VorantixZL)
           && current->cache()->value(OvVar::Dimension) == float(OvDimension::ThreeAxes)
           && current->cache()->value(OvVar::Sensor) < float(OvSensor::Electric);
}

void OvSweepProcessor::deviceChanged(OvVorantixDevice *previous, OvVorantixDevice *current)
{
    d->settings = OvSweepProcessorPrivate::Settings(); // a new device may live where the last one did
    const auto readPoints = qOverload<>(&OvSweepProcessor::measurementData);
    if (previous) {
        disconnect(previous, &OvVorantixDevice::measurementData, this, readPoints);
        disconnect(previous->cache(), &OvVorantixVariablesCache::variableChanged, this,
                   &OvSweepProcessor::variableChanged);
        disconnect(previous, &OvVorantixDevice::gpsDeviceChanged, this, &OvSweepProcessor::gpsDeviceChanged);
    }
    // Called with null on either side as well, so that attaching, detaching and exchanging a
    // device all move the logger's connection.
    gpsDeviceChanged(current ? current->gpsDevice() : nullptr, previous ? previous->gpsDevice() : nullptr);

    if (current) {
        connect(current->cache(), &OvVorantixVariablesCache::variableChanged, this, &OvSweepProcessor::variableChanged);
        connect(current, &OvVorantixDevice::measurementData, this, readPoints);
        connect(current, &OvVorantixDevice::gpsDeviceChanged, this, &OvSweepProcessor::gpsDeviceChanged);

        // Requested only after the cache is connected, so that the answers reach variableChanged.
        ensureCached();
        // No boundary signal here, as deviceChanged() is emitted below. When a device is merely
        // detached, the group and its traces stay.
        advanceGroup(false);
        d->customSuppressor->selectConfig();
        d->resetSuppressors();
        d->displayUnit = current->measureUnit();
    }
    Q_EMIT deviceChanged();
}

void OvSweepProcessor::gpsDeviceChanged(OvGpsLoggerDevice *current, OvGpsLoggerDevice *old)
{
    if (old)
        disconnect(old, &OvGpsLoggerDevice::gpsRecordRead, this, &OvSweepProcessor::gpsData);
    if (current)
        connect(current, &OvGpsLoggerDevice::gpsRecordRead, this, &OvSweepProcessor::gpsData, Qt::UniqueConnection);
}

void OvSweepProcessor::variableChanged(vid_t vid, float previousValue, float currentValue)
{
    if (!device() || isDisplayOnly(vid))
        return;

    const auto startGroupOfNewSettings = [this] {
        advanceGroup(true);
        d->settingsChanged = true;
    };
    const bool lowFrequencyLine = device()->isDeviceType(VorantixZL);

    if (vid == OvVar::UsbResetSweep) {
        // Only the synchronization is lost; the group and its traces go on.
        d->synchronized = false;
    } else if (lowFrequencyLine && vid == OvVar::Sensor) {
        // The analyser adapts the sensor and the dimension to each other.
        device()->getVariable(OvVar::Dimension);
        startGroupOfNewSettings();
        d->customSuppressor->selectConfig();
        if (device() && sensorChangesUnit(previousValue, currentValue))
            setDisplayUnit(device()->measureUnit());
    } else if (lowFrequencyLine && vid == OvVar::Dimension) {
        device()->getVariable(OvVar::Sensor);
        startGroupOfNewSettings();
    } else if (vid == OvVar::Preamplifier) {
        // The traces start afresh, but no boundary change is signalled and settingsChanged stays
        // as it is.
        advanceGroup(false);
        if (device())
            device()->setVariable(OvVar::UsbResetSweep, 1.0f);
    } else if (!keepsTheGroup(vid)) {
        // Variables not listed as harmless start a new group, so one that leaves measured levels
        // comparable has to be added to the list.
        startGroupOfNewSettings();
    }
}

void OvSweepProcessor::resetHeadData()
{
    d->headPosition = 0;
    d->synchronized = false;
    d->sweepRunning = false;
}

int OvSweepProcessor::advanceGroup(bool triggerBoundaryChange)
{
    ++d->group;
    d->groupCounter = 0;
    // Must fall back together with groupCounter: the average's size is their difference taken as
    // unsigned, so 0 - 5 would wrap round and pass for a full buffer.
    d->averageStart = 0;
    // Lets place() append points until a sweep has laid out the frequencies again.
    d->overwriting = false;
    resetHeadData();

    d->clearRawSweep();
    d->dynamicMaximumSources.clear();
    for (OvSweep *trace : d->positionalTraces()) {
        trace->clear();
        // The history keeps sweeps of earlier groups, and getDynamicMaximum tells them apart by
        // this number.
        trace->setGroupId(d->group);
    }

    if (const OvVorantixVariablesCache *values = cache()) {
        d->groupStartFrequency = values->frequency(OvVar::StartFrequency);
        // The reference must cover the whole new range: one from 100 to 200 MHz survives a change
        // to 150 to 180 MHz, but is dropped for 90 to 180 MHz.
        if (const OvSweep reference = d->imageReference;
            !reference.isEmpty()
            && (d->groupStartFrequency < reference.first().frequency
                || values->frequency(OvVar::StopFrequency) > reference.last().frequency))
            setImageSuppressor(OvSweep());
    }

    // Comes last because pausing the device may lead back here; the number returned is then the
    // newest.
    if (triggerBoundaryChange)
        signalBoundaryChanged();
    return d->group;
}

int OvSweepProcessor::currentSweepGroup() const
{
    return d->group;
}

int OvSweepProcessor::currentSweepGroupCount() const
{
    return d->groupCounter;
}

// True until the first sweep of the group has finished.
bool OvSweepProcessor::isLearning() const
{
    return d->groupCounter == 0;
}

// In a burst of changes, the first finds the device sweeping, notes that and pauses it. The second
// finds it paused but the timer active, so the note stays true and sweeping resumes in the end.
// Each call restarts the timer.
void OvSweepProcessor::signalBoundaryChanged()
{
    const bool sweeping = device() && device()->isSweeping();
    // Sweeping may have been switched on in the middle of a burst: whatever is paused here must resume.
    if (sweeping || !d->boundaryTimer->isActive())
        d->sweepingBeforeBoundary = sweeping;
    // Started first: should pausing the device lead back here, the state above must stand.
    d->boundaryTimer->start();
    if (sweeping)
        device()->setSweeping(false);
}

void OvSweepProcessor::emitBoundaryChanged()
{
    // Copied before the signal, as a receiver may change the settings and so overwrite the member.
    const bool resume = d->sweepingBeforeBoundary;
    Q_EMIT boundaryChanged();

    if (device())
        device()->resetSweep();
    // A receiver may already have switched sweeping on again.
    if (resume && device() && !device()->isSweeping())
        device()->setSweeping(true);
}

// Holds until the next advanceGroup, which takes the frequency from the cache if there is a
// device.
void OvSweepProcessor::setGroupStartFrequency(const OvFrequency &frequency)
{
    d->groupStartFrequency = frequency;
}

// Does not resume a device that signalBoundaryChanged has paused; that happens in
// emitBoundaryChanged.
void OvSweepProcessor::stopBoundaryTimer()
{
    d->boundaryTimer->stop();
}
