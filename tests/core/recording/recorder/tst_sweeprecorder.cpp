/*
 * Feeds made-up sweeps to the sweep recorder and checks the file it leaves, as CSV text or as a
 * ZDR document read back by the parser. A rig joins a simulated device, a processor, the recorder
 * and one backend. The tests emit the processor's signals themselves, so no measurement runs, and
 * they expect a sweep to be dealt with when deliver() returns. The harsher tests fill a small disk
 * or kill a recording process, and demand that the sweeps written before stay readable.
 */
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/recording/recorder/ovcsvrecorderbackend.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/recording/recorder/ovzdrrecorderbackend.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "tests/support/ovtestdisk.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <csignal>
#include <poll.h>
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

    // Sends the raw signal and then the processed one, so that a test need not know which of them
    // its backend takes. The CSV row at the end of followsItsProcessor() comes from sweepFinished
    // alone.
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

    // The order matters: path is built from folder, and errors needs a finished recorder.
    // Destruction runs the other way, so the recorder goes before the processor and the device,
    // and the folder is removed last.
    QTemporaryDir folder;
    QString path;
    OvPreviewVorantixDevice device{VorantixZUK4};
    OvSweepProcessor processor;
    OvSweepRecorder recorder;
    QSignalSpy errors{&recorder, &OvSweepRecorder::error};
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
    void keepsNoTraceOfALostSweep_data() { addFormatRows(); }
    void keepsNoTraceOfALostSweep();

    void csvBlocksFollowTheGroups();
    void csvGeoColumnsFollowTheHeader();
    void csvZeroSpanHasARowForEachPoint();
    void csvGeoNumbersReadBackWhole();

    void zdrNeedsADevice();
    void zdrRestartsAfresh();
    void zdrStopsOnlyWhenTheFileIsComplete();
    void zdrOpensAfterAKill();
};

// An idle recorder takes stop() and pause() without complaint, so the single error counted below
// is that of start().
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

// Sweep n is stamped 10:15:0n.400, which shows in the file which sweeps got in. Sweeps 0, 2 and 4
// meet an idle, a paused and a stopped recorder, while 1 and 3 are recorded. Hence the count n %
// 2. The empty sweep must cause no error.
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
    // Sweep -50 has the level -50 - (-50) = 0 dBm, which is one milliwatt or 0.001 W.
    rig.processor.setDisplayUnit(emu_find(EMU_WATT));
    rig.deliver(recordedSweep(-50, 2));
    QVERIFY(rig.text().endsWith(";W;0.001000000000000;0.001000000000000;\n"));

    // A change of processor ends the recording. The next start() empties the file, and as the old
    // processor is no longer heard, not even a header follows. The new one is destroyed before the
    // rig, whose recorder has to outlast it.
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
    // The first path opens normally and fails on writing, the second cannot be opened at all.
    // Either way start() and the sweep after it must add up to one error.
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

