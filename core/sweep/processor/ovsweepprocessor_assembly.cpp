// How the stream of points is cut into sweeps.

#include "core/sweep/processor/ovsweepprocessor_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/sweep/processor/ovfrequencysnap_p.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// A flood of points returns to the event loop after this many.
constexpr int PointsPerBatch = 100;
constexpr int RatePeriodMs = 1000;

constexpr int LastTimeDomainPosition = OvSweepProcessor::TimeDomainPointCount - 1;
constexpr int AxisX = 0;
constexpr int AxisZ = 2;

constexpr int FallbackStopGigahertz = 10;
// In device units. Frequency variables are floats, which lose their decimals as they grow.
constexpr float CoarseFrequencyThreshold = 3000.0f;

/// Widens the ends of a range to whole device units where their floats are too coarse to trust.
void widenCoarseRange(const OvVorantixDevice &device, OvFrequency &start, OvFrequency &stop)
{
    if (const float value = device.hzToDevice(start); value > CoarseFrequencyThreshold)
        start = OvFrequency(Ov::saturatingCast<qint64>(value), device.frequencyUnit());
    if (const float value = device.hzToDevice(stop); value > CoarseFrequencyThreshold)
        stop = OvFrequency(Ov::saturatingCast<qint64>(double(value) + 1.0), device.frequencyUnit());
}

const OvGpsLoggerDevice *streamingLogger(const OvVorantixDevice *device)
{
    const OvGpsLoggerDevice *logger = device ? device->gpsDevice() : nullptr;
    return logger && logger->isStreaming() ? logger : nullptr;
}

/// Lets the hooks of one sweep start or finish share one reading of the clock, for as long as it lives. The clock is
/// read only if a hook asks for it: those of a replay take their times from the recording.
class SharedHookTime
{
public:
    explicit SharedHookTime(OvSweepProcessorPrivate::HookTime &hookTime)
        : m_hookTime(hookTime)
        , m_outer(std::exchange(hookTime, {true, QDateTime()}))
    {
    }
    ~SharedHookTime() { m_hookTime = m_outer; }
    Q_DISABLE_COPY_MOVE(SharedHookTime)

private:
    OvSweepProcessorPrivate::HookTime &m_hookTime;
    const OvSweepProcessorPrivate::HookTime m_outer; ///< of a start or finish whose hook ran the event loop
};

} // namespace

void OvSweepProcessor::measurementData()
{
    if (!ensureCached())
        return;
    if (!d->rateClock.isValid())
        d->rateClock.start();

    std::array<OvMeasurementValue, PointsPerBatch> batch;
    const int count = std::max(device()->readData(batch.data(), PointsPerBatch), 0);
    for (int i = 0; i < count; ++i)
        processSweepData(batch[i]);

    d->sampleCounter += count;
    if (d->rateClock.elapsed() >= RatePeriodMs) {
        d->samplesPerSecond = (d->sampleCounter + d->samplesPerSecond) / 2;
        d->sampleCounter = 0;
        d->rateClock.start();
    }
}

void OvSweepProcessor::processSweepData(const OvMeasurementValue &value)
{
    if (!device())
        return;

    const OvMeasurementValue received = value; // may be part of a sweep that is about to go
    OvSweepProcessorPrivate::Reading reading;
    reading.point = received;
    Q_EMIT rawMeasurementData(reading.point);

    if (!device() || !d->readSettings(reading))
        return;
    d->normalizeRange(reading);
    if (d->historyMayExceed)
        d->trimHistory();
    if (!d->acceptFrequency(reading) || !d->synchronize(reading))
        return;

    d->splitSecondReading(reading);
    if (reading.threeAxes && !d->combineAxes(reading))
        return;
    d->advanceHead(reading);
    if (d->isOutdated(reading))
        return;

    d->correct(reading);
    if (!reading.threeAxes)
        d->pendingRaw.push_back(received);
    if (!d->place(reading))
        return;

    if (d->hasArmedTriggers())
        processTriggers(reading.point);
    Q_EMIT measurementData(reading.point);
}

/// The settings, if those that were last looked up still hold.
const OvSweepProcessorPrivate::Settings *OvSweepProcessorPrivate::currentSettings() const
{
    // A device keeps its cache for life.
    const OvVorantixDevice *device = q->device();
    const bool holds =
        settings.reusable && device && device == settings.device && settings.cache->revision() == settings.revision;
    return holds ? &settings : nullptr;
}

const OvSweepProcessorPrivate::Settings &OvSweepProcessorPrivate::settingsForPoint()
{
    if (!currentSettings())
        takeSettings();
    return settings;
}

