// How points become sweeps and groups, and what the processor does with its device.

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/sweep/processor/ovsweepprocessorinterface.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QSignalSpy>

#include <optional>

using OvTest::levelsOf;
using OvTest::Rig;
using Levels = QVector<double>;
using Processor = OvSweepProcessor;

namespace {

OvFrequency megahertz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

/// Collects the sweeps of one signal.
class Sweeps : public QObject, public QList<OvSweep>
{
public:
    // Each sweep is copied while the signal is being emitted, so the list does not depend on what
    // the processor does with its own object afterwards. With this object as the context, the
    // connection ends when the collector is destroyed.
    Sweeps(Processor *processor, void (Processor::*signal)(OvSweep &))
    {
        connect(processor, signal, this, [this](const OvSweep &sweep) { append(sweep); });
    }
};

/// Hooks that take as long as on a busy machine: each lets the clock move on before it returns.
class SlowHooks : public OvTest::Processor
{
public:
    using OvTest::Processor::Processor;

protected:
    // The base hook runs first because the wait needs the start time it has set. On return the
    // clock is past that time, so a second reading for the same sweep would differ and show up in
    // a comparison.
    void updateSweepStart(OvSweep &sweep) override
    {
        OvTest::Processor::updateSweepStart(sweep);
        waitForTheClockToPass(sweep.startTime());
    }
    void updateSweepFinish(OvSweep &sweep) override
    {
        OvTest::Processor::updateSweepFinish(sweep);
        waitForTheClockToPass(sweep.stopTime());
    }

private:
    static void waitForTheClockToPass(const QDateTime &time)
    {
        // The loop ends only when the clock reads strictly later than the stamp. QDateTime counts
        // milliseconds, so this spins for about one of them.
        while (QDateTime::currentDateTime() <= time) {
        }
    }
};

} // namespace

class SweepAssemblyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsComeInOrder()
    {
        // Declared before the rig so that it is destroyed after it: the connections below have no
        // context object and last as long as the processor.
        QStringList log;
        Rig rig;
        const auto note = [&](auto signal, const char *name) {
            connect(&rig.processor, signal, [&log, name] { log << name; });
        };
        note(&Processor::rawMeasurementData, "raw");
        note(&Processor::synchronizing, "sync");
        note(&Processor::traceAverageBufferStatus, "average");
        note(&Processor::rawSweepFinished, "rawFinished");
        note(&Processor::sweepFinished, "finished");
        note(&Processor::rawSweepStarted, "rawStarted");
        note(&Processor::sweepStarted, "started");
        note(&Processor::trigger, "trigger");
        // The overload has to be named because measurementData is also a function without
        // arguments, which reads from the device.
        note(qOverload<OvMeasurementValue &>(&Processor::measurementData), "point");
        OvTrigger trigger;
        trigger.setValue(-20);
        trigger.reset(true);
        rig.processor.insertTrigger(trigger);
        rig.processor.setTriggersEnabled(true);
        rig.processor.setEnableTraceAverage(true);

        // This point lies above the trigger level of -20 but comes before a sweep start, so it
        // yields only "raw sync": no trigger, and no place in a sweep.
        rig.device.deliver({rig.point(megahertz(200), -1)});
        // The first of these points opens a sweep and the second joins it. The return to 100 MHz
        // then closes that sweep before opening the next, which is why "finished" precedes the
        // second "started", and -10 exceeds -20 and fires the trigger.
        rig.device.deliver(rig.points({-50, -60}) << rig.point(megahertz(100), -10));

        QCOMPARE(log.join(' '), "raw sync raw sync rawStarted started point raw point "
                                "raw average rawFinished finished rawStarted started trigger point");
        QCOMPARE(levelsOf(rig.processor.sweep(0)), Levels({-50, -60}));
        QVERIFY(rig.processor.sweep(0).startTime().isValid());
        QVERIFY(rig.processor.sweep(0).stopTime() >= rig.processor.sweep(0).startTime());
    }

    void readsInBatchesOnceTheSettingsAreKnown()
    {
        Rig rig;
        // With the sweep time invalidated and the device silent, the first call must leave all 150
        // points queued and only ask for the missing variable. Once the answer is in, one call
        // takes 100 points and leaves 50.
        rig.device.queue.append(rig.points(Levels(150, -80)));
        rig.device.answersReads = false;
        rig.device.cache()->invalidate(OvVar::SweepTime);
        rig.processor.measurementData();
        QCOMPARE(rig.device.queue.count(), 150);
        QCOMPARE(rig.device.reads.last(), vid_t(OvVar::SweepTime));

        rig.device.emitVariableRead(OvVar::SweepTime, 100);
        rig.processor.measurementData();
        QCOMPARE(rig.device.queue.count(), 50);
    }

    void findsTheStart_data()
    {
        QTest::addColumn<double>("reportedStart");
        QTest::addColumn<double>("firstPoint");
        QTest::addColumn<int>("sweeps");
        // A sweep is finished by the start of the next, so four passes leave three finished sweeps
        // if the first pass is recognised at once.
        QTest::newRow("a little below") << 100.0 << 99.995 << 3;
        QTest::newRow("a coarse float") << 3500.1 << 3500.1 << 3;
        // The first point stays above the reported start, so only the jump back from the stop
        // reveals where a pass begins. One finished sweep out of four passes means that recording
        // began with the third.
        QTest::newRow("above, learnt from the wrap") << 100.0 << 100.5 << 1;
    }

    void findsTheStart()
    {
        QFETCH(double, reportedStart);
        QFETCH(double, firstPoint);
        QFETCH(int, sweeps);
        Rig rig;
        rig.setRange(megahertz(reportedStart), megahertz(4000));
        const int group = rig.processor.currentSweepGroup();
        for (int pass = 0; pass < 4; ++pass)
            rig.feed({rig.point(megahertz(firstPoint), -80), rig.point(megahertz(4000.005), -70)});
        // Points slightly outside the reported range, such as 4000.005 MHz against 4000 MHz, must
        // not count as a change of settings.
        QCOMPARE(rig.processor.currentSweepGroup(), group);
        QCOMPARE(rig.processor.sweeps().count(), sweeps);
    }

    void pointOutOfRangeStartsAGroupExceptOnASwitch()
    {
        Rig rig;
        rig.sweep({-80, -70});
        const int group = rig.processor.currentSweepGroup();
        // Written straight into the device's values, so the processor has to find out from the
        // points that the range has grown.
        rig.device.values[OvVar::StopFrequency] = 300;

        // The switch case has to come first, while the group is still the one noted above. The
        // same point without the switch flag then opens a new group, which learns afresh, drops
        // the maximum trace and picks up the new stop frequency, while the earlier sweep stays in
        // the history.
        rig.device.extraTypes = VorantixSwitch;
        rig.feed({rig.point(megahertz(300), -60)});
        QCOMPARE(rig.processor.currentSweepGroup(), group);

        rig.device.extraTypes = 0;
        rig.feed({rig.point(megahertz(300), -60)});
        QVERIFY(rig.processor.currentSweepGroup() > group);
        QVERIFY(rig.processor.isLearning());
        QVERIFY(rig.processor.trace(Processor::MaximumTrace).isEmpty());
        QCOMPARE(rig.processor.cache()->frequency(OvVar::StopFrequency), megahertz(300));
        QCOMPARE(rig.processor.sweeps().count(), 1);
    }

    void cutsTimeDomainEvery51Points()
    {
        Rig rig;
        rig.set(OvVar::ReceiverConfiguration, OvReceiver::Broadband);
        // 103 points make two sweeps of 51 and one point of a third. Point 60 is therefore point 9
        // of the second sweep.
        for (int i = 0; i < 103; ++i)
            rig.feed({rig.point(megahertz(1), i == 60 ? -10 : i == 5 ? -90 : -50)});

        QCOMPARE(rig.processor.sweeps().count(), 2);
        QCOMPARE(rig.processor.sweep(1).count(), 51);
        QCOMPARE(rig.processor.sweep(1).at(9).value, -10.0);
        // The points were fed at 1 MHz, but time domain sweeps carry one frequency set by the
        // processor.
        QCOMPARE(rig.processor.sweep(1).at(9).frequency, megahertz(150));
        // In the time domain a single extreme fills the whole trace, so one peak gives 51 equal
        // values. The average below is flat as well: the deviations from -50 add up to -40 + 2 *
        // 40 = 40, spread over 3 * 51 = 153 values.
        QCOMPARE(levelsOf(rig.processor.trace(Processor::MaximumTrace)), Levels(51, -10));
        QCOMPARE(levelsOf(rig.processor.trace(Processor::MinimumTrace)), Levels(51, -90));
        // Two sweeps and the head, with the dip once and the peak twice.
        QCOMPARE(rig.processor.trace(Processor::AverageTrace).at(0).value, -50 + 40.0 / 153);
    }

    void combinesThreeAxes_data()
    {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<bool>("timeDomain");
        QTest::newRow("magnetic") << int(OvSensor::MagneticXY) << false;
        QTest::newRow("static, time domain") << int(OvSensor::StaticYZ) << true;
    }

    void combinesThreeAxes()
    {
        QFETCH(int, sensor);
        QFETCH(bool, timeDomain);
        const int count = timeDomain ? Processor::TimeDomainPointCount : 3;
        // Readings arrive as X, Y, Z in turn, three for each combined point. Their combined level
        // is the root of 4 + 9 + 36, which is 7.
        Levels readings;
        for (int i = 0; i < count; ++i)
            readings += {2, 3, 6};

        // Two processors fed in turns must not mix their axes.
        Rig rig(VorantixZL), other(VorantixZL);
        for (Rig *each : {&rig, &other}) {
            each->set(OvVar::Sensor, sensor);
            each->set(OvVar::Dimension, OvDimension::ThreeAxes);
            // A span of zero is what puts the processor into the time domain here.
            if (timeDomain)
                each->set(OvVar::SpanFrequency, 0);
        }
        const Sweeps raw(&rig.processor, &Processor::rawSweepFinished);
        const QList<OvMeasurementValue> pass = rig.points(readings);
        // The feed begins with a stray Y and Z, which must be dropped since their X is missing.
        // Two whole passes follow. The other processor gets the same points times 100, so any
        // shared axis state would spoil the level of 7.
        for (const OvMeasurementValue &point : pass.mid(1, 2) + pass + pass) {
            rig.feed({point});
            other.feed({point * 100});
        }
        // No further start follows to close the second sweep, so it is finished by hand.
        rig.processor.finishRunningSweep();

        QCOMPARE(raw.count(), 2);
        QCOMPARE(rig.processor.sweeps().count(), 2);
        for (int i = 0; i < 2; ++i) {
            // The raw sweep keeps all the single readings, three times as many as the combined
            // sweep below.
            QCOMPARE(levelsOf(raw.at(i)), readings);
            QVERIFY(raw.at(i).startTime().isValid());
            QCOMPARE(rig.processor.sweep(i).count(), count);
            QCOMPARE(rig.processor.sweep(i).last().value, 7.0);
        }
        QCOMPARE(levelsOf(rig.processor.trace(Processor::AxisXTrace)), Levels(count, 2));
        QCOMPARE(levelsOf(rig.processor.trace(Processor::AxisYTrace)), Levels(count, 3));
        QCOMPARE(levelsOf(rig.processor.trace(Processor::AxisZTrace)), Levels(count, 6));
    }

    void limitsTheHistory()
    {
        Rig rig;
        rig.processor.setMaxSweepBufferSize(4096);
        QCOMPARE(rig.processor.property("MaxBufferSize").toInt(), 4096);
        // A negative size must not empty the history: ten sweeps of 2000 points still fit
        // afterwards.
        rig.processor.setMaxSweepBufferSize(-5);
        for (int i = 0; i < 12; ++i)
            rig.sweep(Levels(2000, -i));
        // This start point closes the twelfth sweep. The sweeps hold the levels 0 to -11, so with
        // ten kept the oldest is the one at -2.
        rig.feed({rig.point(megahertz(100), -80)});
        QCOMPARE(rig.processor.sweeps().count(), 10);
        QCOMPARE(rig.processor.sweep(0).first().value, -2.0);
    }

    void reactsToVariables_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("vid");
        QTest::addColumn<bool>("newGroup");
        QTest::addColumn<bool>("paused");
        QTest::newRow("bandwidth") << int(VorantixZUK4) << int(OvVar::ResolutionBandwidth) << true << true;
        // A variable the processor does not know is treated with the same caution as the
        // bandwidth: new group and pause.
        QTest::newRow("unknown") << int(VorantixZUK4) << 999 << true << true;
        // The preamplifier opens a group without a pause. It is also the one row where a sweep
        // reset must be the last write to the device.
        QTest::newRow("preamplifier") << int(VorantixZUK4) << int(OvVar::Preamplifier) << true << false;
        QTest::newRow("display only") << int(VorantixZUK4) << int(OvVar::DisplayRange) << false << false;
        QTest::newRow("detector") << int(VorantixZUK4) << int(OvVar::DetectorMode) << false << false;
        QTest::newRow("sensor") << int(VorantixZL) << int(OvVar::Sensor) << true << true;
    }

    void reactsToVariables()
    {
        QFETCH(int, line);
        QFETCH(int, vid);
        Rig rig{VorantixDeviceType(line)};
        const int group = rig.processor.currentSweepGroup();
        rig.device.setVariable(vid, 1);
        QTEST(rig.processor.currentSweepGroup() > group, "newGroup");
        QTEST(!rig.device.isSweeping(), "paused");
        QCOMPARE(rig.device.writes.last().first == OvVar::UsbResetSweep, vid == OvVar::Preamplifier);
    }

    void announcesABurstOfChangesOnce()
    {
        Rig rig;
        QSignalSpy boundaries(&rig.processor, &Processor::boundaryChanged);
        // Changes pause the device at once, but the boundary is announced later and once for both.
        // Afterwards the device must be back in the state it had before the burst, whether
        // sweeping or not. The values differ between the rounds so that each write is a real
        // change.
        for (const bool sweeping : {true, false}) {
            rig.device.setSweeping(sweeping);
            rig.device.setVariable(OvVar::SweepTime, sweeping ? 5 : 6);
            rig.device.setVariable(OvVar::AttenuationFactor, sweeping ? 10 : 20);
            QVERIFY(!rig.device.isSweeping());
            QVERIFY(boundaries.wait());
            QCOMPARE(rig.device.isSweeping(), sweeping);
        }
        QCOMPARE(boundaries.count(), 2);
        QCOMPARE(rig.device.sweepResets, 2);
    }

    void resumesSweepingThatBeganDuringABurst()
    {
        Rig rig;
        QSignalSpy boundaries(&rig.processor, &Processor::boundaryChanged);
        rig.device.setSweeping(false);
        rig.device.setVariable(OvVar::SweepTime, 5);
        // Sweeping is switched on while the boundary is still pending, and the next change pauses
        // it again. The state to restore is this later one, not the idle state from the start of
        // the burst.
        rig.device.setSweeping(true);
        rig.device.setVariable(OvVar::SweepTime, 6);
        QVERIFY(boundaries.wait());
        QVERIFY(rig.device.isSweeping());
    }

    void displayUnitFollowsTheSensor()
    {
        Rig rig(VorantixZL);
        rig.processor.setDisplayUnit(emu_find(EMU_DBUT));
        QCOMPARE(rig.processor.displayZeroLevel(), -200.0);
        // A static sensor can still be shown in dBµT, so the unit chosen by the user stays. The
        // electric sensor has no use for a tesla unit and falls back to V/m.
        rig.set(OvVar::Sensor, OvSensor::StaticXY);
        QCOMPARE(rig.processor.displayUnit(), emu_find(EMU_DBUT));
        rig.set(OvVar::Sensor, OvSensor::Electric);
        QCOMPARE(rig.processor.displayUnit(), emu_find(EMU_VM));
    }

    void survivesLosingTheDevice()
    {
        Rig rig;
        // The device is taken away from inside the signal, while its points are still being
        // handled. The third point closes the first sweep and triggers this, and nothing may be
        // recorded or read from the device after it.
        connect(&rig.processor, &Processor::sweepFinished, [&rig] { rig.processor.setDevice(nullptr); });
        QSignalSpy boundaries(&rig.processor, &Processor::boundaryChanged);
        rig.device.setVariable(OvVar::SweepTime, 5);
        rig.device.deliver(rig.points({-80, -70}) + rig.points({-60, -50}));
        QCOMPARE(rig.processor.sweeps().count(), 1);
        QVERIFY(!rig.processor.cache());
        // The change made before the loss left a boundary pending, which still has to be announced
        // without a device.
        QVERIFY(boundaries.wait());

        const int group = rig.processor.currentSweepGroup();
        // The processor no longer listens to this device, so of the two events here only the reset
        // may raise the group number, by exactly one.
        rig.device.setVariable(OvVar::SweepTime, 6);
        Q_EMIT rig.processor.reset();
        QCOMPARE(rig.processor.currentSweepGroup(), group + 1);
    }

    void takesPositionsFromTheGpsLogger()
    {
        Rig rig;
        // The device is the parent and deletes the logger.
        auto *logger = new OvGpsLoggerDevice(&rig.device);
        rig.device.connectGpsDevice(logger);
        QSignalSpy records(&rig.processor, &Processor::gpsData);
        OvGeoData record;
        record.time = QDateTime::currentDateTimeUtc();
        record.latitude = 4807.5;
        record.longitude = 1131.25;
        record.satellites = 7;
        logger->playGeoData(record);
        QTRY_VERIFY(records.count() >= 2);

        rig.sweep({-80, -70});
        QCOMPARE(rig.processor.sweep(0).geoData().satellites, record.satellites);
        // Once the stream stops, a new sweep must carry no position instead of repeating the last
        // known one.
        logger->setStreaming(false);
        rig.sweep({-80, -70});
        QVERIFY(rig.processor.sweep(1).geoData().isEmpty());

        rig.processor.setDevice(nullptr);
        records.clear();
        // The logger is still alive and emitting, but detaching the device must have cut its link
        // to the processor too.
        Q_EMIT logger->gpsRecordRead(record);
        QVERIFY(records.isEmpty());
    }

    void stampsTheSweepsOfOneFinishAlike()
    {
        Rig rig;
        SlowHooks processor;
        processor.setDevice(&rig.device);
        processor.stopBoundaryTimer();
        Sweeps finished(&processor, &Processor::sweepFinished);
        Sweeps raw(&processor, &Processor::rawSweepFinished);
        // The second start point closes the first sweep, and finishRunningSweep closes the second.
        // Raw and processed sweeps must share one pair of stamps although the hooks let the clock
        // move on between them.
        for (const OvMeasurementValue &point : rig.points({-80, -70}) + rig.points({-80, -70}))
            processor.processSweepData(point);
        processor.finishRunningSweep();

        QCOMPARE(finished.count(), 2);
        QCOMPARE(raw.count(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(raw[i].startTime(), finished[i].startTime());
            QCOMPARE(raw[i].stopTime(), finished[i].stopTime());
            QVERIFY(finished[i].stopTime() > finished[i].startTime());
        }
    }

    void tellsConsumersOfAChange()
    {
        struct Consumer : OvSweepProcessorInterface
        {
            void processorChanged(Processor *previous, Processor *current) override
            {
                // Each call adds three entries. The last one shows that processor() already
                // returns the new processor during the callback.
                calls << previous << current << processor();
            }
            QVector<Processor *> calls;
        } consumer;
        Rig rig;
        Processor idle;

        consumer.setProcessor(&idle);
        // Setting the same processor again must stay silent, so the list below holds two calls,
        // not three.
        consumer.setProcessor(&idle);
        QVERIFY(!consumer.isProcessorReady());
        consumer.setProcessor(&rig.processor);
        QVERIFY(consumer.isProcessorReady());
        QCOMPARE(consumer.calls, QVector<Processor *>({nullptr, &idle, &idle, &idle, &rig.processor, &rig.processor}));

        // The next processor may well get the address of one that was destroyed.
        std::optional<Processor> shortLived(std::in_place);
        consumer.setProcessor(&*shortLived);
        shortLived.reset();
        QVERIFY(!consumer.processor() && !consumer.isProcessorReady());
        consumer.calls.clear();
        // emplace builds the new processor in the same storage, hence at the old address.
        // Comparing addresses alone would miss the change, yet the consumer must be told, with
        // null as the previous processor.
        consumer.setProcessor(&shortLived.emplace());
        QCOMPARE(consumer.calls, QVector<Processor *>({nullptr, &*shortLived, &*shortLived}));

        shortLived.reset();
        consumer.calls.clear();
        // The pointer already reads null after the destruction, but the first call still reports
        // the change. Only the second is a repeat and stays silent.
        consumer.setProcessor(nullptr);
        consumer.setProcessor(nullptr);
        QCOMPARE(consumer.calls, QVector<Processor *>({nullptr, nullptr, nullptr}));
    }
};

OV_TEST_MAIN(SweepAssemblyTest)
#include "tst_sweepassembly.moc"
