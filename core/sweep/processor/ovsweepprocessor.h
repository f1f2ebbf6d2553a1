#pragma once

#include "core/device/base/ovvorantixinterface.h"
#include "core/device/tables/ovdevicetypes.h"
#include "core/device/tables/ovdevicevariables.h"
#include "core/ovcore_export.h"
#include "core/sweep/ovsweep.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovgeodata.h"
#include "core/values/ovmeasurementvalue.h"
#include "core/values/triggers/ovtrigger.h"
#include "core/values/units/emconv.h"

#include <QList>
#include <QObject>

#include <memory>

class OvGpsLoggerDevice;
class OvLevelCalibrationData;
class OvProfile;
class OvSweepProcessorPrivate;
class OvVorantixVariablesCache;

/// Turns the measured points of one device into corrected sweeps and keeps their traces.
///
/// Give it a device with setDevice() and connect to its signals. Each point is synchronised to the device's passes,
/// corrected (calibration curves, manual offset, level calibration, peak suppression), placed in the traces and tested
/// against the triggers. A sweep is finished when the first point of the next one arrives. Levels keep the device's
/// unit: the antenna gain or probe factor travels in each point's extra value, for OvMeasurementValue::convertTo().
///
/// A \e group is a run of sweeps taken with unchanged settings. Traces are held and averaged within a group; a change
/// of settings empties them.
///
/// The processor, its device and all receivers live in one thread. The sweep and point signals pass the processor's own
/// objects: copy what you keep.
class OVCORE_EXPORT OvSweepProcessor : public QObject, public OvVorantixInterface
{
    Q_OBJECT
    Q_PROPERTY(int MaxBufferSize READ maxSweepBufferSize WRITE setMaxSweepBufferSize)

public:
    /// The numbers of trace(). Triggers, markers and stored plots refer to traces by them.
    enum TraceId {
        HeadTrace = 0,         ///< The sweep being assembled, overwritten point by point.
        MaximumTrace = 1,      ///< The highest levels since the last reset.
        AverageTrace = 2,      ///< The mean of the recent sweeps; see setEnableTraceAverage().
        MinimumTrace = 3,      ///< The lowest levels since the last reset.
        LastFinishedTrace = 4, ///< The newest finished sweep; the head until two have finished.
        SecondaryTrace = 5,    ///< The second readings of a min/max detector.
        AxisXTrace = 6,        ///< The readings of a three-axis probe, one trace for each axis.
        AxisYTrace = 7,
        AxisZTrace = 8,
        DynamicMaximumTrace = 9, ///< The highest levels among the recent sweeps.
    };
    Q_ENUM(TraceId)
    static constexpr int TraceCount = 10;

    /// Which spurious peaks are removed point by point. Recordings store these numbers.
    enum PeakSuppressionMode : int {
        Suppress10MHzPeaks = 0,
        Suppress20MHzPeaks = 1,
        SuppressZLPeaks = 2,
        SuppressCustomPeaks = 3,
        SuppressionDisabled = 4,
    };
    Q_ENUM(PeakSuppressionMode)

    /// The number of points of a sweep in time-domain mode.
    static constexpr int TimeDomainPointCount = 51;
    /// The number of readings that make one point of a three-axis probe.
    static constexpr int AxisCount = 3;

    explicit OvSweepProcessor(QObject *parent = nullptr);
    ~OvSweepProcessor() override;

    // The device

    /// The variables cache of the device; null without a device.
    OvVorantixVariablesCache *cache() const;
    /// Whether the device measures one frequency over time (no span, or broadband
    /// reception).
    bool isTimeDomainMode() const;
    /// Whether the device delivers an X, a Y and a Z reading for each point.
    bool isThreeAxisMode() const;

    // Assembly

    /// Processes one point as if the device had delivered it. Does nothing without a device.
    void processSweepData(const OvMeasurementValue &value);
    /// The position in the head sweep of the point being processed, or processed last.
    int currentHeadPos() const;
    /// The smoothed number of points read from the device each second.
    int samplesPerSecond() const;
    /// How long the last finished sweep took, in milliseconds.
    int sweepTime() const;

    /// The finished sweeps of this and earlier groups, oldest first.
    const QList<OvSweep> &sweeps() const;
    /// \a index must be valid in sweeps().
    const OvSweep &sweep(int index) const;
    /// The memory that sweeps() may take, in MiB.
    int maxSweepBufferSize() const;

    // Groups

    /// The number of the current group; -1 until there has been a device.
    int currentSweepGroup() const;
    /// The number of sweeps finished in the current group.
    int currentSweepGroupCount() const;
    /// Whether the first sweep of the group is still to finish.
    bool isLearning() const;
    /// Pauses the device, and announces boundaryChanged() 250 ms after the last of these calls.
    void signalBoundaryChanged();