/// Asks the cache and the device, as every point did before the answers were kept.
void OvSweepProcessorPrivate::takeSettings()
{
    const OvVorantixVariablesCache *cache = q->cache();
    const quint64 revision = cache->revision();
    Settings taken;
    taken.device = q->device();
    taken.cache = cache;
    taken.revision = revision;
    taken.start = cache->frequency(OvVar::StartFrequency);
    taken.stop = cache->frequency(OvVar::StopFrequency);
    taken.timeDomain = q->isTimeDomainMode();
    taken.threeAxes = q->isThreeAxisMode();
    if (taken.threeAxes)
        taken.staticSensor = cache->value(OvVar::Sensor) > float(OvSensor::MagneticZX);

    // A variable that was asked for may have been answered at once, and its receivers may have let go of the device.
    const OvVorantixDevice *device = q->device();
    if (!device || device != taken.device) {
        settings = Settings();
        return;
    }

    const OvFrequency span = taken.stop - taken.start;
    // Negative values stand for failed reads.
    if (taken.start < OvFrequency()) {
        taken.start = OvFrequency();
        taken.timeDomain = false;
    }
    if (taken.stop < OvFrequency()) {
        taken.stop = OvFrequency(FallbackStopGigahertz, OvFrequency::GHz);
        taken.timeDomain = false;
    }
    if (taken.timeDomain) {
        taken.start = taken.stop = taken.stop - (taken.stop - taken.start) / 2.0;
    } else {
        widenCoarseRange(*device, taken.start, taken.stop);
        taken.spanSnaps = device->hzToDevice(span) > OvSnap::MinimumSpan;
    }

    taken.lowFrequencyLine = device->isDeviceType(VorantixZL);
    const bool detectsMinMax = device->isDeviceType(VorantixZUK4);
    taken.minMaxKnown = !detectsMinMax || cache->hasValue(OvVar::DetectorMode);
    taken.minMaxDetector =
        detectsMinMax && taken.minMaxKnown && cache->value(OvVar::DetectorMode) > float(OvDetector::Rms);

    // What was read from the cache must not have been missing: a second look would have asked the device again.
    const auto held = [cache](std::initializer_list<vid_t> vids) {
        return std::all_of(vids.begin(), vids.end(), [cache](vid_t vid) { return cache->hasValue(vid); });
    };
    taken.reusable =
        held({OvVar::StartFrequency, OvVar::StopFrequency, OvVar::SpanFrequency})
        && (taken.lowFrequencyLine ? held({OvVar::Dimension, OvVar::Sensor}) : held({OvVar::ReceiverConfiguration}))
        && cache->revision() == revision;
    settings = taken;
}

/// Returns false for a point that belongs to no axis of a three-axis probe.
bool OvSweepProcessorPrivate::readSettings(Reading &reading)
{
    // Taken without a device, or with one that a receiver of the cache's signals has replaced, they have none.
    const Settings &current = settingsForPoint();
    if (!current.device)
        return false;
    reading.device = current.device;
    reading.lowFrequencyLine = current.lowFrequencyLine;
    reading.frequency = reading.point.frequency;
    reading.start = current.start;
    reading.stop = current.stop;
    reading.timeDomain = current.timeDomain;
    reading.spanSnaps = current.spanSnaps;
    reading.threeAxes = current.threeAxes;
    reading.group = group; // last, as a value that arrives just now starts a group
    if (!reading.threeAxes)
        return true;

    reading.axis = reading.point.sensorIndex - (current.staticSensor ? OvSensor::StaticXY : OvSensor::MagneticXY);
    return reading.axis >= AxisX && reading.axis <= AxisZ;
}

/// Centres a time-domain point, and pulls one that misses an end of the range by a rounding error onto it.
void OvSweepProcessorPrivate::normalizeRange(Reading &reading) const
{
    if (reading.timeDomain) {
        reading.point.frequency = reading.frequency = reading.start;
        return;
    }

    if (!reading.spanSnaps)
        return;
    const auto isNegligible = [&reading](const OvFrequency &distance) {
        return OvSnap::isNegligible(*reading.device, distance);
    };
    if (reading.frequency < reading.start && isNegligible(reading.start - reading.frequency))
        reading.frequency = reading.start;
    // The group's start as well: it is what sweeps begin at, and it has not been widened.
    if (reading.frequency < groupStartFrequency && isNegligible(groupStartFrequency - reading.frequency))
        reading.frequency = groupStartFrequency;
    if (reading.frequency > reading.stop && isNegligible(reading.frequency - reading.stop))
        reading.frequency = reading.stop;
}

