/*
 * Plays recorded sweeps through the replay processor and checks which of them come out, in what
 * order and in which groups. Recordings are made as ZDR text and parsed, or handed over as a list
 * with a replay device. Playback is driven by a timer, by calls of advancePlayback() or in one go
 * by processSweeps(), and the three are expected to follow the same rules. The sweeps are told
 * apart by their levels, so a lost, repeated or altered sweep shows in the list of numbers.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <QSignalSpy>

using OvTest::recordedSweep;

namespace {

QList<OvSweep> steadyRun(int count)
{
    QList<OvSweep> sweeps;
    for (int i = 0; i < count; ++i)
        sweeps.append(recordedSweep(i));
    return sweeps;
}

/// The numbers that recordedSweep() was given, told by the levels.
QList<int> numbersOf(const QList<OvSweep> &sweeps)
{
    // Sweep n has the level -50 - n, so a first value of -53 gives 3. A sweep without points must
    // not get here, as constFirst() needs one.
    QList<int> numbers;
    for (const OvSweep &sweep : sweeps)
        numbers.append(qRound(-50.0 - sweep.constFirst().value));
    return numbers;
}

OvZdrDocument *documentOf(const QList<OvSweep> &sweeps)
{
    QByteArray text = OvTest::zdrRecording(sweeps);
    return OvZdrDocument::fromXml(&text);
}

struct Player
{
    explicit Player(const QList<OvSweep> &sweeps)
        : replay(documentOf(sweeps), &owner)
    {
    }

    // Declared first so that it outlives replay, which is handed its address. The spies come last
    // because they attach to a finished processor.
    QObject owner;
    OvReplayProcessor replay;
    QSignalSpy started{&replay, &OvReplayProcessor::playbackStarted};
    QSignalSpy stopped{&replay, &OvReplayProcessor::playbackStopped};
    QSignalSpy boundaries{&replay, &OvReplayProcessor::boundaryChanged};
};

} // namespace

class ReplayProcessorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playsARange_data();
    void playsARange();
    void emptyRecordingStartsNothing();
    void loopsWithTheCurrentTime();
    void pauseToggles();
    void announcesNoBoundaryInMidPlayback();
    void stopFromAReceiverIsReportedOnce();
    void abandonedSweepStaysOutOfTheNextRange();
    void followsTheRecordedFrequencies_data();
    void followsTheRecordedFrequencies();
    void followsARangeFinerThanTheDeviceVariables();
    void shortSweepsStartNoGroup_data();
    void shortSweepsStartNoGroup();
    void takesPassesThatBeginAboveTheStartFrequency();
    void readingAVariableDisturbsNothing();
    void receiverMayDetachTheDevice();
    void positionsReachSweepsAndLogger();
    void playsAList();
    void measuresItsRate();
};

// Both ends of a range are indexes and belong to it. A start or stop of -1 stands for the first or
// last sweep, and a stop of 0 also means the end. A start behind the last sweep plays nothing, but
// its end is still reported.
void ReplayProcessorTest::playsARange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<QList<int>>("played");
    QTest::newRow("all") << -1 << -1 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("middle") << 2 << 3 << QList<int>{2, 3};
    QTest::newRow("one") << 1 << 1 << QList<int>{1};
    QTest::newRow("0 is the end") << 3 << 0 << QList<int>{3, 4};
    QTest::newRow("beyond the end") << 5 << -1 << QList<int>{};
}

void ReplayProcessorTest::playsARange()
{
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(QList<int>, played);
    Player player(steadyRun(5));
    // Taken inside the signal, because a receiver of playbackStopped must already find the full
    // list. The later processSweeps() has to yield the same numbers without those of this run in
    // front.
    QList<int> atStop;
    connect(&player.replay, &OvReplayProcessor::playbackStopped, this,
            [&] { atStop = numbersOf(player.replay.sweeps()); });

    player.replay.startPlayback(0, false, start, stop);
    QVERIFY(player.replay.device()->isSweeping());
    QTRY_COMPARE(player.stopped.count(), 1);
    QVERIFY(player.stopped.at(0).at(0).toBool());
    QVERIFY(!player.replay.device()->isSweeping());
    QCOMPARE(atStop, played);
    QCOMPARE(numbersOf(player.replay.processSweeps(start, stop)), played);
}

void ReplayProcessorTest::emptyRecordingStartsNothing()
{
    Player player({});
    player.replay.startPlayback();
    QVERIFY(player.replay.processSweeps().isEmpty());
    QCOMPARE(player.started.count() + player.stopped.count(), 0);
}

void ReplayProcessorTest::loopsWithTheCurrentTime()
{
    Player player(steadyRun(3));
    player.replay.startPlayback(-1, true, 1);
    // No timer is involved, so the five steps are exact and leave four finished sweeps. The first
    // pass and the two repeats announce a start each, which makes three. Looped sweeps carry the
    // present time instead of the recorded one.
    for (int i = 0; i < 5; ++i)
        QVERIFY(player.replay.advancePlayback());
    QCOMPARE(numbersOf(player.replay.sweeps()), (QList<int>{1, 2, 1, 2}));
    QCOMPARE(player.replay.playbackLoopCount(), 2);
    QCOMPARE(player.started.count(), 3);
    QVERIFY(player.started.constLast().at(0).toBool());
    QVERIFY(player.replay.sweep(0).startTime() > OvTest::recordingEpoch().addDays(1));

    // A loop over an empty range has to end here, or it would start over without end.
    player.replay.startPlayback(-1, true, 3);
    QVERIFY(!player.replay.advancePlayback());
}

void ReplayProcessorTest::pauseToggles()
{
    Player player(steadyRun(3));
    player.replay.startPlayback();
    // The same call pauses and resumes. While paused, the event loop runs for 10 ms and the
    // position must not move.
    player.replay.pausePlayback();
    QVERIFY(!player.replay.device()->isSweeping());
    QTest::qWait(10);
    QCOMPARE(player.replay.playbackPosition(), 0);
    player.replay.pausePlayback();
    QTRY_COMPARE(player.stopped.count(), 1);
    QCOMPARE(player.replay.sweeps().size(), 3);
}

void ReplayProcessorTest::announcesNoBoundaryInMidPlayback()
{
    Player player(steadyRun(1));
    player.replay.startPlayback(160); // two ticks outlast the boundary timer
    QTRY_COMPARE(player.stopped.count(), 1);
    QCOMPARE(player.boundaries.count(), 1);
}

void ReplayProcessorTest::stopFromAReceiverIsReportedOnce()
{
    Player player(steadyRun(1));
    // The stop comes from inside the processing of the last sweep. That stop and the regular end
    // of the range must not both be reported.
    connect(&player.replay, &OvReplayProcessor::sweepFinished, this, [&] { player.replay.stopPlayback(); });
    player.replay.processSweeps();
    QCOMPARE(player.stopped.count(), 1);
}

void ReplayProcessorTest::abandonedSweepStaysOutOfTheNextRange()
{
    Player player(steadyRun(4));
    player.replay.startPlayback();
    player.replay.advancePlayback();
    player.replay.stopPlayback();
    QVERIFY(!player.stopped.at(0).at(0).toBool());
    // Sweep 0 was begun but not finished when playback was stopped. Its points must not turn up in
    // the range played next.
    QCOMPARE(numbersOf(player.replay.processSweeps(2, 3)), (QList<int>{2, 3}));
}

void ReplayProcessorTest::followsTheRecordedFrequencies_data()
{
    // Each sweep as its start in MHz and its number of points.
    using Shapes = QList<QPoint>;
    QTest::addColumn<Shapes>("shapes");
    QTest::addColumn<int>("groups");
    QTest::newRow("elsewhere and back") << Shapes{{100, 8}, {200, 8}, {100, 8}} << 3;
    QTest::newRow("wider") << Shapes{{100, 8}, {100, 16}, {100, 16}} << 2;
    // Points lie 1 MHz apart, so 8 points from 100 and 4 points from 104 both end at 107 MHz. The
    // last two rows mark the rule for a shorter sweep: two of them in a row are a new range, while
    // one between full sweeps has merely lost points and stays in its group.
    QTest::newRow("later start") << Shapes{{100, 8}, {104, 4}, {104, 4}} << 2;
    QTest::newRow("earlier stop") << Shapes{{100, 8}, {100, 4}, {100, 4}} << 2;
    QTest::newRow("points lost once") << Shapes{{100, 8}, {100, 4}, {100, 8}} << 1;
}

void ReplayProcessorTest::followsTheRecordedFrequencies()
{
    QFETCH(QList<QPoint>, shapes);
    QFETCH(int, groups);
    QList<OvSweep> sweeps;
    for (const QPoint &shape : qAsConst(shapes))
        sweeps.append(recordedSweep(sweeps.size(), shape.y(), shape.x()));
    Player player(sweeps);

    // The second run starts after the device has followed the recording to its last range. It must
    // find its way back to the first one and come to the same sweeps and groups.
    for (int run = 1; run <= 2; ++run) {
        player.replay.startPlayback(0);
        QTRY_COMPARE(player.stopped.count(), run);
        QCOMPARE(numbersOf(player.replay.sweeps()), (QList<int>{0, 1, 2}));
        QCOMPARE(player.replay.sweep(2).size(), shapes.constLast().y());
        QSet<int> groupIds;
        for (const OvSweep &sweep : player.replay.sweeps())
            groupIds.insert(sweep.groupId());
        QCOMPARE(groupIds.size(), groups);
        QCOMPARE(player.replay.device()->maximumDeviceFrequency(), sweeps.constLast().constLast().frequency);
        if (run == 1)
            QCOMPARE(player.boundaries.count(), groups);
    }
}

void ReplayProcessorTest::followsARangeFinerThanTheDeviceVariables()
{
    QList<OvSweep> sweeps = steadyRun(3);
    for (int number : {1, 2}) {
        // The four points span 2400 Hz. Near 434 a float in MHz moves in steps of about 30 Hz, so
        // a limit such as 433.92 can be rounded past the first or last point. No point may be lost
        // by that.
        for (int i = 0; i < sweeps.at(number).size(); ++i)
            sweeps[number][i].frequency = OvFrequency(433'920'000 + 800 * i, OvFrequency::Hz);
    }
    Player player(sweeps);
    QCOMPARE(numbersOf(player.replay.processSweeps()), (QList<int>{0, 1, 2}));
    QCOMPARE(player.replay.sweep(2).size(), 4);
}

void ReplayProcessorTest::shortSweepsStartNoGroup_data()
{
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<QList<int>>("played");
    // The device variables give the range 100 to 103 MHz, that is 4 points. A first sweep of 2
    // points is therefore known to be short and is still played. A single point at the start
    // frequency is no sweep of its own and is dropped, so number 1 is missing.
    QTest::newRow("first one cut short") << QList<int>{2, 4, 4} << QList<int>{0, 1, 2};
    QTest::newRow("start read twice") << QList<int>{4, 1, 4} << QList<int>{0, 2};
}

void ReplayProcessorTest::shortSweepsStartNoGroup()
{
    QFETCH(QList<int>, points);
    QList<OvSweep> sweeps;
    for (int count : qAsConst(points))
        sweeps.append(recordedSweep(sweeps.size(), count));
    OvReplayDevice device("OvZUK4VorantixDevice", {{"StartFrequency", 100}, {"StopFrequency", 103}}, 0, {},
                          OvFrequency());
    OvReplayProcessor replay(&device, {}, sweeps);
    const int group = replay.currentSweepGroup();
    QTEST(numbersOf(replay.processSweeps()), "played");
    QCOMPARE(replay.currentSweepGroup(), group);
}

void ReplayProcessorTest::takesPassesThatBeginAboveTheStartFrequency()
{
    OvReplayDevice device("OvZUK4VorantixDevice", {{"StartFrequency", 99.5}, {"StopFrequency", 104}}, 0, {},
                          OvFrequency());
    OvReplayProcessor replay(&device, {}, steadyRun(2));
    // The passes run from 100 to 103 MHz within limits of 99.5 and 104. They count as complete,
    // and the recorded start must not overwrite the variable.
    QCOMPARE(numbersOf(replay.processSweeps()), (QList<int>{0, 1}));
    QCOMPARE(device.getVariable(OvVar::StartFrequency, 0), 99.5f);
}

void ReplayProcessorTest::readingAVariableDisturbsNothing()
{
    OvReplayDevice device("OvZUK4VorantixDevice",
                          {{"StartFrequency", 100}, {"StopFrequency", 103}, {"DemodulatorMode", 0}}, 0, {},
                          OvFrequency());
    OvReplayProcessor replay(&device, {}, steadyRun(3));
    QCOMPARE(device.variables().size(), 3);
    // The receiver reads the variables in the midst of playback, when an answer from the device
    // could get between the points of the sweep.
    connect(&replay, &OvSweepProcessor::sweepStarted, this, [&] {
        for (const vid_t vid : device.variables())
            replay.cache()->value(vid);
    });
    QCOMPARE(numbersOf(replay.processSweeps()), (QList<int>{0, 1, 2}));
}

void ReplayProcessorTest::receiverMayDetachTheDevice()
{
    Player player({recordedSweep(0), recordedSweep(1, 4, 200), recordedSweep(2, 4, 200)});
    // The recording moves from 100 to 200 MHz, and the receiver takes the device away inside the
    // signal. processSweeps() must then return with sweep 0 instead of going on without a device.
    connect(&player.replay, &OvSweepProcessor::boundaryChanged, this, [&] { player.replay.setDevice(nullptr); });
    QCOMPARE(numbersOf(player.replay.processSweeps()), QList<int>{0});
}

void ReplayProcessorTest::positionsReachSweepsAndLogger()
{
    QList<OvSweep> sweeps = steadyRun(3);
    sweeps[0].setGeoData(OvTest::recordedPosition(0));
    // In Sydney, with every digit that a float holds.
    OvGeoData precise = OvTest::recordedPosition(2);
    precise.latitude = -3351.5678f;
    precise.longitude = 15112.3456f;
    sweeps[2].setGeoData(precise);
    Player player(sweeps);
    float latitude = 0.0f;
    connect(&player.replay, &OvSweepProcessor::gpsData, this, [&](const OvGeoData &data) { latitude = data.latitude; });

    // Exactly: QCOMPARE would let floats differ in their sixth digit.
    const auto digits = [](float value) { return QString::number(value, 'g', 9); };
    player.replay.startPlayback(0);
    QTRY_COMPARE(player.stopped.count(), 1);
    // Waits again, since the position comes through the logger and may arrive after the end of
    // playback. Nine digits tell two different floats apart.
    QTRY_COMPARE(digits(latitude), digits(precise.latitude));
    QVERIFY(!player.replay.device()->gpsDevice()->isStreaming());
    for (int i = 0; i < sweeps.size(); ++i) {
        const OvGeoData played = player.replay.sweep(i).geoData();
        QCOMPARE(digits(played.latitude), digits(sweeps.at(i).geoData().latitude));
        QCOMPARE(digits(played.longitude), digits(sweeps.at(i).geoData().longitude));
    }
}

void ReplayProcessorTest::playsAList()
{
    OvCalibrationData loss;
    loss.addLevel(OvFrequency(1, OvFrequency::kHz), -3.0);
    loss.addLevel(OvFrequency(1, OvFrequency::GHz), -3.0);
    OvReplayDevice device("OvZLVorantixDevice",
                          {{"StartFrequency", 1000}, {"StopFrequency", 4000}, {"Sensor", OvSensor::Analog}}, 0, {},
                          OvFrequency());
    // Sweeps 0 and 9 lie nine seconds apart, hence the duration. Removing a loss of 3 dB lifts -50
    // to -47, which numbersOf() reads as -3, and -59 to -56, read as 6. Just one of the two
    // entries may apply; both together would give -6 and 3.
    OvReplayProcessor replay(&device, {{"Long CABLE", loss}, {"other", loss}},
                             {recordedSweep(0, 4, 1), recordedSweep(9, 4, 1)});
    QVERIFY(device.isLocked());
    QCOMPARE(replay.playbackDuration(), 9);
    // On this line only points of the analog input pass through the cable.
    QCOMPARE(numbersOf(replay.processSweeps()), (QList<int>{-3, 6}));
}

void ReplayProcessorTest::measuresItsRate()
{
    Player player(steadyRun(2));
    player.replay.startPlayback(-1, true);
    // The loop does not return to the event loop, so no timer adds steps and each update sees ten
    // of them. The counter must then read exactly 100.
    for (int period = 0; period < 120; ++period) {
        for (int i = 0; i < 10; ++i)
            player.replay.advancePlayback();
        player.replay.updatePerformanceCounter();
    }
    QCOMPARE(player.replay.performanceCounter(), 100);
}

OV_TEST_MAIN(ReplayProcessorTest)
#include "tst_replayprocessor.moc"
