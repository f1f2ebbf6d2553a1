#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/recording/recorder/ovcsvrecorderbackend.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/recording/recorder/ovzdrrecorderbackend.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using OvTest::recordedSweep;
using Document = std::unique_ptr<OvZdrDocument>;

namespace {

/// A recorder on the simulated device, with a file of its own.
struct Rig
{
    explicit Rig(const QString &format, const QString &fileName = QString())
        : path(fileName.isEmpty() ? folder.filePath("run." + format) : fileName)
    {
        processor.setDevice(&device);
        recorder.setProcessor(&processor);
        if (format == "zdr")
            recorder.setBackend(new OvZdrRecorderBackend(path));
        else
            recorder.setBackend(new OvCsvRecorderBackend(path));
    }

    void deliver(OvSweep sweep)
    {
        Q_EMIT processor.rawSweepFinished(sweep);
        Q_EMIT processor.sweepFinished(sweep);
    }

    QByteArray text() const { return OvTest::readFile(path); }
    Document read() const
    {
        QByteArray content = text();
        return Document(OvZdrDocument::fromXml(&content));
    }

    QTemporaryDir folder;
    QString path;
    OvPreviewVorantixDevice device{VorantixZUK4};
    OvSweepProcessor processor;
    OvSweepRecorder recorder;
    QSignalSpy errors{&recorder, &OvSweepRecorder::error};
};

/// While it lives, no file of this process can grow beyond a size.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{rlim_t(bytes), m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    rlimit m_previous{};
};

void addFormatRows()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("zdr") << "zdr";
    QTest::newRow("csv") << "csv";
}

} // namespace

class SweepRecorderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void needsABackend();
    void recordsOnlyWhileStarted_data() { addFormatRows(); }
    void recordsOnlyWhileStarted();
    void followsItsProcessor();
    void reportsUnwritableFiles_data() { addFormatRows(); }
    void reportsUnwritableFiles();
    void goesOnWhenTheDiskHasRoomAgain_data() { addFormatRows(); }
    void goesOnWhenTheDiskHasRoomAgain();

    void csvBlocksFollowTheGroups();
    void csvGeoColumnsFollowTheHeader();
    void csvZeroSpanHasARowForEachPoint();

    void zdrNeedsADevice();
    void zdrRestartsAfresh();
    void zdrReportsAnIncompleteFile();
    void zdrSurvivesAKill();
};

void SweepRecorderTest::needsABackend()
{
    OvSweepRecorder recorder;
    QSignalSpy errors(&recorder, &OvSweepRecorder::error);
    recorder.stop();
    recorder.pause(true);
    QCOMPARE(recorder.errorString(), "Unknown Error");

    recorder.start();
    QVERIFY(recorder.isStopped());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(recorder.errorCode(), 2);
    QCOMPARE(recorder.errorString(), "No Data Format assigned");
}

void SweepRecorderTest::recordsOnlyWhileStarted()
{
    QFETCH(QString, format);
    Rig rig(format);
    rig.deliver(recordedSweep(0));
    rig.recorder.start();
    rig.deliver(recordedSweep(1));
    rig.deliver(OvSweep());
    rig.recorder.pause(true);
    rig.deliver(recordedSweep(2));

    rig.recorder.start(); // no way to resume, and it must not truncate
    QVERIFY(rig.recorder.isPaused());
    QCOMPARE(rig.errors.count(), 1);

    rig.recorder.pause(false);
    rig.deliver(recordedSweep(3));
    rig.recorder.stop();
    rig.deliver(recordedSweep(4));

    QCOMPARE(rig.errors.count(), 1);
    const QByteArray text = rig.text();
    for (int number = 0; number < 5; ++number)
        QCOMPARE(text.count("10:15:0" + QByteArray::number(number) + ".400"), number % 2);
}

