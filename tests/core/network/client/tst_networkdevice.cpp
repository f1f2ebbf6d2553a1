/*
 * Tests the network client against a local TCP server whose side the test plays itself. Link holds
 * both ends: send() passes lines to the device and waits until they are handled, received()
 * returns what the device has written, and points() empties its queue. A device needs a login
 * answer and a DEVICE_SETUP line before it can work, and the constructor with a level supplies
 * both. Both ends live in one thread, so an answer that a blocking call waits for has to be posted
 * before the call.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/network/client/ovnetworkdevice.h"
#include "core/network/protocol/ovtcpprotocols.h"
#include "core/sweep/ovsweep.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "tests/support/ovtestmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr int PatienceMs = 20000;

// Builds the line that describes the device to the client. A $ separates the fields and a # the
// variables, each given as id:value, so by default the range is 100 to 200.
QByteArray setupLine(const QByteArray &className, const QByteArray &variables = "1:100#2:200#3:2#32:0")
{
    return "DEVICE_SETUP:class:" + className + "$features:4$freqCalibrated:6000.000 MHz$info:965#x$profile:lab$"
           + variables + '\n';
}

/// A network device, and the other end of its connection for the test to speak through.
class Link
{
public:
    Link()
    {
        // The device reports an AINFO line as a status message. The one that send() appends serves
        // as a marker and is kept out of the list.
        QObject::connect(&device, &OvNetworkDevice::statusMessage, [this](const QString &text) {
            if (text == "AINFO:end")
                m_caughtUp = true;
            else
                messages.append(text);
        });
        // Connected before open(), so that the first message, "Connected", is recorded too.
        server.listen(QHostAddress::LocalHost);
        open();
    }

    /// Logged in with \a level, and told about a device.
    explicit Link(int level, const QByteArray &setup = setupLine("OvZUK4VorantixDevice"))
        : Link()
    {
        send("AUTHENTICATION:" + QByteArray::number(level) + '\n' + setup);
        // Discards what the device wrote during login and setup, so that a test sees only its own
        // traffic.
        received();
    }

    void open()
    {
        QVERIFY(device.connectHost("127.0.0.1", server.serverPort()));
        // connectHost() can succeed before this line because the system accepts connections for a
        // listening socket. The server only picks it up here.
        QVERIFY(server.waitForNewConnection(PatienceMs));
        // The socket belongs to the server, which deletes it. After a second open(), peer is the
        // new connection.
        peer = server.nextPendingConnection();
    }

    /// Leaves \a bytes for the device to find when it next waits.
    void post(const QByteArray &bytes)
    {
        peer->write(bytes);
        // Hands the bytes to the system at once. A blocking call of the device may come next,
        // before the event loop gets a chance to write them.
        peer->flush();
    }

    /// Returns once the device has handled \a lines; \a tail arrives in the same packet.
    void send(const QByteArray &lines, const QByteArray &tail = {})
    {
        m_caughtUp = false;
        // Lines are handled in order, so the marker shows that those before it are done. A tail
        // without a line break stays behind in the device as an unfinished line.
        post(lines + "AINFO:end\n" + tail);
        QVERIFY(QTest::qWaitFor([this] { return m_caughtUp; }, PatienceMs));
    }

    /// Everything that the device has written since the last call.
    QByteArray received()
    {
        // The stream keeps its order, so once this mark arrives everything written earlier has
        // arrived too. A timeout is returned as text that matches no expected traffic, because
        // QVERIFY can only leave functions without a return value.
        device.write("|");
        QByteArray bytes;
        const bool complete = QTest::qWaitFor([&] { return bytes.append(peer->readAll()).endsWith('|'); }, PatienceMs);
        return complete ? bytes.chopped(1) : "timed out";
    }

    QVector<OvMeasurementValue> points()
    {
        QVector<OvMeasurementValue> all;
        for (OvMeasurementValue point; device.readData(&point, 1) == 1;)
            all.append(point);
        return all;
    }

    // Declared before the device and so destroyed after it, which keeps the list valid for
    // messages sent while the device closes.
    QStringList messages;
    QTcpServer server;
    QTcpSocket *peer = nullptr;
    OvNetworkDevice device;

private:
    bool m_caughtUp = false;
};

} // namespace

class NetworkDeviceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lets the signal spies record arguments of this type, which the signals declare by that name.
    void initTestCase() { qRegisterMetaType<vid_t>("vid_t"); }
    void logsIn();
    void reportsRefusalsAndErrors();
    void reportsLostConnection();
    void startsAfreshOnEveryConnection();
    void buildsTemplate_data();
    void buildsTemplate();
    void followsLaterSetups();
    void reportsAnswers();
    void deliversSweeps();
    void ignoresBrokenPackages_data();
    void ignoresBrokenPackages();
    void measuresInTheUnitOfTheSensor();
    void keepsOrderWhenAReceiverWaits();
    void writesVariables();
    void queriesVariables();
    void obeysTheLevel_data();
    void obeysTheLevel();
    void feedsASweepProcessor();
};

void NetworkDeviceTest::logsIn()
{
    Link link;
    QCOMPARE(link.messages, QStringList("Connected"));
    QVERIFY(link.device.isOpen());
    QVERIFY(!link.device.isInitialized());
    QVERIFY(link.device.variables().isEmpty());

    // Posted first, because authenticate() blocks until it has an answer.
    link.post("AUTHENTICATION:16\n");
    QCOMPARE(link.device.authenticate(QString::fromUtf8("j\xc3\xb6%2"), "abc"), 16);
    QVERIFY(link.device.isReadOnly());
    // The name goes out in Latin-1, with ö as the single byte f6, and its %2 must not be taken for
    // a placeholder. The password is sent as a digest. The request for the setup follows only
    // after the login has succeeded.
    QCOMPARE(link.received(),
             "AUTHENTICATION:j\xf6%2&AD4&ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
             "VORA:INFO:SETUP\n");

    // Silence changes nothing.
    QCOMPARE(link.device.authenticate("other", "abc"), 0);
    QVERIFY(link.device.isReadOnly());
    QVERIFY(link.device.isOpen());
}

void NetworkDeviceTest::reportsRefusalsAndErrors()
{
    Link link;
    // The second number is the reason, and 2 stands for a user who is already logged in. The line
    // further down has no numbers and gets the general text.
    link.post("AUTHENTICATION:0:2\n");
    QCOMPARE(link.device.authenticate("a", "b"), 0);
    QCOMPARE(link.messages.last(), "Access denied: User is already logged in!");
    link.send("AUTHENTICATION\n");
    QCOMPARE(link.messages.last(), "Access denied: Unknown reason!");
    QVERIFY(!link.received().contains("SETUP"));

    link.peer->close();
    QTRY_COMPARE(link.messages.last(), "The remote host closed the connection.");
    QVERIFY(!link.device.isOpen());

    // Has to be read before close(), since a closed server reports port 0.
    const quint16 port = link.server.serverPort();
    link.server.close();
    QVERIFY(!link.device.connectHost("127.0.0.1", port));
    QVERIFY(link.messages.last().startsWith("The connection was refused"));
}

void NetworkDeviceTest::reportsLostConnection()
{
    constexpr int LongPatienceMs = 60000;
    Link link(16, setupLine("OvZUK4VorantixDevice", "5:10"));
    QSignalSpy errors(&link.device, &OvVorantixDevice::error);

    // The device notices while it waits for an answer, and does not offer the value it had before.
    link.peer->close();
    QElapsedTimer waited;
    waited.start();
    // The cache holds 10 from the setup, but with a timeout the caller wants a fresh value. The
    // loss of the connection has to end the wait early.
    QCOMPARE(link.device.getVariable(OvVar::SweepTime, LongPatienceMs), OvVar::NoValue);
    QVERIFY(waited.elapsed() < LongPatienceMs);
    QVERIFY(!link.device.isOpen());
    QCOMPARE(errors, QList<QVariantList>{{int(OvDeviceError::IoBackend)}});
    QCOMPARE(link.device.lastBackendError(), int(OvFtdiChip::IoError));
    QCOMPARE(link.device.errorString(), QString::fromLatin1(ftdi_error_desc(OvFtdiChip::IoError)));

    // On a closed device the call returns without waiting and without a second error. The clock
    // was not restarted, so both calls together stay below one timeout.
    QCOMPARE(link.device.getVariable(OvVar::SweepTime, LongPatienceMs), OvVar::NoValue);
    QVERIFY(waited.elapsed() < LongPatienceMs);
    QCOMPARE(errors.size(), 1);

    // Ending the connection oneself is no loss.
    Link other(16);
    QSignalSpy otherErrors(&other.device, &OvVorantixDevice::error);
    other.device.write("VORA:INFO:SETUP\n");
    other.device.close();
    QTRY_COMPARE(other.peer->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!other.device.isOpen());
    QVERIFY(otherErrors.isEmpty());
    // Closing on purpose must not silence the device for good: after connecting again, a real loss
    // is reported.
    other.open();
    other.peer->close();
    QTRY_COMPARE(otherErrors.size(), 1);
}

void NetworkDeviceTest::startsAfreshOnEveryConnection()
{
    Link link(255);
    // Leaves two things unfinished: the first of two parts of a sweep, and a line without its end.
    // If either survived, the line would swallow the login below and the part would spoil the next
    // sweep.
    link.send("ASWEEP:1.0:0001:0001:0002:a$b$1#\n", "AINFO:cut");
    link.messages.clear();
    link.open();
    QCOMPARE(link.messages, QStringList("Connected"));
    // Asking for no points is a way to query the state: -1 means that the level does not allow
    // data, as the level 255 of the old connection is gone.
    QCOMPARE(link.device.readData(nullptr, 0), -1);

    link.send("AUTHENTICATION:16\nASWEEP:1.0:0001:0001:0001:a$b$1$1 MHz\n");
    QVERIFY(link.device.isReadOnly());
    QCOMPARE(link.points().size(), 1);
}

void NetworkDeviceTest::buildsTemplate_data()
{
    QTest::addColumn<QString>("templateClass");
    QTest::addColumn<int>("type");
    // The name of a row is the class sent in the setup, templateClass the one the device reports.
    // K5 is reported as generic but keeps its own type, and an unknown class becomes generic with
    // the type VorantixAny.
    QTest::addColumn<QByteArray>("queries");
    const QByteArray preamp = "VORANTIX:CTRL:PREAMP ?\n";
    QTest::newRow("OvZUK4VorantixDevice")
        << "OvZUK4VorantixDevice" << int(VorantixZUK4) << "VORANTIX:CTRL:DETECTOR ?\n" + preamp;
    QTest::newRow("OvZUVorantixDevice") << "OvZUVorantixDevice" << int(VorantixZU) << QByteArray();
    QTest::newRow("OvZLVorantixDevice") << "OvZLVorantixDevice" << int(VorantixZL)
                                        << QByteArray("VORANTIX:CTRL:SENSOR ?\n");
    QTest::newRow("OvK5VorantixDevice") << "OvGenericVorantixDevice" << int(VorantixK5) << preamp;
    QTest::newRow("Other") << "OvGenericVorantixDevice" << int(VorantixAny) << QByteArray();
}

void NetworkDeviceTest::buildsTemplate()
{
    QFETCH(int, type);
    Link link(16, setupLine(QTest::currentDataTag()));

    QString name; // by name, as the recording writer asks
    QVERIFY(QMetaObject::invokeMethod(&link.device, "templateClassName", Q_RETURN_ARG(QString, name)));
    QTEST(name, "templateClass");
    QVERIFY(link.device.isDeviceType(VorantixDeviceType(type)));
    QVERIFY(link.device.isDeviceType(VorantixNetwork));
    QVERIFY(!link.device.isDeviceType(VorantixUsbLink));
    // Made from the part of the info field before the #.
    QCOMPARE(link.device.chipinfo().description, "network_965");
    QCOMPARE(link.device.features(), 4);
    QCOMPARE(link.device.calibratedFrequencyMaximum(), OvFrequency(6, OvFrequency::GHz));

    link.device.getVariable(OvVar::Sensor);
    link.device.getVariable(OvVar::Preamplifier);
    QTEST(link.received(), "queries");
}

void NetworkDeviceTest::followsLaterSetups()
{
    Link link(16);
    QSignalSpy finished(&link.device, &OvVorantixDevice::initializationFinished);
    QSignalSpy profiles(&link.device, &OvNetworkDevice::profileChanged);
    QSignalSpy reads(&link.device, &OvVorantixDevice::variableRead);
    // Only StopFrequency may get through. Nothing is no known name, and 65537 would turn into 1,
    // the id of StartFrequency, if it were cut to 16 bits.
    link.send("DEVICE_SETUP:class:OvZLVorantixDevice$features:1$PROFILE:roof$StopFrequency:300#Nothing:1#65537:5\n");

    QCOMPARE(finished.size(), 1);
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(reads.size(), 1);
    QCOMPARE(link.device.profileId(), "roof");
    QCOMPARE(link.device.cache()->value(OvVar::StopFrequency), 300.0f);
    // The class and the features of the first setup remain, while the profile and the variables
    // follow the new one.
    QVERIFY(link.device.isDeviceType(VorantixZUK4));
    QCOMPARE(link.device.features(), 4);
}

void NetworkDeviceTest::reportsAnswers()
{
    Link link(16);
    QSignalSpy reads(&link.device, &OvVorantixDevice::variableRead);
    QSignalSpy writes(&link.device, &OvVorantixDevice::variableWritten);
    QSignalSpy files(&link.device, &OvVorantixDevice::fileReadFinished);
    link.messages.clear();

    // The tail comes behind the marker, so the device has certainly handled the marker while the
    // answer is still incomplete. Reading 2 instead of 250 would be the mistake to catch.
    link.send("", "ACMD:1.1:0001:0004:0005:2");
    QVERIFY(reads.isEmpty());
    // Command 0004 answers a read and 0010 a write. A variable may be given by id or by name, and
    // its value may carry a unit. Field 2006 stands for file 6, whose contents are sent as hex.
    link.send("50\nACMD:1.1:0001:0010:SweepTime:250 ms\n\nACMD:1.0:0001:0004:2006:01ab\nHELLO\n");
    QCOMPARE(reads.size(), 1);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(link.device.cache()->value(OvVar::SweepTime), 250.0f);
    // value() gives an empty list if no signal came, so that the comparison fails and the test
    // does not crash.
    QCOMPARE(files.value(0), QVariantList({6, QByteArray("\x01\xab"), 0}));
    QCOMPARE(link.messages.size(), 4);
    QCOMPARE(link.messages.last(), "UNDEFINED PACKAGE");
}

void NetworkDeviceTest::deliversSweeps()
{
    Link link(16);
    QSignalSpy announced(&link.device, &OvVorantixDevice::measurementData);
    // The fields after the device are the number of the part and the count of parts. Part 3 of 2
    // is impossible and is dropped without harm to the part already held.
    link.send("ASWEEP:1.0:0001:0001:0002:a$b$-50.5#-6\nASWEEP:1.0:0001:0003:0002:dropped\n");
    QVERIFY(announced.isEmpty());
    // The parts are joined as text before they are split into fields, so "-6" and "0" become -60.
    link.send("ASWEEP:1.0:0001:0002:0002:0$100.000000 MHz#100.000001 MHz\n");

    const auto points = link.points();
    QCOMPARE(announced.size(), 2);
    QCOMPARE(points.size(), 2);
    QCOMPARE(points[0].value, -50.5);
    // The frequency has to be exact to 1 Hz, and the second point is stamped one unit later than
    // the first.
    QCOMPARE(points[1], OvMeasurementValue(-60, EMU_DBM, {100000001, OvFrequency::Hz}, points[0].timestamp + 1));
}

void NetworkDeviceTest::ignoresBrokenPackages_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("empty sweep") << QByteArray("ASWEEP:1.0:0001:0001:0001:a$b$$\n");
    QTest::newRow("lists differ") << QByteArray("ASWEEP:1.0:0001:0001:0001:a$b$1#2$1 Hz\n");
    QTest::newRow("short body") << QByteArray("ASWEEP:1.0:0001:0001:0001:a$b$1\n");
    QTest::newRow("short part") << QByteArray("ASWEEP:1.0:0001:0001:0002\nASWEEP\n");
    // The parts fit by number but come from devices 1 and 2, so they must not be joined.
    QTest::newRow("two devices") << QByteArray("ASWEEP:1.0:0001:0001:0002:a$b$1\nASWEEP:1.0:0002:0002:0002:$1 Hz\n");
    QTest::newRow("short answer") << QByteArray("ACMD:1.1:0001:0004:0001\nACMD\n");
    // 999 is unknown, and -65535 would turn into the valid id 1 if it were cut to 16 bits.
    QTest::newRow("no such variable") << QByteArray("ACMD:1.1:0001:0004:0999:1\nACMD:1.1:0001:0004:-65535:1\n");
}

void NetworkDeviceTest::ignoresBrokenPackages()
{
    QFETCH(QByteArray, lines);
    Link link(16);
    QSignalSpy reads(&link.device, &OvVorantixDevice::variableRead);
    // A good sweep follows in the same packet. It has to come through as the only point, which
    // shows that the broken lines leave nothing behind that could spoil it.
    link.send(lines + "ASWEEP:1.0:0001:0001:0001:a$b$-7$5 MHz\n");

    const auto points = link.points();
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.first().value, -7.0);
    QVERIFY(reads.isEmpty());
}

void NetworkDeviceTest::measuresInTheUnitOfTheSensor()
{
    Link link(16, setupLine("OvZLVorantixDevice", "10:0"));
    const QByteArray sweep = "ASWEEP:1.0:0001:0001:0001:a$b$1e-06$0.050000 kHz\n";
    // The answer between the two sweeps changes the sensor from 0 to 7.
    link.send(sweep + "ACMD:1.1:0001:0004:0010:7\n" + sweep);

    const auto points = link.points();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points[0].frequency, OvFrequency(50, OvFrequency::Hz));
    // The points are fetched only now, yet the first is still in tesla, so the unit is fixed when
    // a sweep arrives and not when it is read.
    QCOMPARE(int(points[0].unitId), int(EMU_TESLA));
    QCOMPARE(int(points[1].unitId), int(EMU_VOLT));
}

void NetworkDeviceTest::keepsOrderWhenAReceiverWaits()
{
    Link link(16);
    float sweepTime = 0;
    QObject receiver;
    connect(&link.device, &OvVorantixDevice::measurementData, &receiver, [&] {
        // Without this, the signals that arrive during the wait below would enter this slot again.
        link.device.disconnect(&receiver);
        // The answer lies behind the second sweep, so the device has to take in that sweep while
        // the first is still being announced. Its point 3 must not get ahead of point 2.
        sweepTime = link.device.getVariable(OvVar::SweepTime, PatienceMs);
    });
    link.send("ASWEEP:1.0:0001:0001:0001:a$b$1#2$1 Hz#2 Hz\nASWEEP:1.0:0001:0001:0001:a$b$3$1 Hz\n"
              "ACMD:1.1:0001:0004:0005:20\n");

    QCOMPARE(sweepTime, 20.0f);
    QVector<double> levels;
    for (const OvMeasurementValue &point : link.points())
        levels.append(point.value);
    QCOMPARE(levels, QVector<double>({1, 2, 3}));
}

void NetworkDeviceTest::writesVariables()
{
    Link link(255);
    QSignalSpy writes(&link.device, &OvVorantixDevice::variableWritten);

    link.device.setVariable(OvVar::SweepTime, 2.5f);
    // None of these four is sent, not even at the highest level.
    for (const vid_t unsent :
         {vid_t(OvVar::DisableDisplay), vid_t(OvVar::SpeakerVolume), vid_t(OvVar::CableType), vid_t(999)})
        link.device.setVariable(unsent, 1);
    QCOMPARE(link.received(), "VORANTIX:CTRL:SWTIME 2.500\n");
    // A value that was sent counts as written only when the server confirms it.
    QVERIFY(writes.isEmpty());

    // EnableCache is settled on this side and never sent. The bandwidth equals the 2 from the
    // setup, so it is reported as written at once, without an answer, but still goes out.
    link.device.setVariable(OvVar::EnableCache, 1);
    link.device.setVariable(OvVar::ResolutionBandwidth, 2); // as cached
    QCOMPARE(writes.size(), 2);
    QCOMPARE(link.received(), "VORANTIX:CTRL:RBW 2.000\n");
}

void NetworkDeviceTest::queriesVariables()
{
    Link link(16);
    const QByteArray query = "VORANTIX:CTRL:SWTIME ?\n";
    QElapsedTimer clock;
    clock.start();
    link.device.getVariable(OvVar::SweepTime);
    link.device.cache()->value(OvVar::SweepTime);
    // Two requests in quick succession give one query. On a slow machine the second may rightly be
    // sent as well, and then the check below would prove nothing.
    if (clock.elapsed() > 400)
        QSKIP("The machine is too busy to ask twice in time.");
    QCOMPARE(link.received(), query);

    // The cache, turned away a moment ago, gets its turn.
    const auto asksAgain = [&] {
        link.device.cache()->value(OvVar::SweepTime);
        return link.received() == query;
    };
    QVERIFY(QTest::qWaitFor(asksAgain, PatienceMs));

    link.send(setupLine("OvZUK4VorantixDevice", "5:10"));
    link.post("ACMD:1.1:0001:0004:0005:20\n");
    // The cache already holds 10, but a call with a timeout sends a query and returns the 20 that
    // answers it.
    QCOMPARE(link.device.getVariable(OvVar::SweepTime, PatienceMs), 20.0f);
    QCOMPARE(link.received(), query);

    // Nobody answers, so the wait runs out. That costs the value, not the connection.
    QCOMPARE(link.device.getVariable(OvVar::Beep, 1), OvVar::NoValue);
    QVERIFY(link.device.isOpen());
}

void NetworkDeviceTest::obeysTheLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QVector<int>>("fileStatuses");
    // What a level may do grows in steps: 0 and 15 send nothing, 254 may query, and 255 may also
    // write and control sweeps.
    const QByteArray query = "VORANTIX:CTRL:BEEP ?\n";
    QTest::newRow("refused") << 0 << QByteArray() << QVector<int>();
    QTest::newRow("listener") << 15 << QByteArray() << QVector<int>();
    // Files are not served over the network. Reading one is answered on this side with status 10,
    // whereas write and delete give a reader no signal at all.
    QTest::newRow("reader") << 254 << query << QVector<int>{10};
    QTest::newRow("administrator")
        << 255 << query + "VORANTIX:CTRL:VBW 1.000\nVORANTIX:CTRL:SWEEPING 1.000\nVORANTIX:CTRL:SWEEPRESET 1.000\n"
        << QVector<int>{10, 12, 10};
}

void NetworkDeviceTest::obeysTheLevel()
{
    QFETCH(int, level);
    QVector<int> statuses;
    Link link(level);
    OvNetworkDevice &device = link.device;
    QSignalSpy sweeping(&device, &OvVorantixDevice::sweeping);
    connect(&device, &OvVorantixDevice::fileReadFinished,
            [&](ushort, const QByteArray &, int status) { statuses << status; });
    connect(&device, &OvVorantixDevice::fileWriteFinished, [&](ushort, int status) { statuses << status; });
    connect(&device, &OvVorantixDevice::fileDeleteFinished, [&](ushort, int status) { statuses << status; });

    device.getVariable(OvVar::Beep);
    device.setVariable(OvVar::VideoBandwidth, 1);
    device.setSweeping(true);
    device.resetSweep();
    device.readFile(30);
    device.writeFile(30, "x");
    device.deleteFile(30);

    QTEST(link.received(), "sent");
    QTEST(statuses, "fileStatuses");
    QCOMPARE(sweeping.size(), level == 255 ? 1 : 0);
    // A listener may receive points although it may not ask for anything, so only level 0 gets -1.
    QCOMPARE(device.readData(nullptr, 0), level > 0 ? 0 : -1);
}

void NetworkDeviceTest::feedsASweepProcessor()
{
    Link link(16, setupLine("OvZUK4VorantixDevice",
                            "1:100#2:200#3:2#4:2#5:10#6:0#10:0#15:0#16:0#17:0#18:2001#30:150#31:100#32:1#96:0"));
    QList<OvSweep> sweeps;
    OvGeoData position;
    // Declared after the link and the results, so it is destroyed first and its slots never write
    // to something that is gone.
    OvSweepProcessor processor;
    // The peak in this test is a single point wide, and the check of the maximum needs it
    // unchanged.
    processor.setPeakSuppression(OvSweepProcessor::SuppressionDisabled);
    processor.setDevice(&link.device);
    connect(&processor, &OvSweepProcessor::sweepFinished, [&](OvSweep &sweep) { sweeps.append(sweep); });
    connect(&processor, &OvSweepProcessor::gpsData, [&](const OvGeoData &record) { position = record; });

    OvSweep sweep(0, -80.0f, 2001, OvFrequency(50, OvFrequency::kHz), OvFrequency(100, OvFrequency::MHz));
    // Point 700 is at 100 MHz + 700 * 50 kHz = 135 MHz, the frequency expected of the maximum.
    sweep[700].value = -20.25;
    // The sweep goes out three times, of which at least two have to come back finished. In the
    // position line a colon separates the fields, so the time is written with underscores.
    link.send(OvTcpProtocols::sweepDataPackage(1, sweep, "1.0", OvFrequency::MHz).join("").toLatin1().repeated(3)
              + "GPSDATA:1.0:0001:Time$2024-03-05T14_07_09Z:Satellites$7:Latitude$5012.5:Longitude$830.25\n");

    QVERIFY(sweeps.size() >= 2);
    QCOMPARE(sweeps.last().size(), 2001);
    QCOMPARE(sweeps.last().maximum().value, -20.25);
    QCOMPARE(sweeps.last().maximum().frequency, OvFrequency(135, OvFrequency::MHz));
    QCOMPARE(link.device.latestGeoData().satellites, 7);
    // The device already has the position at this point, but the processor may pass it on later,
    // so this check keeps trying.
    QTRY_COMPARE(position.latitude, 5012.5f);
}

OV_TEST_MAIN(NetworkDeviceTest)

#include "tst_networkdevice.moc"
