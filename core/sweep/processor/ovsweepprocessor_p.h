#pragma once

#include "core/sweep/processor/ovslidingmaximum_p.h"
#include "core/sweep/processor/ovsweepprocessor.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <array>
#include <vector>

class OvPeakSuppression;
class OvPeakSuppressionCustom;
class OvPeakSuppressionFixed;
class OvPeakSuppressionFixedZL;
class OvVorantixVariablesCache;
class QTimer;

/// The state of an OvSweepProcessor and the stages that a point passes through.
///
/// A receiver of any signal may detach the device or start a new group. So the stages hold no
/// reference into a trace across a signal, and ask isOutdated() before they go on.
class OvSweepProcessorPrivate : public QObject
{
public:
    static constexpr qint64 BytesPerMebibyte = 1024 * 1024;
    /// What a point is taken to cost, its share of the list included. Not sizeof: the number of sweeps that a limit
    /// keeps should not depend on the build.
    static constexpr qint64 BytesPerPoint = 48;

    /// One point on its way through the stages, with the settings it was measured under.
    struct Reading
    {
        OvMeasurementValue point;
        OvMeasurementValue second; ///< The lower level of a min/max detector; else empty.
        OvFrequency frequency;     ///< The point's, snapped to the ends of the range.
        OvFrequency start;
        OvFrequency stop;
        /// Who measured it. Until the next signal or hook it is the current device; then isOutdated() tells.
        const OvVorantixDevice *device = nullptr;
        int group = OvSweep::NoGroup;
        int axis = 0;
        bool lowFrequencyLine = false;
        bool timeDomain = false;
        bool spanSnaps = false;
        bool threeAxes = false;

        bool isInRange() const { return frequency >= start && frequency <= stop; }
    };

    /// What points are measured under, as the device and its variables cache tell, with the range already normalised.
    ///
    /// Looking it all up costs more than the rest of a point, so it is kept as long as the cache holds the same values
    /// and the device stays. A device does not change its line or its frequency unit without a change of variables;
    /// should one do so all the same, the next sweep asks it again.
    struct Settings
    {
        const OvVorantixDevice *device = nullptr;
        const OvVorantixVariablesCache *cache = nullptr; ///< The device's.
        quint64 revision = 0;
        bool reusable = false; ///< Nothing was missing from the cache, so that asking again would ask nobody.
        OvFrequency start;
        OvFrequency stop;
        bool timeDomain = false;
        bool threeAxes = false;
        bool staticSensor = false;
        bool spanSnaps = false; ///< The span is wide enough for points to be pulled onto its ends.
        bool lowFrequencyLine = false;
        bool minMaxKnown = false; ///< Whether minMaxDetector holds, or the detector has to be asked for.
        bool minMaxDetector = false;
    };

    /// The levels of one of the newest finished sweeps, laid out flat for the average.
    struct FinishedLevels
    {
        OvSweep sweep; ///< Shares the points with the history, so that a change to them there detaches the two.
        qint64 sequence = -1;
        int unitId = -1; ///< Of every point; -1 when they differ.
        std::vector<double> levels;
        /// The points as well, where the sweep is short enough, for the dynamic maximum to take them from.
        std::vector<OvMeasurementValue> points;
    };

    explicit OvSweepProcessorPrivate(OvSweepProcessor *processor);
    ~OvSweepProcessorPrivate() override;

    std::array<OvPeakSuppression *, 4> suppressors() const;
    void resetSuppressors();
    bool exceedsHistoryLimit(const QList<OvSweep> &sweeps) const;
    void trimHistory();

    // ovsweepprocessor_assembly.cpp
    /// Whether a receiver or a hook has let go of the device or started a new group since \a reading was read.
    bool isOutdated(const Reading &reading) const { return reading.group != group || !q->device(); }
    bool hasArmedTriggers() const { return triggersEnabled && !triggers.isEmpty(); }
    const Settings *currentSettings() const;
    const Settings &settingsForPoint();
    void takeSettings();
    bool readSettings(Reading &reading);
    void normalizeRange(Reading &reading) const;
    bool acceptFrequency(Reading &reading);
    bool synchronize(const Reading &reading);
    void followUnsynchronized(const OvFrequency &frequency);
    void splitSecondReading(Reading &reading) const;
    bool combineAxes(Reading &reading);
    void finishRawSweepOfAxes();
    void advanceHead(const Reading &reading);
    void startSweep(bool withRaw);
    void finishSweep(bool withRaw);
    void writeRawSweep();
    void clearRawSweep();
    /// The time for a hook to stamp a sweep with: the one that the hooks running now share, or else the clock's.
    QDateTime hookClock();

    // ovsweepprocessor_corrections.cpp
    void correct(Reading &reading);
    void applyCurves(Reading &reading, bool lowFrequencyLine);
    double linearFactorFor(double decibels, int unitId);
    void suppressPeaks(Reading &reading, bool lowFrequencyLine);
    void noteCurves();
    void resetHeldTraces();

