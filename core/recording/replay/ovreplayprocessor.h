#pragma once

#include "core/ovcore_export.h"
#include "core/sweep/processor/ovsweepprocessor.h"

#include <QList>
#include <QMap>
#include <QVector>

#include <memory>

class OvReplayDevice;
class OvReplayProcessorPrivate;
class OvZdrDocument;

/// Plays a recording through the ordinary sweep processing, one recorded sweep per timer tick.
///
/// A recording holds only the settings it began with. Where its sweeps change their frequencies, the
/// playback starts a new group and moves the device's range along, as the live processor did.
///
/// Consumers cannot tell it from a live processor. As there, a sweep is finished by the first point of the next, so
/// sweepFinished() comes one tick after a sweep's points; the last sweep is finished just before playbackStopped(true).
/// Sweeps carry their recorded times and positions, except that a looping playback stamps them with the current time.
class OVCORE_EXPORT OvReplayProcessor : public OvSweepProcessor
{
    Q_OBJECT

public:
    /// Plays \a document, of which it takes ownership, with the recorded profile and calibration. The replay device it
    /// creates becomes a child of \a parent; without one, the caller deletes device() after the processor. \a lock
    /// protects the device's variables from being changed.
    OvReplayProcessor(OvZdrDocument *document, QObject *parent, bool lock = true);
    /// Plays \a sweeps on \a device, which is locked and stays the caller's. A key of \a calibrations names its curve's
    /// use by containing "antenna", "cable", "preamp", "attenuator" or "probe".
    OvReplayProcessor(OvReplayDevice *device, QMap<QString, OvCalibrationData> calibrations, QList<OvSweep> sweeps,
                      QObject *parent = nullptr);
    ~OvReplayProcessor() override;

    int recordedSweepCount() const;
    /// The raw sweep \a index of the recording; empty when there is none.
    OvSweep recordedSweepAt(int index);
    /// The length of the recording in seconds, or -1 when it is unknown.
    int playbackDuration() const;
    /// The labels of the recorded curves that the playback has to do without;
    /// see OvZdrDocument::setCalibrationDatabases().
    QStringList missingCalibrations() const;

    /// Plays the range within this call, without resetting the traces, and returns sweeps(). \a start and \a stop are
    /// those of startPlayback().
    QList<OvSweep> processSweeps(int start = -1, int stop = -1);

    /// The processed sweeps of this playback, oldest first, as many as maxSweepBufferSize() allows.
    const QList<OvSweep> &sweeps() const;
    const OvSweep &sweep(int index) const;

    /// The index of the next recorded sweep to play.
    int playbackPosition() const;
    bool isLoopEnabled() const;
    /// How often the playback has started over; -1 when it does not loop.
    int playbackLoopCount() const;
    /// Milliseconds from the start of the playback to its latest tick.
    qint64 elapsedPlaybackTime() const;
    /// Sweeps played per second, averaged over the last ten seconds.
    int performanceCounter() const;

public Q_SLOTS:
    /// Resets the traces and plays the sweeps \a start to \a stop, both included, one every \a delay milliseconds. A
    /// negative argument keeps the previous value (at first: 1 ms, everything), and a \a stop of 0 means to the end. A
    /// recording without sweeps starts nothing and emits nothing.
    void startPlayback(int delay = -1, bool loop = false, int start = -1, int stop = -1);
    /// Pauses a running playback when \a pause is set and resumes in every other case, so that calls without an
    /// argument toggle. playbackPaused() repeats the argument.
    void pausePlayback(bool pause = true);
    void stopPlayback();

    void setPlaybackPosition(int pos);
    /// The milliseconds between two sweeps, 1 at first: a pace for plots that someone watches. 0 plays each sweep as
    /// soon as the one before is processed, as a report should.
    void setPlaybackDelay(int delay);
    void setLoopEnabled(bool state);

    /// Plays one sweep. Returns false when the playback has ended instead.
    bool advancePlayback();
    /// Keeps \a sweep in sweeps().
    void sweepPlayed(OvSweep &sweep);
    /// Closes one 100 ms period of the rate measurement.
    void updatePerformanceCounter();

Q_SIGNALS:
    void playbackStarted(bool loopRestart);
    /// \a finished is true at the end of the range, false after stopPlayback().
    void playbackStopped(bool finished);
    void playbackPaused(bool paused);

protected:
    void updateSweepStart(OvSweep &sweep) override;
    void updateSweepFinish(OvSweep &sweep) override;

private:
    void setup(OvReplayDevice *replayDevice);
    void applyRecordedSettings();
    void adoptDeviceState();

    bool preparePlayback(bool loop, int start, int stop);
    void finishPlayback();
    void stopPlayback(bool finished);
    void setDeviceSweeping(bool enabled);

    void play(const OvSweep &recorded);
    void playGeoData(const OvGeoData &record);
    void followSettings(const OvSweep &recorded);
    bool lengthensGroup(const QVector<OvFrequency> &grid) const;
    bool continuesGroup(const QVector<OvFrequency> &grid);
    void beginGroup(const QVector<OvFrequency> &grid);
    void feed(const OvSweep &recorded);

    const std::unique_ptr<OvReplayProcessorPrivate> d;
};