void SweepRecorderTest::followsItsProcessor()
{
    Rig rig("csv");
    rig.recorder.start();
    rig.processor.setDisplayUnit(emu_find(EMU_WATT));
    rig.deliver(recordedSweep(-50, 2));
    QVERIFY(rig.text().endsWith(";W;0.001000000000000;0.001000000000000;\n"));

    OvSweepProcessor withoutUnit;
    rig.recorder.setProcessor(&withoutUnit);
    QVERIFY(rig.recorder.isStopped());
    rig.recorder.start();
    rig.deliver(recordedSweep(0));
    QCOMPARE(rig.text(), QByteArray());

    OvSweep sweep = recordedSweep(0, 2);
    Q_EMIT withoutUnit.sweepFinished(sweep);
    QVERIFY(rig.text().endsWith(";dBm;-50.000;-50.000;\n"));
}

void SweepRecorderTest::reportsUnwritableFiles()
{
    QFETCH(QString, format);
    for (const auto &[path, reason] : {std::pair("/dev/full", "No space left on device"),
                                       std::pair("/no/such/folder/run", "No such file or directory")}) {
        Rig rig(format, path);
        rig.recorder.start();
        rig.deliver(recordedSweep(0));
        QCOMPARE(rig.errors.count(), 1);
        QCOMPARE(rig.recorder.errorCode(), 3);
        QCOMPARE(rig.recorder.errorString(), reason);
    }
}

void SweepRecorderTest::goesOnWhenTheDiskHasRoomAgain()
{
    QFETCH(QString, format);
    Rig rig(format);
    rig.recorder.start();
    rig.deliver(recordedSweep(0));
    {
        const FullDisk full(rig.text().size() + 30);
        rig.deliver(recordedSweep(1));
        rig.deliver(recordedSweep(2, 4, 200));
    }
    QCOMPARE(rig.errors.count(), 2);
    rig.deliver(recordedSweep(3, 4, 200));
    rig.recorder.stop();
    QCOMPARE(rig.errors.count(), 2);

    // The torn sweep is completed; the one that met the full disk is lost, and nothing else.
    if (format == "csv") {
        QVERIFY(rig.text().endsWith("\n2015-03-01T10:15:01.400;dBm;-51.000;-51.000;-51.000;-51.000;\n"
                                    "2015-03-01T10:15:03.400;dBm;-53.000;-53.000;-53.000;-53.000;\n"));
    } else {
        const Document document = rig.read();
        QVERIFY(document);
        QCOMPARE(document->sweepCount(), 3);
        QCOMPARE(document->sweepAt(2).constFirst().frequency, OvFrequency(200, OvFrequency::MHz));
    }
}

void SweepRecorderTest::csvBlocksFollowTheGroups()
{
    Rig rig("csv");
    rig.recorder.start();
    OvSweep other = recordedSweep(2, 2, 2400);
    other.setGroupId(1);
    for (const OvSweep &sweep : {recordedSweep(0, 3), recordedSweep(1, 3), other})
        rig.deliver(sweep);
    QCOMPARE(rig.text(), "sep=;\n"
                         "Timestamp;Measure Unit;100000000;101000000;102000000;\n"
                         "2015-03-01T10:15:00.400;dBm;-50.000;-50.000;-50.000;\n"
                         "2015-03-01T10:15:01.400;dBm;-51.000;-51.000;-51.000;\n"
                         "sep=;\n"
                         "Timestamp;Measure Unit;2400000000;2401000000;\n"
                         "2015-03-01T10:15:02.400;dBm;-52.000;-52.000;\n");
}

void SweepRecorderTest::csvGeoColumnsFollowTheHeader()
{
    Rig rig("csv");
    rig.recorder.start();
    OvGeoData position = OvTest::recordedPosition(0);
    position.elevation = 520.5f;
    position.compassY = 545.0f;
    position.gyroZ = 28.75f;
    OvSweep located = recordedSweep(0, 2);
    located.setGeoData(position);
    rig.deliver(located);
    rig.deliver(recordedSweep(1, 2));
    rig.recorder.backend()->setIncludeGpsData(false);
    located.setGroupId(1);
    rig.deliver(located);

    const QByteArrayList lines = rig.text().split('\n');
    QCOMPARE(lines.at(1),
             "Timestamp;Latitude;Longitude;Elevation;Speed;Heading;Tilt-X;Tilt-Y;Tilt-Z;Compass-X;Compass-Y;"
             "Compass-Z;Gyro-X;Gyro-Y;Gyro-Z;Measure Unit;100000000;101000000;");
    QCOMPARE(lines.at(2).count(';'), lines.at(1).count(';'));
    QVERIFY(lines.at(2).startsWith("2015-03-01T10:15:00.400;48.5;11.25;520.5;0;"));
    QVERIFY(lines.at(2).endsWith(";0;0.5;0;0;0;2;dBm;-50.000;-50.000;"));
    QCOMPARE(lines.at(3), "2015-03-01T10:15:01.400;;;;;;;;;;;;;;;dBm;-51.000;-51.000;");
    QCOMPARE(lines.at(6), "2015-03-01T10:15:00.400;dBm;-50.000;-50.000;");
}