    // ovsweepprocessor_traces.cpp
    const OvSweep &trace(int id) const;
    std::array<OvSweep *, 9> positionalTraces();
    void sortTraces();
    bool place(Reading &reading);
    const OvMeasurementValue *axesOf(const Reading &reading) const;
    qint64 recentMaximumAt(int position, const OvMeasurementValue &point) const;
    OvMeasurementValue dynamicMaximumAt(int position, const OvMeasurementValue &point) const;
    OvMeasurementValue dynamicMaximumAt(int position, const OvMeasurementValue &point, qint64 found) const;
    bool holdsRecentPoint(int position, qint64 sequence) const;
    void noteRecentPoint(int position, qint64 sequence);
    void setHeadValues(int index, const OvMeasurementValue &value, const OvMeasurementValue &second,
                       const OvMeasurementValue *axes);
    void setMinMaxValues(int index, const OvMeasurementValue &highest, const OvMeasurementValue &lowest,
                         const OvMeasurementValue &recentHighest);
    void appendPoint(const Reading &reading);
    void mergeRepeatedPoint(const Reading &reading);
    bool seekHead(const OvFrequency &frequency);
    void overwritePoint(const Reading &reading);
    void placeTimeDomainPoint(const Reading &reading);
    void flattenHeldTraces();
    void keepFinishedSweep();
    const FinishedLevels *keepFinishedLevels();
    void releaseFinishedLevels(qint64 sequence);
    const FinishedLevels *finishedLevelsAt(int historyIndex) const;
    std::size_t finishedLevelsSlot(qint64 sequence) const
    {
        return std::size_t(sequence) & (finishedLevels.size() - 1);
    }
    void updateAverage(unsigned int length);

    OvSweepProcessor *const q;

    // Assembly
    Settings settings;
    int headPosition = 0;
    bool synchronized = false;
    bool sweepRunning = false;
    bool settingsChanged = false; ///< The next wrap of frequencies may still be of the old settings.
    bool overwriting = false;     ///< An earlier sweep has laid out the head's frequencies.
    bool lastPointRead = false;   ///< The running sweep has had a reading of the head's last frequency.
    OvFrequency lastUnsynchronizedFrequency;
    std::array<OvMeasurementValue, OvSweepProcessor::AxisCount> axisReadings;
    OvMeasurementValue magnitude;
    QList<OvSweep> history;
    qint64 historyLimit = 32 * BytesPerMebibyte;
    /// Whether the history or its limit has changed since the history was last found within the limit. Only the
    /// processor changes the history, and the receivers of a finished sweep the one they are handed.
    bool historyMayExceed = true;
    qint64 finishedSweeps = 0; ///< Ever appended to the history; numbers them for the recent maximum.
    /// The points of a sweep that left the history unshared, for the next head to write into.
    QList<OvMeasurementValue> spareHead;
    /// The points received in the running sweep, which go into the raw sweep before anyone sees it again.
    std::vector<OvMeasurementValue> pendingRaw;
    /// The points of the last raw sweep, if nobody else holds them, for the next one to write into.
    QList<OvMeasurementValue> spareRaw;

    int samplesPerSecond = 0;
    int sampleCounter = 0;
    int sweepTime = 0;
    QElapsedTimer sweepClock;
    /// While the hooks of one sweep start or finish run, the time that the first of them read from the clock, so
    /// that the head, the secondary and the raw sweep carry the same time however long the hooks take.
    struct HookTime
    {
        bool shared = false; ///< the hooks of one start or finish are running
        QDateTime time;      ///< null until one of them has read the clock
    } hookTime;
    QElapsedTimer rateClock;

    // Groups
    int group = OvSweep::NoGroup;
    int groupCounter = 0; ///< Sweeps finished in the group.
    OvFrequency groupStartFrequency;
    QTimer *const boundaryTimer;
    bool sweepingBeforeBoundary = false;

    // Traces
    OvSweep head;
    OvSweep secondary;
    OvSweep raw;
    OvSweep average;
    OvSweep maximum;
    OvSweep minimum;
    OvSweep dynamicMaximum;
    OvSlidingMaximum recentMaximum; ///< The dynamic maximum's candidates from the history.
    /// For each position of the dynamic maximum, the number of the finished sweep whose point it holds, if it was
    /// placed from there and nothing has written over it since.
    std::vector<qint64> dynamicMaximumSources;
    std::array<OvSweep, OvSweepProcessor::AxisCount> axisTraces;
    /// A ring over the numbers of the newest finished sweeps, as many as the average and the history hold.
    std::vector<FinishedLevels> finishedLevels;
    /// Room for working out the average, kept from one sweep to the next.
    struct
    {
        std::vector<double> sums;
        std::vector<int> endsAt;
        std::vector<int> units;
    } averageRoom;
    int averageStart = 0; ///< The group counter at the last reset of the average.
    unsigned int averageLength = 20;
    QList<QObject *> averageConsumers;
    /// Whether a host has been told that it asks for the average while nobody enabled it. Told
    /// once until the average is next enabled, since a run may ask for it many times.
    mutable bool averageMisuseTold = false;