void SweepRecorderTest::keepsNoTraceOfALostSweep()
{
    QFETCH(QString, format);
    const QTemporaryDir folder;
    OvTest::SmallDisk disk(folder.path());
    if (!disk.unavailable().isEmpty())
        QSKIP(qPrintable(disk.unavailable()));
    Rig rig(format, folder.filePath("run." + format));
    // A CSV row of 1001 levels such as "-51.000;" takes over 8000 bytes, more than the rest of a
    // 4096-byte page could hold once the disk is full.
    const int points = 1001;
    // The last two form a group of their own, whose header goes with the first of them.
    OvSweep later[] = {recordedSweep(2, points, 200), recordedSweep(3, points, 200)};
    for (OvSweep &sweep : later)
        sweep.setGroupId(1);
    rig.recorder.start();
    rig.deliver(recordedSweep(0, points));
    disk.fill();
    // Sweeps 1 and 2 are lost, with an error each. Sweep 2 would have opened the second group's
    // block, so the header must come with sweep 3.
    rig.deliver(recordedSweep(1, points));
    rig.deliver(later[0]);
    QCOMPARE(rig.errors.count(), 2);
    QCOMPARE(rig.recorder.errorString(), "No space left on device");
    const QByteArray whileFull = rig.text();

    disk.makeRoom();
    rig.deliver(later[1]);
    rig.recorder.stop();
    // The formats part here. CSV answers the first stop() with an error, then refuses further
    // sweeps and closes at the second stop(). ZDR stops at once and keeps to the two errors of the
    // lost sweeps.
    if (format == "csv") {
        // The rows are whole, but the stop says that some are missing, once.
        QCOMPARE(rig.errors.count(), 3);
        QCOMPARE(rig.recorder.errorString(), "2 sweeps could not be written");
        QVERIFY(!rig.recorder.isStopped());
        rig.deliver(recordedSweep(4, points));
        QCOMPARE(rig.errors.count(), 4);
        QCOMPARE(rig.recorder.errorString(), "The recording is being closed");
        rig.recorder.stop();
    }
    QCOMPARE(rig.errors.count(), format == "csv" ? 4 : 2);
    QVERIFY(rig.recorder.isStopped());

    const QByteArray text = rig.text();
    QVERIFY(text.startsWith(whileFull));
    if (format == "csv") {
        // A torn row would end in the middle of a level, or lack some of them.
        const QByteArrayList lines = text.split('\n');
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines.at(2).startsWith("2015-03-01T10:15:00.400;"));
        QVERIFY(lines.at(4).startsWith("Timestamp;Measure Unit;200000000;"));
        QVERIFY(lines.at(5).startsWith("2015-03-01T10:15:03.400;"));
        for (int row : {2, 5}) {
            QCOMPARE(lines.at(row).count(';'), lines.at(row - 1).count(';'));
            QVERIFY(lines.at(row).endsWith(QByteArray::number(row == 2 ? -50 : -53) + ".000;"));
        }
    } else {
        QVERIFY(whileFull.endsWith("</Sweep>"));
        const Document document = rig.read();
        QCOMPARE(document->sweepCount(), 2);
        const OvSweep last = document->sweepAt(1);
        QCOMPARE(last.size(), points);
        QCOMPARE(last.constFirst().frequency, OvFrequency(200, OvFrequency::MHz));
        QCOMPARE(last.constLast().value, -53.0);
        QCOMPARE(OvZdrDocument::lastError(), QString());
    }
}

// The arguments of recordedSweep() can be read off this text: the first sets the second of the
// timestamp and lowers the level from -50, the next is the number of points, 1 MHz apart, and the
// last the start in MHz, 100 unless given. A new group id opens a new block, while the same id
// adds a row.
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
    // The header above already has 14 position columns, so a sweep without a position must leave
    // them blank, or its levels would slip to the left.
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
    // These timestamps are unsigned and wrap: from 0xFFFFFFFF to 1 is 2 units, and on to 7 another
    // 6. The points lie at 0, 2 and 8 of 8 units, which over the sweep's 400 ms gives .000, .100
    // and .400.
    for (quint32 timestamp : {0xFFFFFFFFu, 1u, 7u})
        sweep.append(OvMeasurementValue(-60.0, EMU_DBM, OvFrequency(1, OvFrequency::GHz), timestamp));
    rig.deliver(sweep);
    QCOMPARE(rig.text(), "sep=;\n"
                         "Timestamp;Measure Unit;1000000000\n"
                         "2015-03-01T10:15:00.000;dBm;-60.000\n"
                         "2015-03-01T10:15:00.100;dBm;-60.000\n"
                         "2015-03-01T10:15:00.400;dBm;-60.000\n");
}

void SweepRecorderTest::csvGeoNumbersReadBackWhole()
{
    Rig rig("csv");
    rig.recorder.start();
    OvGeoData position = OvTest::recordedPosition(0);
    position.latitude = -3351.5679f;
    position.longitude = 15112.3456f;
    position.elevation = 48.1173f;
    position.speed = 0.1f;
    position.compassX = 123.456789f;
    OvSweep located = recordedSweep(0, 2);
    located.setGeoData(position);
    rig.deliver(located);

    const QByteArrayList fields = rig.text().split('\n').at(2).split(';');
    // Turns decimal degrees back into degrees and minutes. -3351.5679 stands for 33 degrees and
    // 51.5679 minutes south, about -33.859465 in decimal; with too few digits written, the way
    // back would end in a neighbouring float.
    const auto nmea = [&fields](int column) {
        return float(OvGeoData::convertDecimalLatLonToNmea(fields.at(column).toDouble()));
    };
    // Exactly: QCOMPARE would take floats a few metres apart as equal.
    QVERIFY2(nmea(1) == position.latitude, fields.at(1));
    QVERIFY2(nmea(2) == position.longitude, fields.at(2));
    QCOMPARE(fields.at(3), "48.1173");
    QCOMPARE(fields.at(4), "0.1");
    QVERIFY2(fields.at(9).toFloat() == position.convertCompassToGauss().x, fields.at(9));
    QCOMPARE(fields.at(15), "dBm");
}

