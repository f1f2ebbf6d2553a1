/*
 * Records the sweeps of a simulated device into a ZDR file, replays the file and compares both
 * sides point by point. A table of scenarios names the device line, what to set before the
 * recorder starts and what to measure while it runs. One data-driven test takes each scenario
 * through the tree reader, the stream reader and a file cut in its last sweep. The live processor
 * derives times and positions from its pass number, so a lost or misplaced sweep shows. A second
 * test checks how a device behind a switch device is recorded.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/device/virtual/ovswitchdevice.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/recording/recorder/ovzdrrecorderbackend.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <functional>

namespace {

/// A live run on the simulated device, in which every pass has its own times and position.
class LiveRun : public OvSweepProcessor
{
public:
    explicit LiveRun(VorantixDeviceType line)
        : m_analyser(line)
    {
        setDevice(&m_analyser);
        setManualCalibration(1.5);
    }
    // Detaches the device, because m_analyser is destroyed before the base class, which would
    // otherwise be left with a pointer to a dead object.
    ~LiveRun() override { setDevice(nullptr); }

    void set(vid_t variable, float value) { m_analyser.setVariable(variable, value); }
    void tune(float start, float stop)
    {
        set(OvVar::StartFrequency, start);
        set(OvVar::StopFrequency, stop);
    }

    void measure(int passes)
    {
        ensureCached(); // first: values that arrive count as changes, which pause the device
        m_analyser.setSweeping(true);
        // m_pass runs on from one call to the next, so the passes of a scenario that measures
        // several times keep distinct times. Four calls of three passes use the numbers 0 to 11.
        for (int i = 0; i < passes; ++i, ++m_pass) {
            m_analyser.generateData();
            for (int portion = 0; portion < 10; ++portion)
                measurementData();
        }
    }

    /// The simulated device knows no axes, so their readings are made here.
    void measureAxes(int passes, int points, int stepKHz, int firstAxis)
    {
        ensureCached();
        for (int i = 0; i < passes; ++i, ++m_pass) {
            // The readings of one frequency come one after the other, one for each axis, before
            // the frequency steps on. With a step of 10 kHz the first AxisCount readings are at
            // 900 kHz and the next at 910 kHz; a step of 0 leaves them all at 900 kHz, as the time
            // domain needs.
            for (int reading = 0; reading < points * AxisCount; ++reading) {
                OvMeasurementValue value(1e-6 * (1 + m_pass + reading), EMU_TESLA,
                                         OvFrequency(900 + reading / AxisCount * stepKHz, OvFrequency::kHz));
                value.sensorIndex = quint8(firstAxis + reading % AxisCount);
                processSweepData(value);
            }
        }
    }

protected:
    // Pass 3 starts three seconds after the epoch and stops 250 ms later. Both hooks read m_pass,
    // which is raised only once the pass is through.
    void updateSweepStart(OvSweep &sweep) override { sweep.setStartTime(OvTest::recordingEpoch().addSecs(m_pass)); }
    void updateSweepFinish(OvSweep &sweep) override
    {
        sweep.setStopTime(OvTest::recordingEpoch().addSecs(m_pass).addMSecs(250));
        sweep.setGeoData(OvTest::recordedPosition(m_pass));
    }

private:
    OvPreviewVorantixDevice m_analyser;
    int m_pass = 0;
};

using Step = std::function<void(LiveRun &)>;

// One row of the test. The step prepare runs before the recorder is given the processor, measure
// between its start and its stop, so changes made in measure happen in the middle of a recording.
struct Scenario
{
    const char *name;
    VorantixDeviceType line;
    Step prepare;
    Step measure;
};

const Scenario scenarios[] = {
    {"steady", VorantixZUK4, [](LiveRun &) {}, [](LiveRun &run) { run.measure(5); }},
    {"low frequency", VorantixZL, [](LiveRun &run) { run.set(OvVar::Sensor, OvSensor::Electric); },
     [](LiveRun &run) { run.measure(5); }},
    {"changes of range", VorantixZUK4, [](LiveRun &) {},
     [](LiveRun &run) {
         run.measure(3);
         run.tune(2400, 2500);
         run.measure(3);
         run.tune(2400, 2450);
         run.measure(3);
         run.tune(5150, 5350);
         run.measure(3);
     }},
    {"time domain", VorantixZUK4,
     [](LiveRun &run) {
         // Equal start and stop frequencies put the run into the time domain.
         run.tune(950, 950);
         run.ensureCached();
     },
     [](LiveRun &run) { run.measure(5); }},
    {"broadband", VorantixZUK4, [](LiveRun &run) { run.set(OvVar::ReceiverConfiguration, OvReceiver::Broadband); },
     [](LiveRun &run) { run.measure(5); }},
    {"into time domain and out", VorantixZUK4, [](LiveRun &) {},
     [](LiveRun &run) {
         run.measure(3);
         run.tune(900, 900);
         run.measure(3);
         run.tune(900, 1100);
         run.measure(3);
     }},
    {"three axes", VorantixZL,
     [](LiveRun &run) {
         // The sensor is set to the YZ value, while the readings carry indices counted from the XY
         // value on.
         run.set(OvVar::Sensor, OvSensor::StaticYZ);
         run.set(OvVar::Dimension, OvDimension::ThreeAxes);
     },
     [](LiveRun &run) { run.measureAxes(5, 11, 10, OvSensor::StaticXY); }},
    {"three axes in time domain", VorantixZL,
     [](LiveRun &run) {
         run.set(OvVar::Sensor, OvSensor::MagneticYZ);
         run.set(OvVar::Dimension, OvDimension::ThreeAxes);
         run.tune(900, 900);
     },
     [](LiveRun &run) { run.measureAxes(5, OvSweepProcessor::TimeDomainPointCount, 0, OvSensor::MagneticXY); }},
};

} // namespace

class RecordAndReplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaysEverySweep_data();
    void replaysEverySweep();
    void recordsASwitchDeviceAsItsAnalyser();
};

void RecordAndReplayTest::replaysEverySweep_data()
{
    // The column index points into scenarios. The cut is tried with the tree reader only, so each
    // scenario gives three rows and not four.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<bool>("cut");
    for (int i = 0; i < int(std::size(scenarios)); ++i) {
        QTest::addRow("%s, tree", scenarios[i].name) << i << false << false;
        QTest::addRow("%s, stream", scenarios[i].name) << i << true << false;
        QTest::addRow("%s, cut", scenarios[i].name) << i << false << true;
    }
}

void RecordAndReplayTest::replaysEverySweep()
{
    QFETCH(int, index);
    QFETCH(bool, streamed);
    QFETCH(bool, cut);
    const Scenario &scenario = scenarios[index];
    const QTemporaryDir folder;
    QFile file(folder.filePath("run.zdr"));

    LiveRun run(scenario.line);
    scenario.prepare(run);
    // Declared after run and so destroyed before it, while the processor that it was given still
    // exists.
    OvSweepRecorder recorder;
    recorder.setProcessor(&run);
    recorder.setBackend(new OvZdrRecorderBackend(file.fileName()));
    recorder.start();
    scenario.measure(run);
    recorder.stop();
    QList<OvSweep> live = run.sweeps();
    // Guards against a comparison of nothing with nothing, and leaves sweeps to compare after a
    // cut has taken the last.
    QVERIFY(live.size() >= 4);
    if (cut) {
        // As a kill in the middle of the last sweep leaves it.
        const QByteArray text = OvTest::readFile(file.fileName());
        // The text keeps all of the last sweep but its end tag. Such a sweep does not count as
        // whole, so the live list gives up its last one too.
        OvTest::writeFile(file.fileName(), text.left(text.lastIndexOf("</Sweep>")));
        live.removeLast();
    }

    QObject owner;
    OvZdrDocument *recording = streamed ? new OvZdrDocument(&file) : OvZdrDocument::fromXml(&file);
    QVERIFY2(recording, qPrintable(OvZdrDocument::lastError()));
    OvReplayProcessor replay(recording, &owner);
    QCOMPARE(replay.displayUnit(), run.displayUnit());
    // As plots do. A value that was still to be fetched would count as a change of settings.
    connect(&replay, &OvSweepProcessor::sweepStarted, this, [&] { replay.cache()->value(OvVar::CenterFrequency); });
    const QList<OvSweep> replayed = replay.processSweeps();

    QCOMPARE(replayed.size(), live.size());
    for (int i = 0; i < live.size(); ++i) {
        const OvSweep &expected = live.at(i);
        const OvSweep &actual = replayed.at(i);
        QCOMPARE(actual.startTime(), expected.startTime());
        QCOMPARE(actual.stopTime(), expected.stopTime());
        QCOMPARE(actual.geoData().latitude, expected.geoData().latitude);
        QCOMPARE(actual.size(), expected.size());
        for (int k = 0; k < expected.size(); ++k) {
            QCOMPARE(actual.at(k).frequency, expected.at(k).frequency);
            QCOMPARE(actual.at(k).unitId, expected.at(k).unitId);
            QCOMPARE(float(actual.at(k).value), float(expected.at(k).value)); // six digits are stored
        }
    }
}

// The variable is set through the switch device, yet the document must hold it beside the class
// name of the ZL analyser that the switch device wraps.
void RecordAndReplayTest::recordsASwitchDeviceAsItsAnalyser()
{
    OvPreviewVorantixDevice analyser(VorantixZL);
    auto *setUp = new OvSwitchDevice(&analyser);
    setUp->setVariable(OvVar::StopFrequency, 950);
    OvSweepProcessor processor;
    processor.setDevice(setUp);

    OvZdrDocument document;
    document.addSettings(&processor);
    QCOMPARE(document.settings().value("Class"), "OvZLVorantixDevice");
    QCOMPARE(document.variables().value("StopFrequency"), 950.0);
}

OV_TEST_MAIN(RecordAndReplayTest)
#include "tst_recordandreplay.moc"
