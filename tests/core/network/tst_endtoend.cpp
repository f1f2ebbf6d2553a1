// The server with whole devices and real clients, over loopback.

#include "core/device/discovery/ovvorantixfactory.h"
#include "core/device/ovhardwareids.h"
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/network/client/ovnetworkdevice.h"
#include "core/network/protocol/ovtcpdevicesetup.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/recording/recorder/ovzdrrecorderbackend.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestserver.h"
#include "tests/support/scriptedanalyser.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace OvTest;

namespace {

// 960 MHz lies inside 900 to 1000 MHz and also above 950 MHz, so the peak stays in the sweep when
// a test moves the start frequency from 900 to 950.
const OvFrequency SignalFrequency(960, OvFrequency::MHz);
/// Room for a server whose analyser makes the largest sweeps that it holds, but not for sweeps of gigabytes.
constexpr int ServerMemoryMiB = 1024;
/// Far longer than an answer waits for the largest sweep that the analyser makes, which takes seconds only under the
/// sanitizers.
constexpr qint64 MostAnswerMs = 10000;
// The waiting loop looks at this bound only between two answers, so a single slow answer is judged
// by MostAnswerMs and not by this.
constexpr qint64 PatienceMs = 20000;

// Runs on the thread that the server lives in, because the device made here belongs to the thread
// that makes it.
void attachSimulation(OvTcpServer &server, VorantixDeviceType line = VorantixZUK4)
{
    auto *device = new OvPreviewVorantixDevice(line);
    device->setNoiseLevel(-95.0, 0.0);
    // The signal at -40 stands 55 above the level of -95, so the maximum of a sweep that covers
    // SignalFrequency is the signal, and tests can compare it with fixed numbers.
    device->setSignal(SignalFrequency, -40.0, OvFrequency(6, OvFrequency::MHz));
    device->setVariable(OvVar::SweepTime, 20.0f);
    server.connectDevice(device);
}

/// A simulation served from a thread of its own, for clients that block while they wait.
class RemoteServer : public QThread
{
public:
    explicit RemoteServer(VorantixDeviceType line = VorantixZUK4)
        : m_line(line)
    {
        // The members are initialised before the body runs, so run() finds m_line set. The wait
        // that follows is needed because call() dereferences m_server without a check.
        start();
        waitUntil([this] { return m_server != nullptr; });
    }

    // Leaves the event loop and blocks until run() has returned, since a QThread must not be
    // destroyed while it runs. Tests declare the RemoteServer before the device and the processor,
    // so those two go first, while the server still exists.
    ~RemoteServer() override
    {
        quit();
        wait();
    }

    // Runs the function on the server's thread and hands back its result. Naming the server as the
    // context object makes Qt queue the call to that thread, so the test never touches the server
    // from its own. The lambda refers to locals of this method, which is why the method waits for
    // it.
    template<typename Function>
    auto call(Function function)
    {
        // The result is created first and assigned later, so the function must return a value
        // whose type has a default; void will not do. A function with nothing to tell returns
        // true.
        decltype(function(*m_server.load())) result{};
        std::atomic<bool> done{false};
        QMetaObject::invokeMethod(m_server, [&] {
            result = function(*m_server.load());
            // Set after the result: the atomic store is what lets the waiting thread read the
            // result without a lock.
            done = true;
        });
        waitUntil([&] { return done.load(); });
        return result;
    }