void SweepRecorderTest::zdrNeedsADevice()
{
    Rig rig("zdr");
    // A start that fails for want of a device must not have emptied the file.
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
    // Characters that XML cannot carry are no write error.
    const QString lone = QChar(0xDFFF);
    static_cast<OvZdrRecorderBackend *>(rig.recorder.backend())->addMetadata("Title", "roof " + lone);
    OvSweep sweep = recordedSweep(0);
    sweep.setGeoData(OvTest::recordedPosition(0));
    // The blank after \x01 is needed, because a hex escape swallows the hex digits that follow it,
    // such as the a of "and".
    sweep.setUserData("a control character \x01 and a lone surrogate " + lone);
    rig.recorder.start();
    rig.deliver(sweep);
    rig.recorder.stop();
    const Document first = rig.read();
    QVERIFY(first);
    QVERIFY(!first->sweepAt(0).geoData().isEmpty());

    rig.recorder.backend()->setIncludeGpsData(false);
    // The same backend starts again on the same path. The single sweep found below shows that the
    // first recording was replaced, while the title set before it is kept.
    rig.recorder.start();
    rig.deliver(sweep);
    rig.recorder.setBackend(nullptr); // completes the file without stop()

    QCOMPARE(rig.errors.count(), 0);
    const Document document = rig.read();
    QCOMPARE(document->sweepCount(), 1);
    QCOMPARE(document->sweepAt(0).size(), 4);
    QVERIFY(document->sweepAt(0).geoData().isEmpty());
    QCOMPARE(document->deviceInformation(), rig.device.manufacturerInformation());
    QCOMPARE(document->recordingMetadata().value("Title"), "roof \uFFFD");
    QCOMPARE(document->sweepAt(0).userData(), "a control character \uFFFD and a lone surrogate \uFFFD");
    QVERIFY(document->recordingStopDate().isValid());
}

void SweepRecorderTest::zdrStopsOnlyWhenTheFileIsComplete()
{
    const QTemporaryDir folder;
    OvTest::SmallDisk disk(folder.path());
    if (!disk.unavailable().isEmpty())
        QSKIP(qPrintable(disk.unavailable()));
    Rig rig("zdr", folder.filePath("run.zdr"));
    QSignalSpy stops(&rig.recorder, &OvSweepRecorder::stopped);
    rig.recorder.start();
    rig.deliver(recordedSweep(0));
    // A file grows into the rest of its last page even on a full disk, so the sweeps end on a page.
    const auto fileSize = [&] { return QFileInfo(rig.path).size(); };
    OvSweep padded = recordedSweep(1);
    padded.setUserData("x");
    const qint64 before = fileSize();
    rig.deliver(padded);
    // What a sweep costs apart from its user data. Say a page has 4096 bytes, the file ends 1000
    // bytes into one and the overhead is 1500: the text gets 4096 - 1000 - 1500 + 4096 = 5692
    // characters, and 1000 + 1500 + 5692 makes two whole pages. The extra page keeps the length
    // positive when the overhead exceeds the rest of the page.
    const qint64 overhead = fileSize() - before - 1;
    const qint64 page = sysconf(_SC_PAGESIZE);
    padded.setUserData(QString(int(page - fileSize() % page - overhead + page), 'x'));
    rig.deliver(padded);
    QCOMPARE(fileSize() % page, 0);
    disk.fill();

    // Three errors are due: the failed stop(), the sweep refused after it and the second failed
    // stop(). The file must still end in a whole sweep, so that a later stop() can add the closing
    // part.
    rig.recorder.stop();
    rig.deliver(recordedSweep(1)); // a stopping recording takes no more
    rig.recorder.stop();
    QCOMPARE(rig.errors.count(), 3);
    QVERIFY(rig.recorder.isStarted());
    QCOMPARE(stops.count(), 0);
    QVERIFY(rig.text().endsWith("</Sweep>"));

    disk.makeRoom();
    rig.recorder.stop();
    QCOMPARE(stops.count(), 1);
    QCOMPARE(rig.errors.count(), 3);
    QVERIFY(rig.text().endsWith("</ZynDataRecording>\n"));
    const Document document = rig.read();
    QCOMPARE(document->sweepCount(), 3);
    QVERIFY(document->recordingStopDate().isValid());
    QCOMPARE(OvZdrDocument::lastError(), QString());
}