void SweepRecorderTest::csvZeroSpanHasARowForEachPoint()
{
    Rig rig("csv");
    rig.recorder.start();
    OvSweep sweep = recordedSweep(0, 0);
    for (quint32 timestamp : {0xFFFFFFFFu, 1u, 7u})
        sweep.append(OvMeasurementValue(-60.0, EMU_DBM, OvFrequency(1, OvFrequency::GHz), timestamp));
    rig.deliver(sweep);
    QCOMPARE(rig.text(), "sep=;\n"
                         "Timestamp;Measure Unit;1000000000\n"
                         "2015-03-01T10:15:00.000;dBm;-60.000\n"
                         "2015-03-01T10:15:00.100;dBm;-60.000\n"
                         "2015-03-01T10:15:00.400;dBm;-60.000\n");
}

void SweepRecorderTest::zdrNeedsADevice()
{
    Rig rig("zdr");
    OvTest::writeFile(rig.path, "earlier");
    rig.processor.setDevice(nullptr);
    rig.recorder.start();
    QVERIFY(rig.recorder.isStopped());
    QCOMPARE(rig.recorder.errorCode(), 3);
    QCOMPARE(rig.text(), "earlier");
}

void SweepRecorderTest::zdrRestartsAfresh()
{
    Rig rig("zdr");
    static_cast<OvZdrRecorderBackend *>(rig.recorder.backend())->addMetadata("Title", "roof");
    OvSweep sweep = recordedSweep(0);
    sweep.setGeoData(OvTest::recordedPosition(0));
    sweep.setUserData("a control character \x01 is no write error");
    rig.recorder.start();
    rig.deliver(sweep);
    rig.recorder.stop();
    QVERIFY(!rig.read()->sweepAt(0).geoData().isEmpty());

    rig.recorder.backend()->setIncludeGpsData(false);
    rig.recorder.start();
    rig.deliver(sweep);
    rig.recorder.setBackend(nullptr); // completes the file without stop()

    QCOMPARE(rig.errors.count(), 0);
    const Document document = rig.read();
    QCOMPARE(document->sweepCount(), 1);
    QCOMPARE(document->sweepAt(0).size(), 4);
    QVERIFY(document->sweepAt(0).geoData().isEmpty());
    QCOMPARE(document->deviceInformation(), rig.device.manufacturerInformation());
    QCOMPARE(document->recordingMetadata().value("Title"), "roof");
    QVERIFY(document->recordingStopDate().isValid());
}

void SweepRecorderTest::zdrReportsAnIncompleteFile()
{
    Rig rig("zdr");
    rig.recorder.start();
    {
        const FullDisk full(rig.text().size());
        rig.recorder.stop();
    }
    QCOMPARE(rig.errors.count(), 1);
    rig.deliver(recordedSweep(0));
    QCOMPARE(rig.errors.count(), 2);
    rig.recorder.stop();
    QVERIFY(rig.recorder.isStopped());
}

void SweepRecorderTest::zdrSurvivesAKill()
{
    Rig rig("zdr");
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        rig.recorder.start();
        for (int i = 0; i < 3; ++i)
            rig.deliver(recordedSweep(i));
        std::raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    QVERIFY(WIFSIGNALED(status));

    QFile file(rig.path);
    OvZdrDocument document(&file);
    QCOMPARE(document.sweepCount(), 3);
    QCOMPARE(document.sweepAt(2).size(), 4);
    QCOMPARE(document.sweepAt(2).constLast().value, -52.0);
}

OV_TEST_MAIN(SweepRecorderTest)
#include "tst_sweeprecorder.moc"
