// What becomes of the levels: corrections, traces and triggers.

#include "core/values/calibration/ovlevelcalibrationdata.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using OvTest::levelsOf;
using OvTest::Rig;
using Levels = QVector<double>;
using Processor = OvSweepProcessor;

namespace {

OvFrequency megahertz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

// Equal gains at both ends make the correction the same at any frequency the tests use, so
// expected levels can be worked out without regard to the frequency.
OvCalibrationData flatCurve(double gain)
{
    OvCalibrationData curve;
    curve.addLevel(OvFrequency(1, OvFrequency::Hz), gain);
    curve.addLevel(OvFrequency(10, OvFrequency::GHz), gain);
    return curve;
}

// A restart timeout of 0 gives a trigger that fires again in a later sweep, OvTrigger::SingleShot
// one that fires once.
OvTrigger triggerAt(double level, int trace, int restartTimeout)
{
    OvTrigger trigger;
    trigger.setValue(level);
    trigger.assignTrace(trace);
    trigger.setRestartTimeout(restartTimeout);
    trigger.reset(true);
    return trigger;
}

Levels levels(const Rig &rig, int trace)
{
    return levelsOf(rig.processor.trace(trace));
}

/// The held traces worked out the plain way: every point against every sweep of the history.
class PlainTraces
{
public:
    // The window counts finished sweeps. The point just fed comes on top of them, so a window of 3
    // compares up to four levels.
    explicit PlainTraces(int window)
        : m_window(window)
    {
    }

    void setWindow(int window) { m_window = window; }
    // The history is kept on purpose: its entries carry the old group number, by which
    // recentMaximum() passes over them. The cleared head makes the next sweep() fill the traces
    // afresh instead of comparing.
    void startGroup()
    {
        ++m_group;
        m_head.clear();
        m_maximum.clear();
        m_minimum.clear();
        m_dynamicMaximum.clear();
    }

    // Maximum and minimum take over only the level of a later sweep and keep the timestamp of the
    // group's first one, while head and dynamic maximum replace the whole point. Since pointsOf()
    // compares timestamps too, the processor has to follow the same rule. Within a group, no sweep
    // may have more points than the first, because later ones are written by index into the
    // existing lists.
    void sweep(const QList<OvMeasurementValue> &points)
    {
        const bool first = m_head.isEmpty();
        for (int i = 0; i < points.size(); ++i) {
            const OvMeasurementValue &point = points.at(i);
            // Worked out before this sweep joins the history at the end, so the window holds only
            // sweeps finished earlier.
            const OvMeasurementValue recent = recentMaximum(point, i);
            if (first) {
                m_head.append(point);
                m_maximum.append(point);
                m_minimum.append(point);
                m_dynamicMaximum.append(recent);
            } else {
                m_head[i] = point;
                m_maximum[i].value = std::max(m_maximum[i].value, point.value);
                m_minimum[i].value = std::min(m_minimum[i].value, point.value);
                m_dynamicMaximum[i] = recent;
            }
        }
        m_history.append({m_group, m_head});
    }

    /// What a receiver of the finished sweep does to it in the history.
    void changeFinished(int position, double level) { m_history.last().points[position].value = level; }

    QList<OvMeasurementValue> head() const { return m_head; }
    QList<OvMeasurementValue> maximum() const { return m_maximum; }
    QList<OvMeasurementValue> minimum() const { return m_minimum; }
    QList<OvMeasurementValue> dynamicMaximum() const { return m_dynamicMaximum; }

private:
    struct Finished
    {
        int group;
        QList<OvMeasurementValue> points;
    };

    // Starts from the point itself and replaces it only by a strictly higher level. On a tie the
    // newest point therefore wins over the history, while among equal older ones the oldest is
    // kept; the timestamp makes the difference visible.
    OvMeasurementValue recentMaximum(const OvMeasurementValue &point, int position) const
    {
        OvMeasurementValue highest = point;
        // With 5 finished sweeps and a window of 3 the loop starts at index 2, with fewer sweeps
        // than the window at 0. Sweeps of earlier groups use up places in the window as well,
        // although they are skipped below.
        for (int k = std::max(m_history.size() - m_window, 0); k < m_history.size(); ++k) {
            const Finished &older = m_history.at(k);
            if (older.group != m_group || position >= older.points.size())
                continue;
            const OvMeasurementValue &candidate = older.points.at(position);
            // A level counts only if it was taken at the same frequency, not merely at the same
            // position.
            if (candidate.frequency == point.frequency && candidate.value > highest.value)
                highest = candidate;
        }
        return highest;
    }

