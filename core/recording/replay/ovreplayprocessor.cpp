/*
 * Plays recorded sweeps, from a document or a list, through the processing of the base class, with
 * a replay device in place of the analyser. Construction sets up timers and device, applies curves
 * and settings, adopts the device state, and locks the device last if at all. A timer tick, or the
 * loop in processSweeps(), calls advancePlayback(), which plays one sweep and moves the position;
 * finished sweeps gather in a list. Receivers of the signals may stop, restart or move the
 * playback, so position and a transition counter are compared after such calls.
 */
#include "core/recording/replay/ovreplayprocessor_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/zdr/ovzdrheader_p.h"
#include "core/sweep/profiles/ovprofile.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int DefaultDelayMsecs = 1;

// Ties a word in the name of a calibration to the setter for that curve.
struct CurveUse
{
    const char *word;
    void (OvSweepProcessor::*set)(const OvCalibrationData &);
};

// The first word found decides, so a curve named "Antenna cable" is set as the antenna.
constexpr CurveUse curveUses[] = {
    {"antenna", &OvSweepProcessor::setAntenna},     {"cable", &OvSweepProcessor::setCable},
    {"preamp", &OvSweepProcessor::setPreamplifier}, {"attenuator", &OvSweepProcessor::setAttenuator},
    {"probe", &OvSweepProcessor::setProbe},
};

// Each time is cut to whole seconds first: from 10.9 s to 12.1 s counts as 2. An invalid time
// gives -1.
int secondsBetween(const QDateTime &start, const QDateTime &stop)
{
    return start.isValid() && stop.isValid() ? int(stop.toSecsSinceEpoch() - start.toSecsSinceEpoch()) : -1;
}

} // namespace

OvReplayProcessor::OvReplayProcessor(OvZdrDocument *document, QObject *parent, bool lock)
    : OvSweepProcessor(parent)
    , d(std::make_unique<OvReplayProcessorPrivate>())
{
    d->document.reset(document);
    auto *replayDevice = new OvReplayDevice(document, parent);
    setup(replayDevice);
    // The order matters: the settings go in first, then the resulting state is adopted. The lock
    // comes last, because a locked device ignores setVariable().
    applyRecordedSettings();
    adoptDeviceState();
    if (lock)
        replayDevice->lock();
}

OvReplayProcessor::OvReplayProcessor(OvReplayDevice *device, QMap<QString, OvCalibrationData> calibrations,
                                     QList<OvSweep> sweeps, QObject *parent)
    : OvSweepProcessor(parent)
    , d(std::make_unique<OvReplayProcessorPrivate>())
{
    d->recordedSweeps = std::move(sweeps);
    setup(device);
    for (auto it = calibrations.cbegin(); it != calibrations.cend(); ++it) {
        // Looks for the word anywhere in the name, in either case. A calibration that contains
        // none of the words is left out.
        const auto use = std::find_if(std::begin(curveUses), std::end(curveUses), [&it](const CurveUse &candidate) {
            return it.key().contains(QLatin1String(candidate.word), Qt::CaseInsensitive);
        });
        if (use != std::end(curveUses))
            (this->*use->set)(it.value());
    }
    adoptDeviceState();
    device->lock();
}

OvReplayProcessor::~OvReplayProcessor() = default;

void OvReplayProcessor::setup(OvReplayDevice *replayDevice)
{
    // Connected during construction, so receivers that connect directly later on find the sweep
    // already in sweeps().
    connect(this, &OvSweepProcessor::sweepFinished, this, &OvReplayProcessor::sweepPlayed);

    // As children the timers follow the processor into another thread.
    d->playbackTimer.setParent(this);
    d->playbackTimer.setInterval(DefaultDelayMsecs);
    connect(&d->playbackTimer, &QTimer::timeout, this, &OvReplayProcessor::advancePlayback);

    d->rateTimer.setParent(this);
    d->rateTimer.setInterval(OvReplayProcessorPrivate::RatePeriodMsecs);
    connect(&d->rateTimer, &QTimer::timeout, this, &OvReplayProcessor::updatePerformanceCounter);

    setDevice(replayDevice);
}