bool OvSweepProcessorPrivate::acceptFrequency(Reading &reading)
{
    // A switch device also sees the points of those it shares the analyser with.
    if (!reading.isInRange() && reading.device->isDeviceType(VorantixSwitch))
        return false;

    if (!reading.timeDomain)
        reading.start = groupStartFrequency;
    if (reading.isInRange())
        return true;

    // The settings have changed behind our back.
    q->cache()->clear();
    q->ensureCached();
    q->advanceGroup(true);
    return false;
}

/// Returns false while points are dropped until the device begins a pass.
bool OvSweepProcessorPrivate::synchronize(const Reading &reading)
{
    if (reading.timeDomain || synchronized)
        return true;

    synchronized = reading.axis == AxisX && reading.frequency == reading.start;
    Q_EMIT q->synchronizing(synchronized);
    if (isOutdated(reading))
        return false;
    if (!synchronized) {
        followUnsynchronized(reading.frequency);
        return false;
    }
    settingsChanged = false;
    lastUnsynchronizedFrequency = OvFrequency();
    return true;
}

void OvSweepProcessorPrivate::followUnsynchronized(const OvFrequency &frequency)
{
    const bool wrapped = frequency < std::exchange(lastUnsynchronizedFrequency, OvFrequency());
    if (std::exchange(settingsChanged, false))
        return;

    if (wrapped) {
        // The device's passes begin here, whatever start frequency it reports.
        groupStartFrequency = frequency;
        return;
    }
    lastUnsynchronizedFrequency = frequency;
    if (!q->device()->isDeviceType(VorantixNetwork))
        q->device()->getVariable(OvVar::StartFrequency);
}

/// A min/max detector delivers the distance down to its minimum as the extra value.
void OvSweepProcessorPrivate::splitSecondReading(Reading &reading) const
{
    const OvMeasurementValue &point = reading.point;
    if (point.extra == 0.0)
        return;
    if (const Settings *known = currentSettings(); known && known->minMaxKnown) {
        if (!known->minMaxDetector)
            return;
    } else if (!q->device()->isDeviceType(VorantixZUK4)
               || q->cache()->value(OvVar::DetectorMode) <= float(OvDetector::Rms)) {
        return;
    }

    reading.second = OvMeasurementValue(point.value - point.extra, EMU_DBM, point.frequency, point.timestamp);
    reading.second.sensorIndex = point.sensorIndex;
}

/// Collects the readings of a three-axis probe. Returns true with the Z reading, whose level has
/// then become the magnitude of the three.
///
/// The raw sweep is cut here, at an X reading, so that it always holds whole triples.
bool OvSweepProcessorPrivate::combineAxes(Reading &reading)
{
    writeRawSweep();
    const bool passBegins = reading.timeDomain ? !sweepRunning || headPosition == LastTimeDomainPosition
                                               : reading.frequency == reading.start;
    if (reading.axis == AxisX && passBegins) {
        finishRawSweepOfAxes();
        if (isOutdated(reading))
            return false;
        q->updateSweepStart(raw);
        Q_EMIT q->rawSweepStarted(raw);
        if (isOutdated(reading))
            return false;
    } else if (reading.axis != AxisX && raw.isEmpty()) {
        return false; // the rest of a triple that began before the group did
    }

    raw.append(reading.point);
    Q_EMIT q->rawMeasurementData(reading.point);
    axisReadings[reading.axis] = reading.point;
    if (reading.axis != AxisZ || isOutdated(reading))
        return false;

    reading.point.value = std::hypot(axisReadings[0].value, axisReadings[1].value, axisReadings[2].value);
    magnitude = reading.point;
    return true;
}

void OvSweepProcessorPrivate::finishRawSweepOfAxes()
{
    writeRawSweep();
    if (raw.isEmpty())
        return;
    q->updateSweepFinish(raw);
    Q_EMIT q->rawSweepFinished(raw);
    raw.clear();
}

/// Moves on to the point's position, which at a boundary is the first of a new sweep.
void OvSweepProcessorPrivate::advanceHead(const Reading &reading)
{
    const bool withRaw = !reading.threeAxes;
    const bool atStart = reading.frequency == reading.start;

    if (reading.timeDomain ? sweepRunning && headPosition == LastTimeDomainPosition : atStart && headPosition != 0) {
        finishSweep(withRaw);
        if (isOutdated(reading))
            return;
    }

    if (reading.timeDomain ? !sweepRunning && headPosition == 0 : atStart)
        startSweep(withRaw);
    else
        ++headPosition;
}