    int m_window;
    int m_group = 0;
    QList<Finished> m_history;
    QList<OvMeasurementValue> m_head;
    QList<OvMeasurementValue> m_maximum;
    QList<OvMeasurementValue> m_minimum;
    QList<OvMeasurementValue> m_dynamicMaximum;
};

/// Levels and timestamps, which tell which sweep a held point came from.
QStringList pointsOf(const QList<OvMeasurementValue> &points)
{
    QStringList texts;
    for (const OvMeasurementValue &point : points)
        texts.append(QStringLiteral("%1@%2").arg(point.value).arg(point.timestamp));
    return texts;
}

} // namespace

class SweepTracesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corrects_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("sensor");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("corrected");
        // A level of 2, a path that gains 30 dB and a manual offset of 10 dB.
        QTest::newRow("dB") << int(VorantixZU) << 0 << int(EMU_DBM) << -18.0;
        // An offset of 10 dB less a gain of 30 dB leaves -20 dB. For a field strength that is a
        // factor of 10^(-20/20) = 0.1, so 2 becomes 0.2; for a power density it is 10^(-20/10) =
        // 0.01, so the next row expects 0.02.
        QTest::newRow("field") << int(VorantixZU) << 0 << int(EMU_VM) << 0.2;
        QTest::newRow("power") << int(VorantixZU) << 0 << int(EMU_WM2) << 0.02;
        QTest::newRow("unknown unit") << int(VorantixZU) << 0 << 99 << 2.0;
        QTest::newRow("ZL analog input") << int(VorantixZL) << int(OvSensor::Analog) << int(EMU_VOLT) << 0.2;
        // Here the path gain is not taken off and just the manual offset counts: 10 dB on a field
        // strength is a factor of 10^(10/20), the square root of 10.
        QTest::newRow("ZL sensor") << int(VorantixZL) << int(OvSensor::Electric) << int(EMU_VM) << 2 * std::sqrt(10.0);
    }

    void corrects()
    {
        QFETCH(int, line);
        QFETCH(int, sensor);
        QFETCH(int, unit);
        Rig rig{VorantixDeviceType(line)};
        QSignalSpy changes(&rig.processor, &Processor::calibrationChanged);
        // Cable, preamplifier and attenuator make up the path gain: -3 + 43 - 10 = 30 dB. The
        // antenna's 5 is not part of it; it is expected in the extra field of the corrected point
        // instead.
        rig.processor.setAntenna(flatCurve(5));
        rig.processor.setCable(flatCurve(-3));
        rig.processor.setPreamplifier(flatCurve(43));
        rig.processor.setAttenuator(flatCurve(-10));
        rig.processor.setManualCalibration(10);
        QCOMPARE(changes.count(), 5);
        OvSweep raw;
        // Keeps the sweep as the raw signal delivers it, to show further down that the corrections
        // leave the raw levels at what was fed.
        connect(&rig.processor, &Processor::rawSweepFinished, [&raw](const OvSweep &sweep) { raw = sweep; });

        OvMeasurementValue point = rig.points({2}).first();
        point.unitId = quint8(unit);
        point.sensorIndex = quint8(sensor);
        rig.feed({point});
        rig.processor.finishRunningSweep();
        QTEST(rig.processor.sweep(0).first().value, "corrected");
        QCOMPARE(rig.processor.sweep(0).first().extra, 5.0);
        QVERIFY(raw == OvSweep({point}));

        rig.processor.setProbe(flatCurve(20));
        rig.feed({point});
        // With a probe set, the extra field no longer holds the plain antenna gain of 5. The
        // running sweep is enough to see it, so nothing is finished here.
        QCOMPARE(rig.processor.trace(Processor::HeadTrace).first().extra, 10020.0);
    }

    // The order of the steps shows in the numbers. The pair maps -50.5 to -46.5, and -60.5 reaches
    // -50.5 only after the manual 10 dB are added. If the level calibration came first, it would
    // look up -60.5 and the result would differ.
    void levelCalibrationFollowsTheOtherCorrections()
    {
        Rig rig;
        auto *calibration = new OvLevelCalibrationData;
        // As a child of the processor the calibration is freed along with the rig if a comparison
        // fails and the test returns early.
        calibration->setParent(&rig.processor);
        calibration->init();
        calibration->addSweepPair(rig.points({-50.5, -50.5}), rig.points({-46.5, -46.5}));
        calibration->update();
        rig.processor.setLevelCalibration(calibration);
        rig.processor.setManualCalibration(10);

        rig.sweep({-120, -60.5, -120});
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-110, -50.5, -110}));
        rig.processor.setLevelCalibrationEnabled(true);
        rig.sweep({-120, -60.5, -120});
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-110, -46.5, -110}));

        // Deleted while still set and enabled: the processor has to notice and go on with the
        // manual offset alone, giving -50.5 again.
        delete calibration;
        rig.sweep({-120, -60.5, -120});
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-110, -50.5, -110}));
    }

    // Four finished sweeps and a running one, with a window of 3. At the first position the
    // dynamic maximum looks at -70, -60, -50 and the running -55 and gives -50, as the -10 of the
    // first sweep has left the window, while the plain maximum still holds it. The average takes
    // the two newest finished sweeps without the running one: (-60 - 50) / 2 = -55, and (-40 - 60)
    // / 2 = -50 at the second position.
    void keepsTheTraces()
    {
        Rig rig;
        rig.processor.setEnableTraceAverage(true);
        rig.processor.setTraceAverageBufferSize(3);
        rig.sweep({-10, -90, -20});
        rig.sweep({-70, -30, -80});
        rig.sweep({-60, -40, -50});
        rig.sweep({-50, -60, -60});
        rig.feed(rig.points({-55, -65, -70}));

        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-55, -65, -70}));
        QCOMPARE(levels(rig, Processor::LastFinishedTrace), Levels({-50, -60, -60}));
        QCOMPARE(levels(rig, Processor::MaximumTrace), Levels({-10, -30, -20}));
        QCOMPARE(levels(rig, Processor::MinimumTrace), Levels({-70, -90, -80}));
        QCOMPARE(levels(rig, Processor::DynamicMaximumTrace), Levels({-50, -30, -50}));
        QCOMPARE(levels(rig, Processor::AverageTrace), Levels({-55, -50, -55}));

        // Levels collected under another calibration cannot be compared with new ones, so setting
        // one starts the held traces again from the head and empties the average.
        rig.processor.setManualCalibration(0);
        for (const int trace : {Processor::MaximumTrace, Processor::MinimumTrace, Processor::DynamicMaximumTrace,
                                Processor::AverageTrace})
            QCOMPARE(levels(rig, trace), Levels({-55, -65, -70}));
        QCOMPARE(rig.processor.traceAverageBufferCurrentSize(), 0u);

        // The history of the old group stays, but no longer counts.
        rig.processor.advanceGroup();
        rig.sweep({-99, -99, -99});
        // Levels as high as -30 are still in the history, so -99 shows that sweeps of other groups
        // are left out.
        QCOMPARE(levels(rig, Processor::DynamicMaximumTrace), Levels(3, -99));
        QCOMPARE(rig.processor.sweeps().last().groupId(), rig.processor.currentSweepGroup());
    }

    // Feeds the same points to the processor and to PlainTraces and compares the held traces after
    // each sweep. The steps are chosen for the hard cases: equal levels, a high level leaving the
    // window, a window that shrinks or grows, new groups, and levels changed by a receiver.
    void heldTracesMatchAPlainReference()
    {
        // Each step is a sweep, or one of these changes, or a single level: the window becomes that many sweeps.
        // Levels falling for longer than the processor keeps candidates come last.
        const Levels newGroup;
        // The markers are told from sweeps by their value. A sweep step has three levels, so a
        // marker must have fewer, and no two markers may be equal.
        const Levels newRange{0};
        // From then on the processor averages, and keeps the levels of its finished sweeps for that.
        const Levels averaging{1, 1};
        // A receiver raises the middle level of the next finished sweep in the history to the first of these.
        const Levels raiseFinished{5, 5};
        const QVector<Levels> steps = {
            {-50, -40, -30},
            {-50, -40, -30},
            {-60, -40, -20},
            {-70, -70, -70},
            {-70, -70, -70},
            {-70, -70, -70},
            {-45, -90, -90},
            {-95, -45, -95},
            {2},
            {-95, -95, -95},
            {-95, -95, -95},
            {-96, -94, -96},
            newGroup,
            averaging,
            {-97, -97, -97},
            {-98, -98, -98},
            {-99, -99, -99},
            newRange,
            {-10, -20, -30},
            {-10, -20, -30},
            {-5, -50, -50},
            {-60, -60, -60},
            raiseFinished,
            {-60, -60, -60},
            {-60, -60, -60},
            {-60, -5, -60},
            {4},
            {-61, -61, -61},
            {-61, -61, -61},
            {-7, -7, -7},
            {12},
            {-1, -1, -1},
            {-2, -2, -2},
            raiseFinished,
            {-3, -3, -3},
            {-4, -4, -4},
            {-5, -5, -5},
            {-6, -6, -6},
            {-7, -7, -7},
            {-8, -8, -8},
            {-9, -9, -9},
            {-10, -10, -10},
            {-11, -11, -11},
            {-12, -12, -12},
            {-13, -13, -13},
            {-14, -14, -14},
            {-15, -15, -15},
        };
        Rig rig;
        rig.processor.setTraceAverageBufferSize(3);
        PlainTraces plain(3);
        OvFrequency start = megahertz(100);
        std::optional<double> raise;
        QObject receiver;
        // The receiver is destroyed before the optional that the lambda refers to, which ends the
        // connection while the reference is still valid, even when a failed check leaves the test
        // early. The sweep arrives by reference, so the new level goes into the processor's own
        // copy.
        connect(&rig.processor, &Processor::sweepFinished, &receiver, [&raise](OvSweep &sweep) {
            if (raise)
                sweep[1].value = *raise;
        });

        for (int step = 0; step < steps.size(); ++step) {
            const Levels &levels = steps.at(step);
            if (levels == averaging) {
                rig.processor.setEnableTraceAverage(true);
                continue;
            }
            if (levels == raiseFinished) {
                raise = levels.first();
                continue;
            }
            // Has to come before the test for a single level: the marker for a new range is itself
            // one level and would otherwise set the window to 0.
            if (levels == newGroup || levels == newRange) {
                if (levels == newRange) {
                    // Moves on by 200 MHz with a width of 100 MHz, so the first new range is 300
                    // to 400 MHz and shares no frequency with the one before.
                    start = start + megahertz(200);
                    rig.setRange(start, start + megahertz(100));
                } else {
                    rig.processor.advanceGroup();
                }
                plain.startGroup();
                continue;
            }
            if (levels.size() == 1) {
                rig.processor.setTraceAverageBufferSize(uint(levels.first()));
                plain.setWindow(int(levels.first()));
                continue;
            }

            // The points are made once and given to both sides, so that their timestamps agree as
            // well.
            const QList<OvMeasurementValue> points = rig.points(levels);
            rig.feed(points);
            rig.processor.finishRunningSweep();
            plain.sweep(points);
            // The exchange makes a raise count for one sweep. It follows plain.sweep(), since it
            // changes the entry that call has just added. Head, maximum and minimum keep the level
            // as fed; the 5 shows up in the dynamic maximum of the sweeps after it.
            if (std::exchange(raise, std::nullopt))
                plain.changeFinished(1, raiseFinished.first());

            const QByteArray where = "step " + QByteArray::number(step);
            QVERIFY2(pointsOf(rig.processor.trace(Processor::HeadTrace)) == pointsOf(plain.head()), where);
            QVERIFY2(pointsOf(rig.processor.trace(Processor::MaximumTrace)) == pointsOf(plain.maximum()), where);
            QVERIFY2(pointsOf(rig.processor.trace(Processor::MinimumTrace)) == pointsOf(plain.minimum()), where);
            QCOMPARE(pointsOf(rig.processor.trace(Processor::DynamicMaximumTrace)), pointsOf(plain.dynamicMaximum()));
        }
    }

    // The second reading is the level less the distance in the extra field. With 1 dB of manual
    // correction, -50 becomes -49, so the first pass reads -49 - 20 = -69 and the second -49 - 5 =
    // -54. The secondary trace shows the newest pass, while the minimum holds the lowest second
    // reading, -69.
    void keepsTheSecondReadingOfAMinMaxDetector()
    {
        Rig rig;
        rig.set(OvVar::DetectorMode, OvDetector::MinMax);
        rig.processor.setManualCalibration(1);
        for (const double depth : {20.0, 5.0}) {
            QList<OvMeasurementValue> pass = rig.points({-50, -40});
            for (OvMeasurementValue &point : pass)
                point.extra = depth;
            rig.feed(pass);
        }
        QCOMPARE(levels(rig, Processor::SecondaryTrace), Levels({-54, -44}));
        QCOMPARE(levels(rig, Processor::MinimumTrace), Levels({-69, -59}));

        // Back to a plain detector within the group: the distance is no longer a second reading.
        const int group = rig.processor.currentSweepGroup();
        rig.set(OvVar::DetectorMode, OvDetector::Rms);
        QList<OvMeasurementValue> pass = rig.points({-50, -40});
        // Taken for a second reading, this distance would pull the minimum down to -99 and -89.
        for (OvMeasurementValue &point : pass)
            point.extra = 50;
        rig.feed(pass);
        QCOMPARE(rig.processor.currentSweepGroup(), group);
        QCOMPARE(levels(rig, Processor::MinimumTrace), Levels({-69, -59}));
    }

    // The points share one timestamp, so a new pass can be told only by the frequency going back.
    // Within a pass a repeated frequency keeps its highest level: -70, -60, -80 at 200 MHz give
    // -60, even though the pass before ended at -20 there. The minimum keeps the -70 that stood
    // before the higher repeat came, but never sees the -80.
    void lastPointFallsWithoutRisingTimestampsButRepeatsKeepTheHighest()
    {
        Rig rig;
        const auto at = [](double frequency, double level) {
            return OvMeasurementValue(level, EMU_DBM, megahertz(frequency), 1);
        };
        rig.feed({at(100, -50), at(100, -60), at(150, -50), at(150, -45), at(200, -20)});
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-50, -45, -20}));
        rig.feed({at(100, -50), at(150, -50), at(200, -70), at(200, -60), at(200, -80)});
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-50, -50, -60}));
        QCOMPARE(levels(rig, Processor::MaximumTrace), Levels({-50, -45, -20}));
        QCOMPARE(levels(rig, Processor::MinimumTrace), Levels({-50, -50, -70}));
    }

    void tracesStayAlignedWhenPointsAreOutOfStep()
    {
        Rig rig;
        const auto at = [&rig](double frequency, double level) { return rig.point(megahertz(frequency), level); };
        const int group = rig.processor.currentSweepGroup();

        rig.feed({at(100, -1), at(120, -2)});
        // Only the head is dropped. The maximum keeps -1 and -2 from before, and 160 MHz, new in
        // this pass, enters with its own level.
        rig.processor.resetHeadData();
        rig.feed({at(100, -11), at(120, -12), at(160, -14)});
        QCOMPARE(levels(rig, Processor::MaximumTrace), Levels({-1, -2, -14}));

        rig.processor.advanceGroup();
        // The late 120 MHz takes its place by frequency in every trace, not at the end. In the
        // next pass 120 MHz is missing, so head and maximum keep -12 there while the levels behind
        // it must not shift.
        rig.feed({at(100, -11), at(140, -13), at(120, -12), at(160, -14)}); // out of order
        rig.feed({at(100, -21), at(140, -3), at(160, -24), at(180, -25)});  // one skipped, one more
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-21, -12, -3, -24, -25}));
        QCOMPARE(levels(rig, Processor::MaximumTrace), Levels({-11, -12, -3, -14, -25}));

        rig.feed({at(100, -21), at(130, -3)}); // a frequency that the sweep does not have
        // One step comes from advanceGroup(), the other from the foreign 130 MHz, which starts a
        // group of its own.
        QCOMPARE(rig.processor.currentSweepGroup(), group + 2);
    }

    void averageKeepsMoving()
    {
        Rig rig;
        // Asked for before anyone enabled it, the average is a mistake that a host should see, once until it is
        // enabled: a run may ask many times.
        {
            const OvTest::MessageCounter warnings("average requested but not enabled");
            for (int round = 0; round < 2; ++round) {
                // Announces one warning per round although the trace is asked for three times. The
                // counter catches a second one that would otherwise just be printed.
                QTest::ignoreMessage(QtWarningMsg, "WARNING: average requested but not enabled");
                for (int request = 0; request < 3; ++request)
                    rig.processor.trace(Processor::AverageTrace);
                rig.processor.setEnableTraceAverage(true, this);
                rig.processor.trace(Processor::AverageTrace);
                rig.processor.setEnableTraceAverage(false, this);
            }
            QCOMPARE(warnings.count(), 2);
        }

        QSignalSpy switched(&rig.processor, &Processor::traceAverageEnabledChanged);
        // The average is held for each one who asked for it. After this object withdraws, the
        // request made without an owner still stands, so the signal has come just once.
        rig.processor.setEnableTraceAverage(true, this);
        rig.processor.setEnableTraceAverage(true);
        rig.processor.setEnableTraceAverage(false, this);
        QCOMPARE(switched.count(), 1);

        // With a window of 1 no older sweep takes part, so the result is the newest level and not
        // the mean of -15.
        rig.processor.setTraceAverageBufferSize(1);
        rig.sweep(Levels(8000, -10));
        rig.sweep(Levels(8000, -20));
        QCOMPARE(levels(rig, Processor::AverageTrace).last(), -20.0);

        // The history holds two of these sweeps, and a third at the moment it is finished.
        rig.processor.setTraceAverageBufferSize(20);
        rig.processor.setMaxSweepBufferSize(1);
        for (const double level : {-30, -40, -50, -60, -70})
            rig.sweep(Levels(8000, level));
        // The mean of -50, -60 and -70, the three sweeps available when the last one finishes.
        // Although the window allows 20, the -30 and -40 have gone; with them it would be -50.
        QCOMPARE(levels(rig, Processor::AverageTrace).last(), -60.0);

        // The head goes on in the points of a sweep that has left the history, and leaves the newest one alone.
        rig.feed(rig.points(Levels(8000, -80)).mid(0, 2));
        QCOMPARE(levels(rig, Processor::HeadTrace).first(), -80.0);
        QCOMPARE(levels(rig, Processor::HeadTrace).last(), -70.0);
        QCOMPARE(rig.processor.sweeps().last().first().value, -70.0);
    }

    // The sweeps grow from 3 to 20 points, so the higher a position, the fewer sweeps have a level
    // there.
    void averageMatchesAPlainMeanOfGrowingSweeps()
    {
        // A window of many sweeps, of which the older reach fewer positions. Each mean must be the plain one, summed
        // from the oldest sweep on, to the last bit.
        constexpr int window = 12;
        constexpr int longest = 20;
        Rig rig;
        rig.processor.setEnableTraceAverage(true);
        rig.processor.setTraceAverageBufferSize(window);
        const QList<OvMeasurementValue> grid = rig.points(Levels(longest, 0.0));
        // A fixed seed feeds the same levels in each run, so a failure can be repeated.
        QRandomGenerator random(7);

        QVector<Levels> fed;
        for (int count = 3; count <= longest; ++count) {
            QList<OvMeasurementValue> points = grid.mid(0, count);
            Levels sweep;
            for (OvMeasurementValue &point : points) {
                point.value = -100.0 + 100.0 * random.generateDouble();
                sweep.append(point.value);
            }
            rig.feed(points);
            rig.processor.finishRunningSweep();
            fed.append(sweep);

            // A window of 12 averages at most 11 finished sweeps. After the first sweep this is 0,
            // nothing is summed, and the check below passes without comparing.
            const int averaged = std::min(fed.size(), window) - 1;
            const Levels average = levels(rig, Processor::AverageTrace);
            for (int i = 0; i < average.size(); ++i) {
                double sum = 0.0;
                int reaching = 0;
                // Runs from the oldest sweep to the newest because floating-point sums depend on
                // the order and the result is compared without a tolerance.
                for (int k = fed.size() - averaged; k < fed.size(); ++k) {
                    if (i < fed.at(k).size()) {
                        sum += fed.at(k).at(i);
                        ++reaching;
                    }
                }
                const QByteArray where = QByteArray::number(count) + " points, position " + QByteArray::number(i);
                QVERIFY2(reaching == 0 || average.at(i) == sum / reaching, where);
            }
        }
    }

    // The average covers one short sweep and the full one: (-10 - 30) / 2 = -20 and (-20 - 40) / 2
    // = -30. The third position was reached by the full sweep alone and stays at -50; dividing by
    // two there would give -25.
    void averageIgnoresWhatAShortSweepDidNotReach()
    {
        Rig rig;
        rig.feed(rig.points({-10, -20, -30}).mid(0, 2));
        rig.feed(rig.points({-10, -20, -30}).mid(0, 2));
        rig.sweep({-30, -40, -50});
        QCOMPARE(levelsOf(rig.processor.calculateTraceAverageOver(20)), Levels({-20, -30, -50}));
    }

    void suppressesTheImageWhileTheReferenceCoversTheRange()
    {
        Rig rig;
        // Made before the range is changed, so the reference covers the rig's initial range. Its
        // levels are in watts while the sweeps are in dBm, so they have to be converted before
        // they are compared.
        OvSweep watts = rig.points({1e-9, 1e-9}); // -60 dBm
        for (OvMeasurementValue &point : watts)
            point.unitId = EMU_WATT;
        rig.processor.setImageSuppressor(watts);
        rig.processor.setImageSuppressionTolerance(3);

        rig.setRange(megahertz(120), megahertz(180));
        rig.sweep({-58, -56});
        // -58 lies within 3 dB of the reference at -60 and is replaced by the zero level; -56 is 4
        // dB above it and stays.
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({rig.device.zeroLevel(), -56}));
        // The range now reaches beyond the reference, so the sweep stays as it is, even the -58
        // that was suppressed before.
        rig.setRange(megahertz(120), megahertz(220));
        rig.sweep({-58, -56});
        QCOMPARE(levels(rig, Processor::HeadTrace), Levels({-58, -56}));
    }

    // Three triggers with the same level of -40 differ in the trace they watch and in how often
    // they fire. The first sweep stays below the level, and the one on the empty trace has nothing
    // to compare, so label 2 is missing from the result.
    void firesTriggers()
    {
        Rig rig;
        const OvTrigger repeating = triggerAt(-40, Processor::HeadTrace, 0);
        const OvTrigger onEmptyTrace = triggerAt(-40, Processor::AxisXTrace, 0);
        OvTrigger single = triggerAt(-40, Processor::MaximumTrace, OvTrigger::SingleShot);
        single.setDisableSweep(true);
        for (const OvTrigger &trigger : {repeating, onEmptyTrace, single})
            rig.processor.insertTrigger(trigger);
        QStringList fired;
        connect(&rig.processor, &Processor::trigger, [&](const OvTrigger &trigger, const OvMeasurementValue &point) {
            fired << trigger.label() + '@' + QString::number(point.value);
        });

        rig.sweep({-50, -50, -50});
        rig.processor.setTriggersEnabled(true);
        rig.feed(rig.points({-50, -30, -20}));
        // The single shot has fired at -30 in the middle of a sweep, but the device is stopped
        // only later, not from within the running sweep.
        QVERIFY(rig.device.isSweeping());
        rig.sweep({-50, -50, -10});
        QVERIFY(!rig.device.isSweeping());
        // The -20 after the -30 fires nothing, as a trigger fires once per sweep. In the next
        // sweep the repeating one fires again at -10, while the single shot is spent.
        QCOMPARE(fired.join(' '), "1@-30 3@-30 1@-10");

        rig.processor.removeTrigger(repeating);
        // These levels exceed -40, yet the count stays at 3: the repeating trigger is removed and
        // the single shot does not start again.
        rig.sweep({0, 0, 0});
        QCOMPARE(fired.count(), 3);
    }
};

OV_TEST_MAIN(SweepTracesTest)
#include "tst_sweeptraces.moc"