    // Corrections
    OvCalibrationData antenna;
    OvCalibrationData cable;
    OvCalibrationData attenuator;
    OvCalibrationData preamplifier;
    OvCalibrationData probe;
    bool noCurves = true; ///< None of the five curves above holds a point.
    double manualCorrection = 0.0;
    struct LinearFactor
    {
        bool known = false;
        double decibels = 0.0;
        int unitId = 0;
        double factor = 1.0;
    } lastLinearFactor;
    QPointer<OvLevelCalibrationData> levelCalibration;
    bool levelCalibrationEnabled = false;
    const emu_entry *displayUnit = nullptr;

    // Suppression
    OvSweepProcessor::PeakSuppressionMode suppressionMode = OvSweepProcessor::SuppressionDisabled;
    const std::unique_ptr<OvPeakSuppressionFixed> comb10MHz;
    const std::unique_ptr<OvPeakSuppressionFixed> comb20MHz;
    const std::unique_ptr<OvPeakSuppressionFixedZL> lowFrequencySuppressor;
    const std::unique_ptr<OvPeakSuppressionCustom> customSuppressor;
    OvSweep imageReference;
    float imageTolerance = 0.0f;

    // Triggers
    QList<OvTrigger> triggers;
    QList<OvTrigger> firedTriggers; ///< In the running sweep.
    bool triggersEnabled = false;
    bool stopSweepingRequested = false;

    QPointer<OvProfile> profile;
    QString profileId;
};

// Asked for every point, so that they are inline.

/// The flat levels of the history sweep at \a historyIndex, if they are kept and the sweep is as it was.
inline const OvSweepProcessorPrivate::FinishedLevels *OvSweepProcessorPrivate::finishedLevelsAt(int historyIndex) const
{
    if (finishedLevels.empty())
        return nullptr;
    const qint64 sequence = finishedSweeps - history.count() + historyIndex;
    const FinishedLevels &kept = finishedLevels[finishedLevelsSlot(sequence)];
    const OvSweep &sweep = history.at(historyIndex);
    // As the copy shares the points, any change to them in the history detaches one from the other.
    return kept.sequence == sequence && kept.sweep.isSharedWith(sweep) ? &kept : nullptr;
}

/// The number of the finished sweep whose point at \a position is the highest of the window, NoneHigher when \a point
/// stands, Unknown when the window has to be scanned.
inline qint64 OvSweepProcessorPrivate::recentMaximumAt(int position, const OvMeasurementValue &point) const
{
    if (recentMaximum.length() != int(averageLength))
        return OvSlidingMaximum::Unknown;
    const int length = int(std::min<qint64>(averageLength, history.count()));
    return recentMaximum.find(position, point.frequency, group, finishedSweeps - length, point.value);
}

inline OvMeasurementValue OvSweepProcessorPrivate::dynamicMaximumAt(int position, const OvMeasurementValue &point,
                                                                    qint64 found) const
{
    if (found == OvSlidingMaximum::NoneHigher)
        return point;
    if (found >= 0) {
        const int index = int(found - (finishedSweeps - history.count()));
        if (const FinishedLevels *kept = finishedLevelsAt(index); kept && position < int(kept->points.size()))
            return kept->points[std::size_t(position)];
        return history.at(index).at(position);
    }
    const int length = int(std::min<qint64>(averageLength, history.count()));
    return q->getDynamicMaximum(history, length, point, position);
}

/// Whether the dynamic maximum at \a position is the point of the finished sweep \a sequence, which is as it was.
inline bool OvSweepProcessorPrivate::holdsRecentPoint(int position, qint64 sequence) const
{
    if (sequence < 0 || position >= int(dynamicMaximumSources.size())
        || dynamicMaximumSources[std::size_t(position)] != sequence)
        return false;
    const qint64 index = sequence - (finishedSweeps - history.count());
    return index >= 0 && index < history.count() && finishedLevelsAt(int(index));
}

inline void OvSweepProcessorPrivate::noteRecentPoint(int position, qint64 sequence)
{
    if (dynamicMaximumSources.size() < std::size_t(dynamicMaximum.count()))
        dynamicMaximumSources.resize(std::size_t(dynamicMaximum.count()), OvSlidingMaximum::Unknown);
    if (position < int(dynamicMaximumSources.size()))
        dynamicMaximumSources[std::size_t(position)] = sequence;
}