void OvSweepProcessorPrivate::startSweep(bool withRaw)
{
    settings.reusable = false; // see Settings
    // A lone point in the head is just the start frequency, read a second time.
    overwriting = groupCounter > 0 || head.count() > 1;
    if (overwriting)
        lastPointRead = false;

    if (withRaw)
        clearRawSweep();
    {
        const SharedHookTime sharedTime(hookTime);
        q->updateSweepStart(head);
        q->updateSweepStart(secondary);
        if (withRaw)
            q->updateSweepStart(raw);
    }
    sweepRunning = true;
    sweepClock.start();

    if (withRaw)
        Q_EMIT q->rawSweepStarted(raw);
    Q_EMIT q->sweepStarted(head);
}

void OvSweepProcessorPrivate::finishSweep(bool withRaw)
{
    sortTraces();
    writeRawSweep();
    {
        // Recordings of the head and of the raw sweep are joined by this time.
        const SharedHookTime sharedTime(hookTime);
        q->updateSweepFinish(head);
        q->updateSweepFinish(secondary);
        if (withRaw)
            q->updateSweepFinish(raw);
    }

    keepFinishedSweep();
    headPosition = 0;
    ++groupCounter;
    sweepRunning = false;
    if (!averageConsumers.isEmpty())
        updateAverage(averageLength);

    sweepTime = sweepClock.isValid() ? Ov::saturatingCast<int>(double(sweepClock.elapsed())) : 0;
    firedTriggers.clear();
    if (std::exchange(stopSweepingRequested, false) && q->device())
        q->device()->setSweeping(false);

    if (withRaw)
        Q_EMIT q->rawSweepFinished(raw);
    if (history.isEmpty()) // a receiver that spins the event loop lets further points trim it
        return;
    // Held here as well, so that a receiver that changes the points detaches the history's copy from this one.
    const OvSweep finished = history.constLast();
    const qint64 sequence = finishedSweeps - 1;
    Q_EMIT q->sweepFinished(history.last());
    historyMayExceed = true;
    const qint64 index = sequence - (finishedSweeps - history.count());
    if (index >= 0 && index < history.count() && !finished.isSharedWith(history.at(int(index))))
        recentMaximum.reset(recentMaximum.length()); // its candidates have the levels from before
}

/// Appends the points that were received since the raw sweep was last seen. Sweep after sweep, they are written over
/// the points of the one before, which saves a heap block for every point.
void OvSweepProcessorPrivate::writeRawSweep()
{
    if (pendingRaw.empty())
        return;
    QList<OvMeasurementValue> &points = raw;
    const int count = int(pendingRaw.size());
    int written = 0;
    if (points.isEmpty() && spareRaw.isDetached()) {
        while (spareRaw.size() > count)
            spareRaw.removeLast();
        written = spareRaw.size();
        std::copy_n(pendingRaw.cbegin(), written, spareRaw.begin());
        points.swap(spareRaw);
    }
    points.reserve(points.size() + count - written);
    for (int i = written; i < count; ++i)
        points.append(pendingRaw[std::size_t(i)]);
    pendingRaw.clear();
}

void OvSweepProcessorPrivate::clearRawSweep()
{
    pendingRaw.clear();
    QList<OvMeasurementValue> &points = raw;
    if (points.isDetached())
        spareRaw.swap(points);
    points.clear();
}

QDateTime OvSweepProcessorPrivate::hookClock()
{
    if (!hookTime.shared)
        return QDateTime::currentDateTime();
    if (hookTime.time.isNull())
        hookTime.time = QDateTime::currentDateTime();
    return hookTime.time;
}

void OvSweepProcessor::finishRunningSweep()
{
    const bool threeAxes = isThreeAxisMode();
    if (threeAxes && d->sweepRunning)
        d->finishRawSweepOfAxes();
    if (!d->sweepRunning)
        return;

    d->synchronized = false;
    d->finishSweep(!threeAxes);
}

void OvSweepProcessor::updateSweepStart(OvSweep &sweep)
{
    // The sweep objects are reused, and would carry the last known position on for ever.
    if (!streamingLogger(device()))
        sweep.setGeoData(OvGeoData());
    sweep.setStartTime(d->hookClock());
}

void OvSweepProcessor::updateSweepFinish(OvSweep &sweep)
{
    if (const OvGpsLoggerDevice *logger = streamingLogger(device()))
        sweep.setGeoData(logger->lastRecord());
    sweep.setStopTime(d->hookClock());
}

int OvSweepProcessor::currentHeadPos() const
{
    return d->headPosition;
}

int OvSweepProcessor::samplesPerSecond() const
{
    return d->samplesPerSecond;
}

int OvSweepProcessor::sweepTime() const
{
    return d->sweepTime;
}
