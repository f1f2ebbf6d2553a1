/*
 * Drives a server through its life: listening, taking a device, keeping sweeps, watching triggers,
 * mailing errors and shutting down. Most tests build a ServerSite, write its files, attach a
 * device and feed levels with pass(), then compare what clients receive, what the server object
 * reports or what its files hold. A sweep takes effect when the next one comes in, so tests pass
 * at least one more than they expect to count. SlowDevice changes things in the middle of a device
 * call, to show that device and session stay alive until that call returns.
 */
#include "core/network/session/ovserverthread.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace OvTest;

namespace {

/// A device that lets a test act, once, in the middle of a call that handles events.
class SlowDevice : public Device
{
public:
    using Device::getVariable;

    float getVariable(quint16 vid, int msecs) override
    {
        ++waitingReads;
        interrupt();
        return Device::getVariable(vid, msecs);
    }
    void resetSweep() override { interrupt(); }
    bool isInitialized() const override { return initialized; }

    std::function<void()> meanwhile;
    // Counts the reads that come with a timeout; a device that is not initialized yet must not get
    // one.
    int waitingReads = 0;
    bool initialized = true;

private:
    // Runs the callback inside a nested event loop and then returns to the device call. The second
    // timer starts when the callback is done, so events that the callback posted get a turn before
    // the loop is left.
    void interrupt()
    {
        if (!meanwhile)
            return;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            // Emptied before it is called, so that a device call made by the callback, as in the
            // "read" case below, passes straight through instead of nesting again.
            std::exchange(meanwhile, nullptr)();
            QTimer::singleShot(0, &loop, [&] {
                // Forces objects released with deleteLater() to go now, while the interrupted call
                // is still on the stack, so that a caller that goes on using one is found out.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                loop.quit();
            });
        });
        loop.exec();
    }
};