    // Traces

    /// The trace with that TraceId; the head sweep for any other number.
    const OvSweep &trace(int id) const;
    /// The number of sweeps that the average and the dynamic maximum look back on.
    unsigned int traceAverageBufferMaximumSize() const;
    /// How many of those have finished since the average was reset.
    unsigned int traceAverageBufferCurrentSize() const;
    /// Recomputes the average trace for a length of \a n sweeps and returns it. Frequency sweeps are averaged, in the
    /// stored unit, over one sweep less than are available (at most n - 1).
    OvSweep calculateTraceAverageOver(unsigned int n);
    /// The highest of \a value and the points of its frequency at \a index in those of the last \a n \a sweeps that
    /// belong to the current group.
    OvMeasurementValue getDynamicMaximum(const QList<OvSweep> &sweeps, int n, const OvMeasurementValue &value,
                                         int index) const;
    /// Writes the head, the secondary and, unless \a axes is null, the three axis traces at \a index; appends when
    /// \a index lies outside the head sweep.
    void setHeadValues(int index, const OvMeasurementValue &value, const OvMeasurementValue &second,
                       const OvMeasurementValue *axes);
    /// Writes the three held traces at \a index; appends when it lies outside them. An empty \a minimum stands for
    /// \a maximum.
    void setMinMaxValues(int index, const OvMeasurementValue &maximum, const OvMeasurementValue &minimum,
                         const OvMeasurementValue &dynamicMaximum);

    // Corrections

    const OvCalibrationData &antenna() const;
    const OvCalibrationData &probe() const;
    const OvCalibrationData &cable() const;
    const OvCalibrationData &preamlifier() const;
    const OvCalibrationData &attenuator() const;
    /// The offset added to every level, in dB.
    double manualCalibration() const;

    /// Replaces the level calibration. The previous one is deleted if it is a child of the processor.
    void setLevelCalibration(OvLevelCalibrationData *calibration);
    OvLevelCalibrationData *levelCalibration() const;
    void setLevelCalibrationEnabled(bool enabled);
    /// Whether level calibration is switched on and there is one to apply.
    bool levelCalibrationEnabled() const;

    /// The unit that consumers should show; null means the device's own.
    const emu_entry *displayUnit() const;
    /// The level that stands for no signal in the display unit.
    double displayZeroLevel() const;

    // Suppression

    void setPeakSuppression(PeakSuppressionMode mode);
    /// Loads the custom peak list from a file and, with \a select, switches to it. Returns false if the file holds no
    /// configuration; an unreadable or malformed one leaves the previous in force.
    bool setPeakSuppression(const QString &fileName, bool select);
    PeakSuppressionMode peakSuppression() const;
    /// A copy of \a sweep without the custom peaks listed for the device's present settings.
    OvSweep applyPeakSuppressionOnSweep(const OvSweep &sweep);
    /// The same for given settings. \a sensor counts only for the ZL line.
    OvSweep applyPeakSuppressionOnSweep(const OvSweep &sweep, const OvFrequency &rbw, VorantixDeviceType type,
                                        float zeroLevel, int sensor) const;

    float imageSuppressionTolerance() const;
    /// Sets \a value to the device's zero level unless it exceeds \a reference by the tolerance.
    void suppressImage(const OvSweep &reference, OvMeasurementValue &value);

    // Triggers

    /// Appends \a trigger; one without a label is labelled with its number in the list.
    void insertTrigger(OvTrigger trigger);
    void removeTrigger(OvTrigger trigger);
    void removeAllTrigger();
    QList<OvTrigger> triggers() const;
    bool isTriggersEnabled() const;
    /// Tests each trigger against the point of its trace at the head position, provided that point has the frequency of
    /// \a value. A trigger fires at most once in a sweep.
    void processTriggers(const OvMeasurementValue &value);

    // Profile

