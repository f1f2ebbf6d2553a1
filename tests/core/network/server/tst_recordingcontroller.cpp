#include "core/device/base/ovvorantixvariablescache.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "tests/support/ovtestdisk.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestserver.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <climits>

using namespace OvTest;

namespace {

/// A controller of the test's own, whose timers it lets expire by hand.
struct Bench : ServerSite
{
    Bench()
        : device(attach())
    {
        controller.setProcessor(server->processor());
        controller.setDevice(device);
        controller.setSettings(server->settings());
        controller.setServer(server.get());
    }

    bool startBatch(const QByteArray &tasks)
    {
        write("recording-tasks.ini", tasks);
        return controller.startRecording(OvRecordingController::REC_BATCH);
    }

    /// The recordings by name, without folder and time prefix.
    QStringList names() const
    {
        QStringList result = recordings();
        result.replaceInStrings(QRegularExpression(R"(^.*/\d{4}-\d\d-\d\d/\d\d-\d\d-\d\d_\d{3}-)"), QString());
        result.sort();
        return result;
    }

    Device *device;
    OvRecordingController controller;
};

int sweepsIn(const QString &path)
{
    QByteArray content = readFile(path);
    const std::unique_ptr<OvZdrDocument> document(OvZdrDocument::fromXml(&content));
    return document ? document->sweepCount() : -1;
}

} // namespace

class RecordingControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsDurations()
    {
        const auto ms = &OvRecordingController::duration_To_msec;
        QCOMPARE(ms(90, "seconds"), 90000);
        QCOMPARE(ms(2, "hours"), 7200000);
        QCOMPARE(ms(2, "Hours"), 120000);
        QCOMPARE(ms(24, "days"), 2073600000);
        QCOMPARE(ms(25, "days"), INT_MAX);
        QCOMPARE(ms(-1, "minutes"), 0);
    }

    void cutsPartsWithoutLosingASweep()
    {
        Bench bench;
        bench.device->setSweeping(false);
        QVERIFY(bench.controller.startRecording(OvRecordingController::REC_SINGLE));
        QVERIFY(bench.device->isSweeping());
        for (int i = 0; i < 6; ++i) {
            if (i == 3)
                bench.controller.partTimerTimeout();
            bench.pass({-80, -70, -60});
        }
        bench.controller.stopRecording();

        QCOMPARE(bench.names(), (QStringList{"recording_part_0.zdr", "recording_part_1.zdr"}));
        QCOMPARE(sweepsIn(bench.recordings().at(0)), 2);
        QCOMPARE(sweepsIn(bench.recordings().at(1)), 3);
    }

    void consumesItsTasksInTextOrder()
    {
        Bench bench;
        bench.write("profiles/p.xml", "<profile id='p'><begin>150 MHz</begin></profile>");
        QVERIFY(bench.startBatch("[task2]\nName=Idle\nDuration=1\n[task3]\nName=last\nDuration=1\n"
                                 "[task10]\nName=../%2\nfile=p.xml\nDuration=1\n"));
        QCOMPARE(bench.device->values.value(OvVar::StartFrequency), 150.0f);
        QVERIFY(bench.server->maximumHold().since.isValid());
        bench.controller.batchPartTimerTimeout();

        bench.controller.durationTimerTimeout();
        QVERIFY(!bench.controller.isStarted());
        QCOMPARE(bench.server->processor()->profileId(), "p");
        QVERIFY(!readFile(bench.path("recording-tasks.ini")).contains("task10"));

        bench.controller.durationTimerTimeout();
        QCOMPARE(bench.controller.currentTaskName(), "last");
        bench.controller.durationTimerTimeout();
        QCOMPARE(bench.controller.mode(), OvRecordingController::REC_NONE);
        QCOMPARE(bench.names(), (QStringList{".._%2-recording_part_0.zdr", ".._%2-recording_part_1.zdr",
                                             "last-recording_part_0.zdr"}));
        QVERIFY(!bench.controller.startRecording(OvRecordingController::REC_BATCH));
    }

    void loopsAtOnceAfterItsStartTime()
    {
        Bench bench;
        const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
        const QByteArray tasks = "[control]\nloop=true\nstart=" + past.toString(QStringLiteral("hh:mm")).toLatin1()
                                 + "\n[a]\nName=a\nDuration=1\n";
        QVERIFY(bench.startBatch(tasks));
        QVERIFY(!bench.controller.isStarted());
        QCOMPARE(bench.controller.startTime().date(), past.date().addDays(1));
        QCOMPARE(qRound(bench.controller.delay() / 3600000.0), 23);

        bench.controller.delayTimerTimeout();
        bench.controller.durationTimerTimeout();
        QVERIFY(bench.controller.isStarted());
        QCOMPARE(bench.controller.delay(), 0);
        QCOMPARE(readFile(bench.path("recording-tasks.ini")), tasks);

        QFile::remove(bench.path("recording-tasks.ini"));
        bench.controller.durationTimerTimeout();
        QCOMPARE(bench.controller.mode(), OvRecordingController::REC_NONE);
    }

    void copesWithOddTaskFiles()
    {
        Bench bench;
        QVERIFY(!bench.startBatch("[control]\nloop=true\n"));
        QCOMPARE(bench.controller.mode(), OvRecordingController::REC_NONE);

        QVERIFY(bench.startBatch("[control]\nloop=true\nstart=soon\n[a]\nName=instant\n"));
        QVERIFY(bench.controller.isStarted());
        QVERIFY(waitUntil([&] { return bench.controller.mode() == OvRecordingController::REC_NONE; }));
        QCOMPARE(bench.recordings().size(), 1);
    }

    void recordsSettingsThatWereConfirmedLate()
    {
        Bench bench;
        bench.device->answersReads = false;
        bench.device->cache()->invalidate(OvVar::ResolutionBandwidth);
        bench.controller.startRecording(OvRecordingController::REC_SINGLE);
        QVERIFY(!readFile(bench.recordings().value(0)).contains("ResolutionBandwidth"));

        bench.device->answersReads = true;
        for (int i = 0; i < 4; ++i)
            bench.pass({-80, -70, -60});
        bench.controller.stopRecording();
        QVERIFY(readFile(bench.recordings().value(0)).contains("ResolutionBandwidth"));
        QCOMPARE(sweepsIn(bench.recordings().value(0)), bench.server->processor()->sweeps().size());
    }

    void reportsEachPartThatFails()
    {
        Bench bench;
        QSignalSpy failures(&bench.controller, &OvRecordingController::partFailed);
        bench.controller.startRecording(OvRecordingController::REC_SINGLE);
        {
            const FileSizeLimit full(0);
            for (int i = 0; i < 4; ++i)
                bench.pass({-80, -70, -60});
            bench.controller.partTimerTimeout();
        }
        bench.controller.partTimerTimeout();
        bench.pass({-80, -70, -60});
        bench.controller.stopRecording();

        QCOMPARE(failures.size(), 2);
        QCOMPARE(failures.at(0).at(0), bench.recordings().value(0));
        QCOMPARE(failures.at(1).at(0), bench.recordings().value(1));
        QCOMPARE(sweepsIn(bench.recordings().value(2)), 1);
    }

    void stopsOnlyOnceAPartIsComplete()
    {
        Bench bench;
        QSignalSpy failures(&bench.controller, &OvRecordingController::partFailed);
        bench.controller.startRecording(OvRecordingController::REC_SINGLE);
        for (int i = 0; i < 3; ++i)
            bench.pass({-80, -70, -60});
        const QString part = bench.recordings().value(0);
        {
            const FileSizeLimit full(QFileInfo(part).size());
            bench.controller.stopRecording();
        }
        QVERIFY(bench.controller.isStarted());
        QCOMPARE(bench.controller.mode(), OvRecordingController::REC_SINGLE);
        QCOMPARE(failures.size(), 1);

        bench.controller.stopRecording();
        QVERIFY(!bench.controller.isStarted());
        QCOMPARE(bench.controller.mode(), OvRecordingController::REC_NONE);
        QCOMPARE(sweepsIn(part), 2);
        QCOMPARE(OvZdrDocument::lastError(), QString());
    }

    void beginsTheNextPartWhenOneCannotBeCompleted()
    {
        Bench bench;
        bench.controller.startRecording(OvRecordingController::REC_SINGLE);
        for (int i = 0; i < 3; ++i)
            bench.pass({-80, -70, -60});
        const QString first = bench.recordings().value(0);
        {
            const FileSizeLimit full(QFileInfo(first).size());
            bench.controller.partTimerTimeout();
        }
        bench.pass({-80, -70, -60});
        bench.controller.stopRecording();

        QCOMPARE(sweepsIn(first), 2);
        QVERIFY(OvZdrDocument::lastError().startsWith("unfinished recording"));
        QCOMPARE(bench.recordings().size(), 2);
        QCOMPARE(sweepsIn(bench.recordings().value(1)), 1);
    }

    void tellsClientsTheTruth()
    {
        ServerSite site;
        site.attach();
        const auto client = site.connect("admin");
        const auto ask = [&](const QByteArray &command) { return client->ask("VORA:CALC:" + command).mid(16); };

        site.write("recordings", "a file where the folder should be");
        QCOMPARE(ask("RECORD 1"), "RECORD:Local recorder is not started");
        QVERIFY(readFile(site.path("errors.log")).contains("Couldn't record to " + site.path("recordings").toUtf8()));
        QFile::remove(site.path("recordings"));
        QCOMPARE(ask("RECORD 1"), "RECORD:Local recorder is started");
        QCOMPARE(ask("BREC 1"), "BREC:Local recorder is already started (manual) ");
        {
            const FileSizeLimit full(QFileInfo(site.recordings().value(0)).size());
            QCOMPARE(ask("RECORD 0"), "RECORD:Local recorder is started (manual) ");
            QCOMPARE(ask("RECORD"), "RECORD:Local recorder is started (manual) ");
        }
        QCOMPARE(ask("RECORD 0"), "RECORD:Local recorder is stopped");

        const QByteArray later = QTime::currentTime().addSecs(7200).toString(QStringLiteral("hh:mm")).toLatin1();
        site.write("recording-tasks.ini", "[control]\nstart=" + later + "\n[a]\nName=a\nDuration=1\n");
        ask("BREC 1");
        QCOMPARE(ask("BREC"), "BREC:Local recorder is started (batch, starts at: " + later + ") ");
        ask("BREC 0");
        QCOMPARE(ask("BREC"), "BREC:Local recorder is not started");

        site.write("recording-tasks.ini", "[a]\nName=night\nDuration=1\nunit=hours\n");
        ask("BREC 1");
        QCOMPARE(ask("BREC"), "BREC:Local recorder is started (batch, Profile: night) ");
        site.server->disconnectDevice();
        QCOMPARE(site.server->recorderMode(), OvRecordingController::REC_NONE);
        QCOMPARE(sweepsIn(site.recordings().last()), 0);
    }
};

OV_TEST_MAIN(RecordingControllerTest)

#include "tst_recordingcontroller.moc"