// A forked child records and writes one byte into a pipe after each sweep. The parent kills it
// after a random number of bytes and compares that count with the sweeps in the file.
void SweepRecorderTest::zdrOpensAfterAKill()
{
    // The figures of a longer run: OV_TEST_KILLS=10 OV_TEST_KILL_SWEEPS=2000 tst_sweeprecorder zdrOpensAfterAKill
    const int kills = qEnvironmentVariableIsSet("OV_TEST_KILLS") ? qEnvironmentVariableIntValue("OV_TEST_KILLS") : 3;
    // At least 2, because the moment of the kill is drawn from 1 to sweeps - 1, with 150 from 1 to
    // 149.
    const int sweeps =
        qEnvironmentVariableIsSet("OV_TEST_KILL_SWEEPS") ? qEnvironmentVariableIntValue("OV_TEST_KILL_SWEEPS") : 150;
    const int points = 1001;

    for (int kill = 0; kill < kills; ++kill) {
        Rig rig("zdr");
        int reports[2];
        QVERIFY(pipe(reports) == 0);
        // The child works on a copy of the rig with the same path. It ends by SIGKILL even if it
        // gets through its sweeps, so no destructor completes the file or removes the folder.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Tells the parent of every sweep that write() has finished.
            ::close(reports[0]);
            rig.recorder.start();
            for (int i = 0; i < sweeps; ++i) {
                rig.deliver(recordedSweep(i, points));
                if (::write(reports[1], "s", 1) != 1)
                    break;
            }
            std::raise(SIGKILL);
        }
        ::close(reports[1]);

        // Kills the child at a random moment of its run, and counts the sweeps it had written by then.
        const int killAfter = QRandomGenerator::global()->bounded(1, sweeps);
        int written = 0;
        bool killed = false;
        for (;;) {
            // Reports are read singly up to the kill, so that it is sent as soon as killAfter is
            // reached. Larger reads then drain what is left in the pipe until read() returns 0.
            // That end is seen because the parent has closed its own copy of the writing side.
            if (!killed && written >= killAfter)
                killed = ::kill(child, SIGKILL) == 0;
            pollfd readable{reports[0], POLLIN, 0};
            if (::poll(&readable, 1, 60'000) != 1) {
                ::kill(child, SIGKILL);
                break;
            }
            char report[256];
            const ssize_t count = ::read(reports[0], report, killed ? sizeof report : 1);
            if (count <= 0)
                break;
            written += int(count);
        }
        ::close(reports[0]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        for (bool tolerant : {false, true}) {
            QFile file(rig.path);
            const Document document(OvZdrDocument::fromXml(&file, tolerant));
            QVERIFY2(document, qPrintable(OvZdrDocument::lastError()));
            QVERIFY(OvZdrDocument::lastError().startsWith("unfinished recording"));
            const int count = document->sweepCount();
            qInfo("kill %d, %s: %d of %d sweeps written, %d read from %lld bytes that end %s", kill,
                  tolerant ? "tolerant" : "plain", written, sweeps, count, file.size(),
                  rig.text().endsWith("</Sweep>") ? "on a whole sweep" : "inside one");
            // The kill may come after a sweep reached the file and before the child could tell.
            QVERIFY(count == written || count == written + 1);
            if (count > 0) {
                // Sweep i has the level -50 - i, so the last of 40 sweeps must read -89.
                const OvSweep last = document->sweepAt(count - 1);
                QCOMPARE(last.size(), points);
                QCOMPARE(last.constLast().value, -50.0 - (count - 1));
            }
        }
    }
}

OV_TEST_MAIN(SweepRecorderTest)
#include "tst_sweeprecorder.moc"