    /// Makes \a profile (may be null) the current one and, with \a apply, writes its settings to the device. A network
    /// device's server is told its id. The profile is not taken over.
    void setProfile(OvProfile *profile, bool apply);
    OvProfile *profile() const;
    QString profileId() const;

Q_SIGNALS:
    void sweepStarted(OvSweep &sweep);
    void rawSweepStarted(OvSweep &sweep);
    void sweepFinished(OvSweep &sweep);
    /// Carries the uncorrected points of a pass; of a three-axis probe, all three readings of each.
    void rawSweepFinished(OvSweep &sweep);
    /// The last signal for each corrected point.
    void measurementData(OvMeasurementValue &value);
    /// The first signal for each point, as received.
    void rawMeasurementData(OvMeasurementValue &value);
    /// Forwards the records of the device's GPS logger.
    void gpsData(const OvGeoData &data);
    void traceAverageBufferStatus(int maxSize, int currentSize);
    void traceAverageBufferSizeChanged(int oldSize, int newSize);
    void traceAverageEnabledChanged(bool enabled);
    /// Emitted for each point while waiting for the start frequency; true when it has come.
    void synchronizing(bool status);
    /// A burst of setting changes is over.
    void boundaryChanged();
    void deviceChanged();
    void antennaChanged();
    void probeChanged();
    void cableChanged();
    void attenuatorChanged();
    void preamplifierChanged();
    void manualCalibrationChanged();
    /// Accompanies each of the six signals above.
    void calibrationChanged();
    void sweepProfileChanged();
    void trigger(const OvTrigger &trigger, const OvMeasurementValue &value);
    /// The list of triggers changed, or a single-shot trigger fired.
    void triggerChanged();
    /// Emit it to start the data afresh: the processor begins a new group.
    void reset();
    /// Not emitted when the unit changes because a device is bound.
    void displayUnitChanged(const emu_entry *unit);
    void imageSuppressionChanged(const OvSweep &reference);

public Q_SLOTS:
    /// The average is computed while at least one \a consumer asks for it. Null stands for the processor itself.
    void setEnableTraceAverage(bool enabled, QObject *consumer = nullptr);
    void setTraceAverageBufferSize(uint n);

    // Each of these traces starts again as a copy of the head sweep.
    void resetTraceAverage();
    void resetMaximum();
    void resetDynamicMaximum();
    void resetMinimum();

    /// Sets the reference sweep of suppressImage(); an empty one switches image suppression off.
    void setImageSuppressor(const OvSweep &normal);
    /// In dB for logarithmic units, in percent of the reference level for linear ones.
    void setImageSuppressionTolerance(float tolerance);
    /// Sets the level of a point of the head sweep; false if there is none at \a index.
    bool updateValue(int index, double value);

    // Each of these also resets the average and the held traces.
    void setAntenna(const OvCalibrationData &antenna);
    void setProbe(const OvCalibrationData &probe);
    void setCable(const OvCalibrationData &cable);
    void setPreamplifier(const OvCalibrationData &preamplifier);
    void setAttenuator(const OvCalibrationData &attenuator);
    void setManualCalibration(double decibels);

    void setDisplayUnit(const emu_entry *unit);
    void setTriggersEnabled(bool enabled);
    /// Limits sweeps() to \a mebibytes, at least 1.
    void setMaxSweepBufferSize(int mebibytes);

    /// Abandons the running sweep and waits for the start frequency. The traces keep their points.
    void resetHeadData();
    /// Starts a new group with empty traces and returns its number.
    int advanceGroup(bool triggerBoundaryChange = false);
    /// Requests the device variables that processing needs; true if none was missing.
    bool ensureCached();
    /// Reads and processes up to 100 of the device's queued points.
    void measurementData();

    void variableChanged(vid_t vid, float previousValue, float currentValue);
    void gpsDeviceChanged(OvGpsLoggerDevice *current, OvGpsLoggerDevice *old);
    /// Announces the boundary, restarts the device's sweep and lets it go on sweeping.
    void emitBoundaryChanged();

protected:
    void deviceChanged(OvVorantixDevice *previous, OvVorantixDevice *current) override;

    /// Called for the head, the secondary and the raw sweep when a sweep starts: sets the start time, one reading of
    /// the clock for all three. In three-axis mode the raw sweep starts and finishes with the X reading, two readings
    /// before the others.
    virtual void updateSweepStart(OvSweep &sweep);
    /// Called likewise when a sweep finishes: sets the stop time, again one for all three, and the GPS logger's last
    /// record.
    virtual void updateSweepFinish(OvSweep &sweep);

    /// Finishes the running sweep, if any, with the usual hooks and signals. For sources that end, where no further
    /// point will do it.
    void finishRunningSweep();
    /// Drops a pending boundary announcement. Sweeping that it paused stays off.
    void stopBoundaryTimer();
    /// Says where the passes of this group begin. Otherwise the processor expects them at the start
    /// frequency, and drops a pass or two before it learns of another.
    void setGroupStartFrequency(const OvFrequency &frequency);
    /// Removes the oldest of \a sweeps until they fit into maxSweepBufferSize().
    void trimToSweepBufferSize(QList<OvSweep> &sweeps) const;

private:
    friend class OvSweepProcessorPrivate;
    const std::unique_ptr<OvSweepProcessorPrivate> d;
};