// Listening without a port number lets the system choose a free one. The probe closes when it goes
// out of scope, which leaves the number to the server under test.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TcpServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listensWhereItIsTold()
    {
        ServerSite site;
        OvTcpServer &server = *site.server;
        const auto client = site.connect("admin");
        site.write("empty.ini", "");
        QVERIFY(!server.loadConfigFile(site.path("missing.ini")));
        QVERIFY(!server.loadConfigFile(site.path("empty.ini")));

        const quint16 port = freePort();
        // Text that is no address leaves the server on the local host. The new port takes effect
        // later, from the event loop, hence the wait.
        server.setServerAddress(QStringLiteral("no address"));
        server.setServerPort(port);
        QVERIFY(waitUntil([&] { return server.serverPort() == port; }));
        QCOMPARE(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));

        const auto second = site.connect("reader");
        // Asked over the connection made before the port changed, so moving the listener must not
        // end sessions that are already there.
        const QByteArrayList entries = client->ask("SERVER:CLIENTS").split(';');
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).startsWith("AINFO:SERVER:CLIENTS:client:127.0.0.1|port:"));
        QVERIFY(entries.at(0).endsWith("|User:admin|plevel:Administrator|comment:  (your client)"));
        QVERIFY(entries.at(1).endsWith("|User:reader|plevel:Readonly|comment: "));
    }

    void announcesDevice_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<int>("variables");
        QTest::newRow("K5") << int(VorantixK5) << QByteArray("OvK5VorantixDevice") << 12;
        QTest::newRow("ZUK4") << int(VorantixZUK4) << QByteArray("OvZUK4VorantixDevice") << 19;
        QTest::newRow("ZU") << int(VorantixZU) << QByteArray("OvZUVorantixDevice") << 0;
        QTest::newRow("ZL") << int(VorantixZL) << QByteArray("OvZLVorantixDevice") << 16;
    }

    void announcesDevice()
    {
        QFETCH(int, line);
        QFETCH(QByteArray, className);
        QFETCH(int, variables);
        ServerSite site;
        const auto client = site.connect("reader");
        // Sections of the announcement are parted by "$". If the name went in as it is, it would
        // add a seventh section with a class of its own.
        site.server->setProfileName(QStringLiteral("x$class:Other"));
        Device *device = site.attach(VorantixDeviceType(line));

        const QByteArrayList sections = client->next("DEVICE_SETUP").split('$');
        QCOMPARE(sections.size(), 6);
        QCOMPARE(sections.first(), "DEVICE_SETUP:class:" + className);
        QCOMPARE(sections.last().count(':'), variables);
        // Compares two truth values, so the sensor must be written for a ZL and must not be
        // written for the other lines.
        QCOMPARE(device->writes.contains({OvVar::Sensor, 7.0f}), line == VorantixZL);
        QVERIFY(waitUntil([&] { return device->isSweeping(); }));
        QVERIFY(!site.attach()->isSweeping());
    }

    void waitsForInitialization()
    {
        ServerSite site;
        QSignalSpy shutDown(site.server.get(), &OvTcpServer::toggleShutdown);
        const auto attach = [&] {
            auto *device = new SlowDevice;
            device->initialized = false;
            site.server->connectDevice(device);
            return device;
        };

        SlowDevice *device = attach();
        QCOMPARE(device->waitingReads, 0);
        // A calibration file that cannot be read is tolerated and the device sweeps at once. The
        // error below, with neither file nor code, ends in a shutdown.
        Q_EMIT device->initializationError(OvDeviceFile::Calibration, 1);
        QVERIFY(device->isSweeping() && shutDown.isEmpty());

        Q_EMIT attach()->initializationError(0, 0);
        QCOMPARE(shutDown.size(), 1);
        QVERIFY(readFile(site.path("errors.log"))
                    .contains("void OvTcpServer::vorantixInitError(quint16, int)Generic communication error!"));
    }

    void readsDeviceFiles()
    {
        OvTcpServer server;
        // The bytes hold decimal digits in the order month, day, year, century: 03, 15, 14 and 20
        // give 15.03.2014. One byte too few replaces the date found before with the "not found"
        // text.
        server.onFileReadFinished(OvDeviceFile::CalibrationDate, "\x03\x15\x14\x20", 0);
        QCOMPARE(server.calibrationDate(), "15.03.2014");
        server.onFileReadFinished(OvDeviceFile::CalibrationDate, "\x03\x15\x14", 0);
        QCOMPARE(server.calibrationDate(), "No calibration date found");
        server.onFileReadFinished(OvDeviceFile::FirmwareHistory, {}, 1);
        QCOMPARE(server.history(), QStringList{"Vorantix history empty..."});
        // The length is given because the text holds a NUL, at which a plain literal would end.
        // The empty entry between the semicolons is skipped and "c", behind the NUL, is cut off.
        server.onFileReadFinished(OvDeviceFile::FirmwareHistory, QByteArray("a;;b\0c", 6), 0);
        QCOMPARE(server.history(), (QStringList{"a", "b"}));
    }

    void survivesChangesDuringEnvironmentRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("announcements");
        QTest::newRow("second read") << "read" << 1;
        QTest::newRow("detach") << "detach" << 0;
        QTest::newRow("another device") << "replace" << 1;
        QTest::newRow("server destroyed") << "destroy" << 0;
    }

    void survivesChangesDuringEnvironmentRead()
    {
        QFETCH(QString, change);
        QFETCH(int, announcements);
        ServerSite site;
        const QPointer<SlowDevice> device = new SlowDevice;
        site.server->connectDevice(device);
        const auto client = site.connect("admin");

        // Set after the device is connected and the client logged in, so that the interruption
        // falls into the call below and not into the set-up.
        device->meanwhile = [&] {
            if (change == "read")
                site.server->initVorantixEnvironment();
            else if (change == "detach")
                site.server->disconnectDevice();
            else if (change == "replace")
                site.attach();
            else
                site.server.reset();
        };
        site.server->initVorantixEnvironment();
        // Even when the callback has detached the device or destroyed the server, the device must
        // outlive the read that is running on it. It goes afterwards, from the event loop, except
        // after a second read, which leaves it attached.
        QVERIFY(device);
        QCOMPARE(client->exchange().join().count("DEVICE_SETUP"), announcements);
        QVERIFY(change == "read" || waitUntil([&] { return !device; }));
    }

    void keepsSessionThatIsInACall()
    {
        ServerSite site;
        auto *device = new SlowDevice;
        site.server->connectDevice(device);
        const auto client = site.connect("admin");
        const QPointer<OvServerThread> session = site.server->findChild<OvServerThread *>();

        device->writes.clear();
        device->meanwhile = [&] { session->disconnectClient(); };
        // The session is disconnected during the first command. It has to last until that call
        // returns, and must then leave the second command, already received, undone.
        client->send("VORA:CTRL:SWPRST 1\nVORA:CTRL:RBW 5\n");
        QVERIFY(waitUntil([&] { return !session; }));
        QVERIFY(device->writes.isEmpty());
    }

    void keepsSweepsAndMaximum()
    {
        ServerSite site;
        site.attach();
        const auto client = site.connect("reader");
        site.pass({-250, -250, -250});
        site.pass({-80, -30, -90});
        // Two passes complete one sweep, and its -250 lies below the -170 from which the hold
        // starts, so the level has not moved.
        QCOMPARE(site.server->maximumHold().level, -170.0);
        site.pass({-30, -60, -70});
        site.pass({-10, -10, -10});

        // The third sweep reaches -30 too, at 100 MHz, but an equal level does not move the hold
        // away from 150 MHz. The -10 sweep is still pending and counts nowhere.
        QVERIFY(client->ask("VORA:INFO:MAXHOLD").contains(":150.0 MHz;-30.0 dBm;"));
        QVERIFY(client->ask("VORA:CALC:TRACE_CUR").endsWith("$-30#-60#-70$100 MHz#150 MHz#200 MHz"));
        QVERIFY(client->ask("VORA:CALC:TRACE_MAX").contains("$-30#-30#-70$"));
        QVERIFY(client->ask("VORA:CALC:TRACE_MIN").contains("$-250#-250#-250$"));
        // The average comes from the second and third sweep: (-80 - 30) / 2 = -55, (-30 - 60) / 2
        // = -45 and (-90 - 70) / 2 = -80. The opening sweep shows in the minimum but not here.
        QVERIFY(client->ask("VORA:CALC:TRACE_AVG").contains("$-55#-45#-80$"));
        client->ask("VORA:INFO:RSTMAXH");
        QVERIFY(client->ask("VORA:INFO:MAXHOLD").contains(":0.0 MHz;-170.0 dBm;;"));
        QVERIFY(site.server->maximumHold().since.isValid());
    }

    void prefixesLinearMaximum()
    {
        ServerSite site;
        site.attach(VorantixZL);
        for (int i = 0; i < 3; ++i)
            site.pass({1e-6, 25e-6, 1e-6});
        QVERIFY(site.connect("reader")->ask("VORA:INFO:MAXHOLD").contains(":150.0 kHz;25.0 uV;"));
    }

    void keptSweepsLackListedPeaks()
    {
        ServerSite site;
        site.write("peaks.xml", R"(<peaks><DeviceConfig class="zu"><Resolution frequency="1 MHz">
            <Suppress frequency="150 MHz" width="30 MHz" maxPeak="50"/></Resolution></DeviceConfig></peaks>)");
        site.attach();
        // The peak is the middle one of eleven points between 100 and 200 MHz, so index 5 lies at
        // 150 MHz, where the file lists a peak to suppress.
        const QVector<double> levels{-80, -80, -80, -80, -80, -60, -80, -80, -80, -80, -80};
        site.pass(levels);
        site.pass(levels);
        QVERIFY(site.server->maximumHold().level < -60);

        // Waits until the processor is gone, so that the sweep read afterwards has to come from
        // what the server itself has kept.
        const QPointer<QObject> released(site.server->processor());
        site.server->disconnectDevice();
        QVERIFY(waitUntil([&] { return !released; }));
        QVERIFY(site.server->keptSweep(OvTcpServer::MaximumSweep).value(5).value < -60);
    }

    void loadsTriggers()
    {
        ServerSite site;
        site.write("triggers.ini", "[A]\nenabled=true\ntype=Min\nstartfrq=100\nstopfrq=200\nvalue=-30\n"
                                   "[B]\nenabled=1\ntype=Point\ncenterfrq=1000\nspanfrq=20\nvalue=\"-60;-20\"\n"
                                   "[C]\nenabled=true\ntype=Point\nvalue=-60;-20\n"
                                   "[D]\nenabled=false\n[E]\nenabled=true\ntype=min\nvalue=x\n");
        // Called without a device first, when there is no processor to take the triggers, and
        // twice with one, which must replace the list and not double it.
        site.server->triggerChanged();
        site.attach();
        site.server->triggerChanged();
        site.server->triggerChanged();

        QStringList found;
        for (const OvTrigger &trigger : site.server->processor()->triggers()) {
            found << QString::asprintf("%s %g-%g %c%g", qPrintable(trigger.label()),
                                       trigger.startFrequency().floatValue(OvFrequency::MHz),
                                       trigger.stopFrequency().floatValue(OvFrequency::MHz),
                                       trigger.isMatchLessThan() ? '<' : '>', trigger.value());
        }
        // B covers 1000 MHz plus and minus half its span of 20 and splits its pair into a lower
        // and an upper limit. C has its pair unquoted and yields nothing, and D is disabled. E
        // shows the fallbacks: "min" is not "Min", so it matches above, and "x" counts as 0.
        QCOMPARE(found, (QStringList{"A 100-200 <-30", "B-min 990-1010 <-60", "B-max 990-1010 >-20", "E 0-0 >0"}));
        QVERIFY(site.server->processor()->isTriggersEnabled());
    }

    void triggersWatchTheirWindow()
    {
        ServerSite site;
        site.write("triggers.ini", "[carrier]\nenabled=1\ntype=Point\ncenterfrq=150\nspanfrq=20\nvalue=\"-60;-20\"\n"
                                   "[anywhere]\nenabled=1\nvalue=-20\n");
        site.attach();
        site.server->triggerChanged();
        QStringList hits;
        connect(site.server->processor(), &OvSweepProcessor::trigger,
                [&](const OvTrigger &trigger) { hits.append(trigger.label()); });

        for (int i = 0; i < 2; ++i)
            site.pass({-90, -40, -10});
        // At 150 MHz the level of -40 lies between the limits of "carrier", and -10 at 200 MHz is
        // outside its window of 140 to 160 MHz. "anywhere" has no window and fires, once for both
        // equal sweeps.
        QCOMPARE(hits, QStringList{"anywhere"});
        for (int i = 0; i < 2; ++i)
            site.pass({-90, -70, -90});
        QCOMPARE(hits, (QStringList{"anywhere", "carrier-min"}));
    }

    void mailsDeviceError_data()
    {
        QTest::addColumn<QByteArray>("recipient");
        QTest::addColumn<bool>("sent");
        // Blank, dollar sign and brackets must reach the mailer unchanged within a single
        // argument. A recipient that begins with a dash would be taken for an option, so no mail
        // is sent then.
        QTest::newRow("shell characters") << QByteArray("a b$(x)@example.invalid") << true;
        QTest::newRow("option") << QByteArray("-C/tmp/x") << false;
        QTest::newRow("nobody") << QByteArray() << false;
    }

    void mailsDeviceError()
    {
        QFETCH(QByteArray, recipient);
        QFETCH(bool, sent);
        ServerSite site;
        site.write("userData", "email=" + recipient + "\nlocation=Roof, north\n");
        site.write("ssmtp.conf", "# who gets the mail\nroot=server@example.invalid\n");
        site.write("email-vorantix-error.tmpl", "###SENDER###|###SUBJECT###|###PHONE###|###MESSAGE###");
        // Longer than the mail to come, so a file that is overwritten without being cut would
        // leave a tail of "x" in the output.
        site.write("email-error.tosend", QByteArray(500, 'x'));
        // Records the number of arguments, the first of them and the standard input in a file next
        // to itself.
        site.write("mailer", "#!/bin/sh\n{ echo \"$#:$1\"; cat; } > \"$0.out\"\n");
        QFile::setPermissions(site.path("mailer"), QFile::ReadOwner | QFile::ExeOwner);
        site.server->setMailProgram(site.path("mailer"));

        const QPointer<Device> device = site.attach();
        const auto stranger = site.connect();
        const auto client = site.connect("reader");
        QSignalSpy shutDown(site.server.get(), &OvTcpServer::toggleShutdown);
        device->setErrorString(QStringLiteral("gone %1"));
        device->setLastError(4);
        // The second error comes when the shutdown is already under way and must cause neither
        // another mail nor another signal.
        device->setLastError(5);

        const QByteArray message =
            "Vorantix device Error Code: 4 \n Message: gone %1 -> Shutting down Vorantix Networkserver";
        const QByteArray mail =
            "1:" + recipient + "\nserver@example.invalid|Roof, north - Vorantix device error||" + message;
        // Read without waiting, so the mailer has to be finished before setLastError() returns.
        QCOMPARE(readFile(site.path("mailer.out")), sent ? mail : QByteArray());
        QVERIFY(readFile(site.path("errors.log")).contains(QByteArray(message).replace("\n", "\\n")));
        QCOMPARE(client->rest(), message + "\nAINFO:Shutting down Server!\nAINFO:You will be disconnected now!\n");
        QCOMPARE(stranger->rest(), "");
        QCOMPARE(shutDown.size(), 1);
        QVERIFY(waitUntil([&] { return !device; }));
    }

    void shutdownLeavesNothingRunning()
    {
        ServerSite site;
        site.attach();
        // Two hours ahead, so the batch is still waiting when the server shuts down. The time
        // wraps at midnight: 23:30 gives 01:30.
        const QByteArray later = QTime::currentTime().addSecs(7200).toString(QStringLiteral("hh:mm")).toLatin1();
        site.write("recording-tasks.ini", "[control]\nstart=" + later + "\n[a]\nName=a\nDuration=1\n");
        QVERIFY(site.server->startLocalRecording(OvRecordingController::REC_BATCH));
        const auto client = site.connect("admin");
        // Leaves a change of address and port pending, which must not make the server listen again
        // after the shutdown.
        site.server->setServerAddress(QStringLiteral("127.0.0.1"));
        site.server->setServerPort(freePort());

        QSignalSpy shutDown(site.server.get(), &OvTcpServer::toggleShutdown);
        client->send("SERVER:SDN\nSERVER:SDN\n");
        QVERIFY(client->rest().endsWith("disconnected now!\n"));

        // A server that is started later tells when the first would have come back.
        OvTcpServer second;
        second.setServerAddress(QStringLiteral("127.0.0.1"));
        second.setServerPort(freePort());
        second.startServer();
        QVERIFY(waitUntil([&] { return second.isListening(); }));

        QVERIFY(!site.server->isListening() && !site.server->device());
        QCOMPARE(site.server->recorderMode(), OvRecordingController::REC_NONE);
        QCOMPARE(shutDown.size(), 1);
    }
};

OV_TEST_MAIN(TcpServerTest)

#include "tst_tcpserver.moc"