    /// Whether \a device could log in and has been told of the analyser.
    bool serve(OvNetworkDevice &device, const QString &user)
    {
        // The port is asked for through call() because the server belongs to the other thread.
        const quint16 port = call([](OvTcpServer &server) { return server.serverPort(); });
        if (!device.connectHost(QStringLiteral("127.0.0.1"), port))
            return false;
        device.authenticate(user, user);
        return waitUntil([&] { return device.isInitialized(); });
    }

protected:
    void run() override
    {
        // A local of run(), so the server and its simulation are built, used and destroyed on this
        // thread.
        const ServerSite site;
        attachSimulation(*site.server, m_line);
        // Published only after the simulation is attached, as the constructor returns once this is
        // set and clients may then connect at once.
        m_server = site.server.get();
        exec();
    }

private:
    const VorantixDeviceType m_line;
    std::atomic<OvTcpServer *> m_server{nullptr};
};

/// Whether a package of that kind comes that holds \a text.
bool receives(Client &client, const QByteArray &kind, const QByteArray &text)
{
    // Packages of that kind without the text are passed over, so a sweep that was under way before
    // a command took effect does not fail the test. A null answer contains no text and only
    // prolongs the wait.
    return waitUntil([&] { return client.next(kind).contains(text); });
}

/// The peak of the last sweep of a recording; an empty point if it cannot be read.
OvMeasurementValue lastPeakIn(const QString &path)
{
    QByteArray content = readFile(path);
    const std::unique_ptr<OvZdrDocument> document(OvZdrDocument::fromXml(&content));
    return document ? document->sweepAt(document->sweepCount() - 1).maximum() : OvMeasurementValue();
}

} // namespace