void OvReplayProcessor::applyRecordedSettings()
{
    const OvZdrDocument &document = *d->document;

    const QMap<QString, QString> settings = document.settings();
    auto *recordedProfile = new OvProfile(
        document.profile(), OvFrequency(settings.value(OvZdr::Setting::StartFrequency).toInt(), OvFrequency::Hz),
        OvFrequency(settings.value(OvZdr::Setting::StopFrequency).toInt(), OvFrequency::Hz));
    // The recorded variables go into the profile before setProfile() hands it over.
    const QMap<QString, double> variables = document.variables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        recordedProfile->updateSetting(it.key(), float(it.value()));
    recordedProfile->setParent(this);
    setProfile(recordedProfile, true);

    setAntenna(document.calibration(OvZdr::Curve::Antenna));
    setCable(document.calibration(OvZdr::Curve::Cable));
    setPreamplifier(document.calibration(OvZdr::Curve::Preamplifier));
    setAttenuator(document.calibration(OvZdr::Curve::Attenuator));
    setManualCalibration(document.manualCalibrationOffset());
    setPeakSuppression(document.suppressionMode());
}

void OvReplayProcessor::adoptDeviceState()
{
    // A value that reached the cache only in mid-playback would count as a change of settings.
    const QMap<QString, quint16> variables = device()->variables();
    for (const vid_t vid : variables) {
        // The call with a wait time only looks the value up, while the other one emits
        // variableRead(). Variables without a value are passed over, as the signal would carry
        // OvVar::NoValue.
        if (!cache()->hasValue(vid) && device()->getVariable(vid, 0) != OvVar::NoValue)
            device()->getVariable(vid);
    }
    d->range = d->initialRange = OvReplayRange::of(*device());
}

int OvReplayProcessor::recordedSweepCount() const
{
    return d->document ? d->document->sweepCount() : d->recordedSweeps.size();
}

int OvReplayProcessor::playbackDuration() const
{
    if (d->document)
        return secondsBetween(d->document->recordingStartDate(), d->document->recordingStopDate());
    if (d->recordedSweeps.isEmpty())
        return -1;
    return secondsBetween(d->recordedSweeps.constFirst().startTime(), d->recordedSweeps.constLast().stopTime());
}

QStringList OvReplayProcessor::missingCalibrations() const
{
    return d->document ? d->document->missingCalibrations() : QStringList();
}

const QList<OvSweep> &OvReplayProcessor::sweeps() const
{
    return d->playedSweeps;
}

// The index counts within the played sweeps that are still kept, not within the recording, and
// must be valid for QList::at().
const OvSweep &OvReplayProcessor::sweep(int index) const
{
    return d->playedSweeps.at(index);
}

void OvReplayProcessor::sweepPlayed(OvSweep &sweep)
{
    d->playedSweeps.append(sweep);
    trimToSweepBufferSize(d->playedSweeps);
}

int OvReplayProcessor::playbackPosition() const
{
    return d->position;
}

// Takes any position; the next advancePlayback() tests it against the range.
void OvReplayProcessor::setPlaybackPosition(int pos)
{
    d->position = pos;
}

void OvReplayProcessor::setPlaybackDelay(int delay)
{
    d->playbackTimer.setInterval(delay);
}

bool OvReplayProcessor::isLoopEnabled() const
{
    return d->loop;
}

void OvReplayProcessor::setLoopEnabled(bool state)
{
    d->loop = state;
    // Switching the loop on again starts the count afresh.
    d->loopCount = state ? 0 : OvReplayProcessorPrivate::NotLooping;
}

int OvReplayProcessor::playbackLoopCount() const
{
    return d->loopCount;
}

qint64 OvReplayProcessor::elapsedPlaybackTime() const
{
    return d->elapsedMsecs;
}

int OvReplayProcessor::performanceCounter() const
{
    // The division is between integers, so a rate below one tick per second reads 0. The running
    // period counts only once it is complete.
    return std::accumulate(d->ratePeriods.cbegin(), d->ratePeriods.cend(), 0)
           / OvReplayProcessorPrivate::RateWindowSeconds;
}

void OvReplayProcessor::updatePerformanceCounter()
{
    // Drops the oldest period and appends the running one: 4, 6, 5 with 7 running become 6, 5, 7.
    std::rotate(d->ratePeriods.begin(), d->ratePeriods.begin() + 1, d->ratePeriods.end());
    d->ratePeriods.back() = std::exchange(d->runningPeriod, 0);
}

void OvReplayProcessor::startPlayback(int delay, bool loop, int start, int stop)
{
    resetMaximum();
    resetDynamicMaximum();
    resetMinimum();
    resetTraceAverage();
    Q_EMIT reset();
    d->grid.clear();
    Q_EMIT boundaryChanged();

    if (delay >= 0)
        setPlaybackDelay(delay);
    // An empty recording ends here: the statistics are reset, but no timer runs and
    // playbackStarted() is not emitted.
    if (!preparePlayback(loop, start, stop))
        return;
    d->playbackTimer.start();
    setDeviceSweeping(true);
    Q_EMIT playbackStarted(false);
}

QList<OvSweep> OvReplayProcessor::processSweeps(int start, int stop)
{
    // A sweep left unfinished by an earlier playback is no part of this range.
    resetHeadData();
    // Runs without the playback timer and blocks until the range is done. The loop has to be off,
    // since a looping playback would keep advancePlayback() returning true.
    if (preparePlayback(false, start, stop)) {
        setDeviceSweeping(true);
        while (advancePlayback()) {
        }
    }
    return d->playedSweeps;
}

bool OvReplayProcessor::preparePlayback(bool loop, int start, int stop)
{
    // A negative bound keeps the previous one: start 5 and stop -1 play from 5 to the old stop.
    if (start >= 0)
        d->startIndex = start;
    if (stop >= 0)
        d->stopIndex = stop;
    setLoopEnabled(loop);
    d->position = d->startIndex;
    // Cleared before the test for an empty recording, so that processSweeps() does not return the
    // sweeps of an earlier run.
    d->playedSweeps.clear();
    if (recordedSweepCount() == 0)
        return false;

    // Taking over the recorded settings has armed it. In mid-playback the announcement would make
    // consumers discard what they have counted.
    stopBoundaryTimer();
    ++d->transitions;
    d->runningPeriod = 0;
    d->rateTimer.start();
    d->elapsedMsecs = 0;
    d->tickClock.start();
    return true;
}

void OvReplayProcessor::pausePlayback(bool pause)
{
    const bool pausing = pause && d->playbackTimer.isActive();
    if (pausing) {
        d->playbackTimer.stop();
        d->rateTimer.stop();
    } else {
        // No playback has been prepared yet, so the boundary timer may still be armed.
        if (!d->tickClock.isValid()) // this is the first start
            stopBoundaryTimer();
        d->rateTimer.start();
        d->playbackTimer.start();
    }
    setDeviceSweeping(!pausing);
    Q_EMIT playbackPaused(pause);
}

void OvReplayProcessor::stopPlayback()
{
    stopPlayback(false);
}

void OvReplayProcessor::stopPlayback(bool finished)
{
    ++d->transitions;
    if (device() && device()->gpsDevice())
        device()->gpsDevice()->setStreaming(false);
    setDeviceSweeping(false);
    d->playbackTimer.stop();
    d->rateTimer.stop();
    Q_EMIT playbackStopped(finished);
}

void OvReplayProcessor::finishPlayback()
{
    // Finishing the last sweep can emit signals whose receivers stop or restart the playback. If
    // the counter went from 3 to 4 meanwhile, another stop here would end the new playback or
    // announce the end twice.
    const int transitions = d->transitions;
    finishRunningSweep();
    if (d->transitions == transitions)
        stopPlayback(true);
}

void OvReplayProcessor::setDeviceSweeping(bool enabled)
{
    if (device())
        device()->setSweeping(enabled);
}

bool OvReplayProcessor::advancePlayback()
{
    ++d->runningPeriod;
    if (d->tickClock.isValid())
        d->elapsedMsecs += d->tickClock.restart();
    else
        d->tickClock.start();

    if (!d->isInRange(recordedSweepCount())) {
        if (d->loop) {
            ++d->loopCount;
            d->position = d->startIndex;
        }
        // A start index behind the last sweep would loop without playing anything: with 10 sweeps
        // and start 12 the position returns to 12, so the playback ends despite the loop.
        if (!d->loop || d->position >= recordedSweepCount()) {
            finishPlayback();
            return false;
        }
        // The argument marks a new round of the loop; startPlayback() passes false.
        Q_EMIT playbackStarted(true);
    }

    // Receivers of the sweep signals may restart the playback or move its position.
    const int position = d->position;
    play(recordedSweepAt(position));
    // If a receiver moved the position from 7 to 20, the next tick plays 20; left at 7, it goes on
    // to 8.
    if (d->position == position)
        ++d->position;
    return true;
}

#include "moc_ovreplayprocessor.cpp"