// Each test builds its own server, so they can run alone and in any order. A function ending in
// _data fills the table for the test of the same name, which then runs once per row.
class EndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Switches off only debug messages of categories that begin with "ov."; warnings still show.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("ov.*.debug=false")); }

    void servesTextClient()
    {
        ServerSite site;
        attachSimulation(*site.server);
        const auto client = site.connect();
        // The client connected without a name, so it logs in by hand here; later tests pass the
        // name to connect().
        QCOMPARE(client->logIn("admin"), "AUTHENTICATION:255");
        QCOMPARE(client->ask("*IDN?"), "AINFO:VORANTIX:INFO:IDN:Emulated Vorantix Device,00000");
        QVERIFY(client->next("ASWEEP").contains("$900.000000 MHz#"));

        client->send("VORA:CTRL:STARTFRQ 950\n");
        // The new setup is awaited before the new sweep. In the setup, key 1 is the start and key
        // 2 the stop. The closing # matters: without it, 1000 would also match 10000.
        QVERIFY(receives(*client, "DEVICE_SETUP", "$1:950#2:1000#"));
        QVERIFY(receives(*client, "ASWEEP", "$950.000000 MHz#"));
    }

    void frequencyWritesKeepTheServerSweeping_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("stop");
        // The ZUK4 line tunes from 10 to 6000 MHz, the ZL line to 1000 kHz; both start at 900 to 1000.
        const auto row = [](const char *name, VorantixDeviceType line, const char *command, float start, float stop) {
            QTest::newRow(name) << int(line) << QByteArray(command) << start << stop;
        };
        row("start", VorantixZUK4, "STARTFRQ 950", 950, 1000);
        // The start cannot follow to 950000000 MHz. The former span of 100 is kept and pushed
        // against the upper limit, which gives 5900 to 6000.
        row("start in hertz", VorantixZUK4, "STARTFRQ 950000000", 5900, 6000);
        // A start beyond the stop moves the stop along with the span kept: 1200 + 100 = 1300. The
        // row with the stop below the start mirrors this: 500 - 100 = 400.
        row("start past the stop", VorantixZUK4, "STARTFRQ 1200", 1200, 1300);
        // Here only the start is held to the limit of 10; the stop stays at 1000.
        row("negative start", VorantixZUK4, "STARTFRQ -5", 10, 1000);
        row("stop in hertz", VorantixZUK4, "STOPFRQ 1000000000", 900, 6000);
        row("stop below the start", VorantixZUK4, "STOPFRQ 500", 400, 500);
        // A negative span counts as none, so both ends meet at the centre, 950.
        row("negative span", VorantixZUK4, "SPAN -100", 950, 950);
        // The centre of 950 is kept and the nearer limit bounds the span: 950 - 10 = 940 on each
        // side, hence 950 + 940 = 1890.
        row("huge span", VorantixZUK4, "SPAN 3e38", 10, 1890);
        row("centre in hertz", VorantixZUK4, "CENTFRQ 950000000", 5900, 6000);
        // Text that is no number ends at the bottom of the band, with the span of 100 kept: 10 to
        // 110.
        row("centre that is no number", VorantixZUK4, "CENTFRQ abc", 10, 110);
        row("ZL start", VorantixZL, "STARTFRQ 500", 500, 1000);
        // Unlike the ZUK4 row in hertz, the span is not kept here: both ends come to rest at 1000.
        row("ZL start in hertz", VorantixZL, "STARTFRQ 950000", 1000, 1000);
    }

    // Sends one write and then watches the stream for two things: sweeps that begin at the
    // expected start, and a limited number of reports about the range. Values that kept correcting
    // each other would show as reports without end.
    void frequencyWritesKeepTheServerSweeping()
    {
        QFETCH(int, line);
        QFETCH(QByteArray, command);
        QFETCH(float, start);
        QFETCH(float, stop);
        ServerSite site;
        attachSimulation(*site.server, VorantixDeviceType(line));
        const auto client = site.connect("admin");
        // From this query on, the client is told every value that the analyser reports.
        client->send("VORA:CTRL:STARTFRQ ?\n");
        QVERIFY(!client->next("ACMD").isNull());
        // Takes one sweep first, so the command meets an analyser that is already sweeping.
        client->next("ASWEEP");

        client->send("VORA:CTRL:" + command + '\n');
        constexpr int SweepsToSee = 10;
        constexpr int MostRangeAnswers = 20;
        const QString unit = QLatin1String(OvFrequency::suffixForUnit(site.server->device()->frequencyUnit()));
        // The text that opens a sweep, such as "$5900.000000 MHz#" for a start of 5900. The unit
        // comes from the device, as the ZL line counts in kHz.
        const QByteArray firstPoint = QStringLiteral("$%1 %2#").arg(start, 0, 'f', 6).arg(unit).toLatin1();
        QMap<QString, float> announced;
        int rangeAnswers = 0;
        int sweeps = 0;
        waitUntil([&] {
            while (client->socket.canReadLine()) {
                const QByteArray received = client->socket.readLine();
                // The colons on both sides keep a name from matching inside a longer one.
                // contains() adds 0 or 1 to the count.
                for (const char *name : {":StartFrequency:", ":StopFrequency:", ":SpanFrequency:", ":CenterFrequency:"})
                    rangeAnswers += received.contains(name);
                if (received.startsWith("DEVICE_SETUP")) {
                    // Cleared for each setup, so that the final comparison sees the last setup
                    // alone and no leftovers of an earlier one.
                    announced.clear();
                    for (const auto &variable : OvTcpDeviceSetup::parseString(QString::fromLatin1(received)).variables)
                        announced.insert(variable.key, variable.value);
                }
                // A sweep counts only once a setup has been announced and only if it begins at the
                // expected start, so sweeps still on their way from the old range are ignored.
                sweeps += !announced.isEmpty() && received.startsWith("ASWEEP") && received.contains(firstPoint);
            }
            return sweeps >= SweepsToSee || rangeAnswers > MostRangeAnswers;
        });
        // The result of the wait is not used; the counts tell more. Few sweeps mean that the
        // analyser stalled, and more than 20 range answers mean that the values did not settle.
        QVERIFY2(sweeps == SweepsToSee && rangeAnswers <= MostRangeAnswers,
                 qPrintable(QStringLiteral("%1 sweeps, %2 range answers").arg(sweeps).arg(rangeAnswers)));
        QCOMPARE(announced.value(QStringLiteral("1")), start);
        QCOMPARE(announced.value(QStringLiteral("2")), stop);
        // Keys 31 and 30 are the span and the centre, and must agree with the two ends. For the
        // huge span that is 1890 - 10 = 1880 and (10 + 1890) / 2 = 950.
        QCOMPARE(announced.value(QStringLiteral("31")), stop - start);
        QCOMPARE(announced.value(QStringLiteral("30")), (start + stop) / 2);
    }

    void largeSweepsKeepTheServerAnswering_data()
    {
        QTest::addColumn<QByteArray>("commands");
        QTest::addColumn<float>("points");
        // The ZUK4 line tunes from 10 to 6000 MHz; its narrowest bandwidth, 200 Hz, is the analyser's number 102.
        const auto mostPoints = float(OvPreviewVorantixDevice::MaximumPoints - 1);
        QTest::newRow("sane points") << QByteArray("SWP 1001") << 1001.0f;
        // 33554432 points exceed what the simulation makes; this row and the next expect the
        // answer to be one less than MaximumPoints.
        QTest::newRow("points beyond the bound") << QByteArray("SWP 33554432") << mostPoints;
        QTest::newRow("a billion points") << QByteArray("SWP 1e9") << mostPoints;
        // 3000 MHz holds 200 Hz 15 million times, and the whole band of 5990 MHz nearly 30 million
        // times. With the bandwidth set this way, the number of points reads back as NoValue.
        QTest::newRow("half the band at 200 Hz") << QByteArray("STARTFRQ 10\nSTOPFRQ 3010\nRBW 102") << OvVar::NoValue;
        QTest::newRow("the whole band at 200 Hz") << QByteArray("STARTFRQ 10\nSTOPFRQ 6000\nRBW 102") << OvVar::NoValue;
    }

    void largeSweepsKeepTheServerAnswering()
    {
        QFETCH(QByteArray, commands);
        QFETCH(float, points);
        if (!isChild()) {
            // The memory limit holds for a whole process, so the parent only starts a child for
            // this one row, named as function:tag, and takes over its verdict. The rest of the
            // function runs in the child.
            QVERIFY(passesInChild(QByteArray(QTest::currentTestFunction()) + ':' + QTest::currentDataTag()));
            return;
        }
        // Set before the server exists, so that everything it allocates falls under the limit.
        limitAddressSpace(ServerMemoryMiB);
        ServerSite site;
        attachSimulation(*site.server);
        const auto client = site.connect("admin");
        // Puts the prefix before every command: "STARTFRQ 10\nRBW 102" would become two full
        // lines, each beginning with VORA:CTRL:.
        client->exchange("VORA:CTRL:" + commands.replace('\n', "\nVORA:CTRL:"));

        // The analyser goes on making sweeps, and the server answers between any two of them.
        constexpr int SweepsToSee = 5;
        QSignalSpy sweeps(site.server->device(), &OvVorantixDevice::measurementData);
        QElapsedTimer clock;
        clock.start();
        qint64 slowest = 0;
        // Server and client share this thread, so sweeps are made while ask() waits. The loop ends
        // after five sweeps or when patience runs out; the check behind it tells which.
        while (sweeps.count() < SweepsToSee && clock.elapsed() < PatienceMs) {
            QElapsedTimer answer;
            answer.start();
            QCOMPARE(client->ask("*IDN?"), "AINFO:VORANTIX:INFO:IDN:Emulated Vorantix Device,00000");
            // Keeps the worst time and judges it after the loop, so the message can name it.
            slowest = qMax(slowest, answer.elapsed());
        }
        QVERIFY2(sweeps.count() >= SweepsToSee, qPrintable(QStringLiteral("%1 sweeps").arg(sweeps.count())));
        QVERIFY2(slowest < MostAnswerMs, qPrintable(QStringLiteral("an answer took %1 ms").arg(slowest)));

        const QByteArrayList answers = client->exchange("VORA:CTRL:SWP ?");
        const auto held = std::find_if(answers.begin(), answers.end(),
                                       [](const QByteArray &line) { return line.contains(":SweepFrequencyPoints:"); });
        QVERIFY(held != answers.end());
        // The value is what follows the last colon: a line ending in ":SweepFrequencyPoints:1001"
        // gives 1001.
        QCOMPARE(held->mid(held->lastIndexOf(':') + 1).toFloat(), points);
    }

    void feedsRemoteProcessor()
    {
        RemoteServer remote;
        OvNetworkDevice device;
        QVERIFY(remote.serve(device, QStringLiteral("admin")));

        // Declared after the device that it reads from, so it is destroyed before it.
        OvSweepProcessor processor;
        processor.setDevice(&device);
        // The group count is checked first, because last() and first() must not be called on an
        // empty list.
        const auto measuresFrom = [&](int megahertz) {
            return waitUntil([&] {
                return processor.currentSweepGroupCount() > 0
                       && processor.sweeps().last().first().frequency == OvFrequency(megahertz, OvFrequency::MHz);
            });
        };
        QVERIFY(measuresFrom(900));
        QCOMPARE(processor.sweeps().last().maximum().frequency, SignalFrequency);
        QCOMPARE(processor.sweeps().last().maximum().value, -40.0);

        QList<OvGeoData> positions;
        // Connected before the record is sent, so that it cannot be missed.
        connect(&processor, &OvSweepProcessor::gpsData, [&](const OvGeoData &record) { positions.append(record); });
        // The record enters at the server's own processor and must cross the network to reach the
        // local one. 5012.5 has an exact float value, so it can be compared after the trip.
        remote.call([](OvTcpServer &server) {
            OvGeoData record;
            record.time = QDateTime::currentDateTimeUtc();
            record.latitude = 5012.5f;
            Q_EMIT server.processor()->gpsData(record);
            return true;
        });
        QVERIFY(waitUntil([&] { return !positions.isEmpty(); }));
        QCOMPARE(positions.first().latitude, 5012.5f);

        // The notice neither swallows the next command nor smuggles one in.
        OvProfile profile(QStringLiteral("band\nSERVER:SHUTDOWN"), OvFrequency(), OvFrequency());
        // The id holds a line break followed by a command. The server must take "band" as the id
        // and nothing more. Had the second line been obeyed, the server would be gone and no sweep
        // from 950 would arrive.
        processor.setProfile(&profile, false);
        // Sent straight after the notice, so a notice that ran into the next line would spoil this
        // command.
        device.setVariable(OvVar::StartFrequency, 950.0f);
        QVERIFY(waitUntil([&] { return device.profileId() == QLatin1String("band"); }));
        QVERIFY(measuresFrom(950));
    }

    void recordsRemoteDevice_data()
    {
        QTest::addColumn<int>("line");
        QTest::newRow("ZUK4") << int(VorantixZUK4);
        QTest::newRow("K5") << int(VorantixK5);
        QTest::newRow("ZL") << int(VorantixZL);
    }

    void recordsRemoteDevice()
    {
        QFETCH(int, line);
        // The recording side knows the analyser only through the network, so the line in the file
        // must have come from what the server told the client.
        RemoteServer remote{VorantixDeviceType(line)};
        OvNetworkDevice device;
        QVERIFY(remote.serve(device, QStringLiteral("reader")));
        OvSweepProcessor processor;
        processor.setDevice(&device);

        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("remote.zdr"));
        OvSweepRecorder recorder;
        recorder.setBackend(new OvZdrRecorderBackend(path));
        // The recorder gets its backend and its processor before start(), and the file is read
        // only after stop().
        recorder.setProcessor(&processor);
        recorder.start();
        QVERIFY(waitUntil([&] { return !processor.sweeps().isEmpty(); }));
        recorder.stop();

        QByteArray content = readFile(path);
        const std::unique_ptr<OvZdrDocument> document(OvZdrDocument::fromXml(&content));
        QVERIFY(document && document->sweepCount() > 0);
        QVERIFY(OvReplayDevice(document.get()).isDeviceType(VorantixDeviceType(line)));
        QCOMPARE(document->deviceInformation(), device.manufacturerInformation());
        // Every line starts at 900 in its own unit, so one number serves all three rows.
        QCOMPARE(document->variables().value(QStringLiteral("StartFrequency")), 900.0);
    }

    void leavesReadableRecordings()
    {
        ServerSite site;
        attachSimulation(*site.server);
        // The profile names only a beginning; the sweep that starts at 950 later tells that it has
        // been loaded.
        site.write("profiles/upper.profile", "<profile id='upper'><begin>950 MHz</begin></profile>");
        // The first task idles for a second; the second lasts an hour, so it is sure to be still
        // recording when the shutdown comes.
        site.write("recording-tasks.ini", "[1]\nName=Idle\nDuration=1\nunit=seconds\n"
                                          "[2]\nName=upper\nfile=upper.profile\nDuration=1\nunit=hours\n");
        const auto client = site.connect("admin");

        QVERIFY(client->ask("VORA:CALC:RECORD 1").endsWith("is started"));
        // Waits for a sweep before stopping, so that the recording has one to read back.
        client->next("ASWEEP");
        client->ask("VORA:CALC:RECORD 0");
        QVERIFY(client->ask("VORA:CALC:BREC 1").endsWith("is started"));
        QVERIFY(receives(*client, "ASWEEP", "$950.000000 MHz#"));
        // Ends the second recording by shutdown instead of by command. Its file must still be
        // readable, or lastPeakIn() would return an empty point.
        client->send("SERVER:SHUTDOWN\n");
        client->rest();

        // One file from the recording on demand and one from the task with a profile; the idle
        // task leaves none.
        QCOMPARE(site.recordings().size(), 2);
        for (const QString &path : site.recordings())
            QCOMPARE(lastPeakIn(path).frequency, SignalFrequency);
    }

    void survivesGarbageAndVanishingClients()
    {
        ServerSite site;
        attachSimulation(*site.server);
        // Connected before the garbage begins, so the checks at the end prove that an old
        // connection is still served, and not just that new ones are accepted.
        const auto witness = site.connect("reader");

        const QByteArrayList words{"VORA:CTRL:", "VORA:CALC:", "VORA:INFO:", "SERV:CLT",  "SERV:RELO", "*", "?",  " ",
                                   "]",          "[",          ":",          "%1",        "\xff",      "$", "\r", "-1",
                                   "1e99",       "RFILE ",     "PSUP ",      "TRACE_MAX", "PROF ",     "\n"};
        // A fixed seed makes the same garbage in every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int round = 0; round < 20; ++round) {
            QByteArray garbage;
            for (int i = 0; i < 2000; ++i)
                garbage += words.at(random.bounded(words.size())) + (random.bounded(4) == 0 ? "\n" : "");
            // Odd rounds log in as admin and even ones do not, so both kinds of client send
            // garbage ten times.
            const auto client = round % 2 ? site.connect("admin") : site.connect();
            client->send(garbage);
            // Rounds 1, 5, 9, 13 and 17 wait for answers; the others vanish without doing so.
            // abort() closes the socket at once and drops what is still unsent.
            if (round % 4 == 1)
                client->exchange();
            client->socket.abort();
        }
        QVERIFY(witness->exchange("*OPC").contains("AINFO:*OPC:Sending sweep data"));
        QVERIFY(!witness->next("ASWEEP").isNull());
    }

    void reopensAnalyser()
    {
        // Declared before the server, so the fake chips outlast the device that uses them.
        FakeFtdiDriver driver;
        FakeFtdiChip &chip = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-Q", "S1");
        ScriptedAnalyser analyser(VorantixZUK4);
        analyser.setVariable(OvVar::StartFrequency, 100.0f);
        analyser.setVariable(OvVar::StopFrequency, 200.0f);
        analyser.setVariable(OvVar::SpanFrequency, 100.0f);
        analyser.attachTo(chip.channel());
        // One pass is three levels at 100, 150 and 200 MHz, covering the range set above. Packets
        // count in steps of 10 Hz: 100 * 100000 = 10000000 steps make 100 MHz.
        const auto sendPass = [&analyser] {
            for (const quint32 megahertz : {100, 150, 200})
                analyser.send(ScriptedAnalyser::levelPacket(1, megahertz * 100000, -100.0f, -50.0f));
        };

        ServerSite site;
        const auto client = site.connect("admin");
        // The QPointer turns null when the device is deleted, which is how the test sees that the
        // reset replaced it.
        const QPointer<OvVorantixDevice> first = OvVorantixFactory::openFirstVorantix();
        site.server->connectDevice(first);
        QVERIFY(client->next("DEVICE_SETUP").contains("$1:100#2:200#"));
        QVERIFY(client->ask("VORA:CALC:RECORD 1").endsWith("is started"));
        sendPass();

        // The second reset arrives together with the first, and still only one device may be open
        // afterwards. The recording started above must have ended as well.
        client->send("*RST\n*RST\n");
        QVERIFY(!client->next("AINFO:SERVER:RECONNECT_VORANTIX").isNull());
        QVERIFY(!first && site.server->device() && !site.server->recorderIsStarted());
        QCOMPARE(OvVorantixFactory::openDevices(), {site.server->device()});

        client->next("DEVICE_SETUP");
        client->send("VORA:CTRL:SWEEPING 1\n");
        QSignalSpy finished(site.server->processor(), SIGNAL(traceAverageBufferStatus(int, int)));
        // Passes are sent again and again, but only while the new device sweeps, since the moment
        // when it begins is not known here.
        QVERIFY(waitUntil([&] {
            if (site.server->device()->isSweeping())
                sendPass();
            return !finished.isEmpty();
        }));
        QVERIFY(!client->next("ASWEEP").isNull());

        chip.channel().fail("open", FT_DEVICE_NOT_OPENED);
        client->ask("*RST");
        // Three openings: the first one, the one after the reset, and the attempt that fails.
        QVERIFY(waitUntil([&] { return chip.channel().calls().count(QStringLiteral("open")) >= 3; }));
        QVERIFY(!client->exchange().join().contains("RECONNECT_VORANTIX"));
        QVERIFY(!site.server->device());
        // The server is destroyed before its log is read, so that all it writes up to its end is
        // included. Nothing may use site.server after this.
        site.server.reset();
        QVERIFY(readFile(site.path("errors.log")).contains("Couldn't reconnect device"));
    }

    void shutdownCallsReopeningOff()
    {
        FakeFtdiDriver driver;
        const FakeFtdiChannel &channel = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-Q", "S1").channel();
        ServerSite site;
        const QPointer<Device> device = site.attach();
        // Marks the device as one with a USB link, so that reconnecting would look for a chip. The
        // next test leaves this out.
        device->extraTypes = VorantixUsbLink;
        site.server->reconnectVorantix();
        // Follows without a return to the event loop, so the shutdown comes while the reopening is
        // still pending.
        site.server->shutdown();
        QVERIFY(waitUntil([&] { return !device; }));
        // Gives a reopening that was queued a chance to run; without this the empty list of calls
        // would prove little.
        QCoreApplication::processEvents();
        QVERIFY(channel.calls().isEmpty());
    }

    void reopensNoChipThatTheDeviceLacks()
    {
        // A device without a chip of its own tells of the first analyser on the bus.
        FakeFtdiDriver driver;
        const FakeFtdiChannel &channel = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-Q", "S1").channel();
        ServerSite site;
        const QPointer<Device> device = site.attach();
        site.server->reconnectVorantix();
        // The old device still goes away, but nothing takes its place, and the chip on the bus is
        // not touched.
        QVERIFY(waitUntil([&] { return !device; }));
        QCoreApplication::processEvents();
        QVERIFY(!site.server->device());
        QVERIFY(channel.calls().isEmpty());
    }
};

OV_TEST_MAIN(EndToEndTest)

#include "tst_endtoend.moc"
