/*
 * Opens analysers through the factory, over a fake FTDI driver and over TCP on the loopback
 * address, with a scripted analyser answering at the far end. The tests follow a device from the
 * search through identification and initialization to measuring and deletion, and check how lost
 * links, silent chips and contradictory names end. A device returned by the factory belongs to the
 * caller, who deletes it, while the factory keeps a list of the open ones and returns the same
 * pointer when asked for one again. Drivers and analysers are declared before the device, so that
 * the device can still log out when it is destroyed.
 */
#include "core/device/discovery/ovvorantixconnectevent.h"
#include "core/device/discovery/ovvorantixdevicelist.h"
#include "core/device/discovery/ovvorantixfactory.h"
#include "core/device/discovery/ovvorantixidentification.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/values/ovmeasurementvalue.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/scriptedanalyser.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// Upper limit for waits that normally end much sooner; it costs time only when a test fails.
constexpr int PatienceMs = 20000;
using DevicePointer = std::unique_ptr<OvVorantixDevice>;

// Receives the progress events of the factory and keeps their states in the order of arrival.
class Progress : public QObject
{
public:
    bool event(QEvent *event) override
    {
        // The cast in the next line is valid only for this event type, so the type is compared
        // first.
        if (event->type() == OvVorantixConnectEvent::eventType)
            states.append(static_cast<OvVorantixConnectEvent *>(event)->state);
        return QObject::event(event);
    }

    QList<int> states;
};

/// Takes a ZUK4 device that was just opened through a whole measurement, and deletes it.
void measureWith(DevicePointer device, ScriptedAnalyser &analyser)
{
    // Created first and checked last, so that an error anywhere in the measurement makes the test
    // fail.
    QSignalSpy errors(device.get(), &OvVorantixDevice::error);
    QVERIFY(device->isDeviceType(VorantixZUK4));
    QCOMPARE(OvVorantixFactory::openDevices(), {device.get()});
    // The date comes from a file that is read in the background after opening, so its arrival
    // shows that the initialization has got to its end.
    QTRY_COMPARE_WITH_TIMEOUT(device->lastCalibrationDate(), QDate(2015, 5, 17), PatienceMs);
    QVERIFY(device->isInitialized());
    QCOMPARE(device->calibratedFrequencyMaximum(), OvFrequency(3900, OvFrequency::MHz));

    QSignalSpy written(device.get(), &OvVorantixDevice::variableWritten);
    device->setVariable(OvVar::StopFrequency, 9999.0f);
    device->setSweeping(true);
    // The signal carries the value that took effect: 9999 was asked for and 9400 is reported. This
    // limit is separate from the calibrated maximum of 3900 MHz checked above.
    QTRY_COMPARE(written, (QList<QVariantList>{{2, 9400.0f}, {32, 1.0f}}));

    const QByteArray content(300, 'x');
    device->writeFile(100, content);
    // The spy is created after the call, which works because the end is signalled later, from the
    // event loop. On a lost link the signal would come from within writeFile() and be missed here.
    QVERIFY(QSignalSpy(device.get(), &OvVorantixDevice::fileWriteFinished).wait(PatienceMs));
    QSignalSpy read(device.get(), &OvVorantixDevice::fileReadFinished);
    device->readFile(100);
    QVERIFY(read.wait(PatienceMs));
    QCOMPARE(read.first(), (QVariantList{100, content, 0}));

    constexpr int Count = 1000;
    QSignalSpy arrived(device.get(), &OvVorantixDevice::measurementData);
    for (quint32 i = 0; i < Count; ++i)
        analyser.send(ScriptedAnalyser::levelPacket(i, i, -100.0f, -50.0f));
    QTRY_COMPARE(arrived.size(), Count);
    // Has room for one point more than was sent, so that a count of exactly 1000 from readData()
    // also shows that no surplus point was queued.
    std::vector<OvMeasurementValue> points(Count + 1);
    QCOMPARE(device->readData(points.data(), Count + 1), Count);
    // Frequencies travel in units of 10 Hz: the packet sent with 3 comes back as 30 Hz.
    for (size_t i = 0; i < Count; ++i)
        QCOMPARE(points[i].frequency, OvFrequency(10 * i, OvFrequency::Hz));
    QVERIFY(errors.isEmpty());

    // Deleting the device takes it off the factory's list at once, while its logout reaches the
    // analyser a little later and has to be waited for.
    device.reset();
    QVERIFY(OvVorantixFactory::openDevices().isEmpty());
    QTRY_COMPARE(analyser.commands().last(), OvProtocol::command(OvProtocol::Logout));
    // As the logout was the last command, the data stream must have been switched off before it.
    QCOMPARE(analyser.variable(OvVar::UsbMeasurementData), 0.0f);
}

/// A peer on the loopback address, in a thread of its own, that hangs up each connection once it has taken
/// \a bytes of it from the network.
class HangingUpPeer
{
public:
    explicit HangingUpPeer(int bytes)
        : m_thread(QThread::create([this, bytes] { serve(bytes); }))
    {
        // Started in the body and not in the initializer list, because serve() uses the other
        // members, which have to be constructed by then.
        m_thread->start();
        // Blocks until serve() has stored the port. The semaphore orders that write before the
        // reads in port(), so m_port needs no lock.
        m_listening.acquire();
    }

    ~HangingUpPeer()
    {
        // serve() looks at this flag between connections, so the wait below takes about one slice
        // when no client is being served.
        m_stopped = true;
        m_thread->wait();
    }

    quint16 port() const { return m_port; }

private:
    void serve(int bytes)
    {
        constexpr int SliceMs = 50;
        // Created in the thread that uses it, as sockets belong to the thread they are made in.
        // The blocking waitFor functions do without an event loop there.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_listening.release();
        while (!m_stopped) {
            if (!server.waitForNewConnection(SliceMs))
                continue;
            const std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
            // With 0 the connection is closed as soon as it is accepted, without reading from it.
            if (bytes > 0) {
                // What the socket does not take stays with the system, so that closing resets the connection.
                client->setReadBufferSize(bytes);
                // The waiting happens in the condition. It ends with enough bytes, or when
                // waitForReadyRead() fails because the client has gone or the time is up.
                while (client->bytesAvailable() < bytes && client->waitForReadyRead(PatienceMs)) {
                }
                client->read(bytes);
            }
            client->close();
        }
    }

    // Written by the destructor and read in the thread of serve(), hence atomic.
    std::atomic<bool> m_stopped{false};
    quint16 m_port = 0;
    QSemaphore m_listening;
    const std::unique_ptr<QThread> m_thread;
};

} // namespace

class FactoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measuresOverUsb()
    {
        FakeFtdiDriver driver;
        FakeFtdiChannel &channel = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-Q", "S1").channel();
        ScriptedAnalyser analyser(VorantixZUK4);
        analyser.attachTo(channel);

        OvVorantixDeviceList list;
        QSignalSpy listed(&list, &OvVorantixDeviceList::finished);
        list.fetch();
        QVERIFY(listed.wait(PatienceMs));
        QCOMPARE(list.count(), 1);

        Progress progress;
        DevicePointer device(OvVorantixFactory::openDevice(list.at(0), false, &progress));
        QVERIFY(device && device->isDeviceType(VorantixUsbLink));
        // Spelled out as raw bytes, so that a change in how commands are encoded shows up here.
        // The space is skipped by fromHex().
        QVERIFY(channel.written().startsWith(QByteArray::fromHex("2120000000000000 02")));
        QVERIFY(channel.calls().contains(QLatin1String("setBaudRate 921600")));

        // The chip is open already, so the same pointer comes back. It is only compared: a second
        // DevicePointer around it would delete the device twice.
        QCOMPARE(OvVorantixFactory::openDevice(list.at(0), false, &progress), device.get());
        // Both calls report to the same object. The second begins again at 1 and needs no further
        // step, since the device exists.
        QCOMPARE(progress.states, (QList<int>{1, 2, 3, 4, 5, 7, 1}));
        QCOMPARE(OvVorantixFactory::openDevice(QStringLiteral("S1")), device.get());
        QCOMPARE(OvVorantixFactory::openFirstVorantix(), device.get());
        // Ownership moves along, because measureWith() also checks what deleting the device does.
        measureWith(std::move(device), analyser);
    }

    void measuresOverTcp()
    {
        // An empty fake driver keeps chips that are really plugged in out of this test.
        const FakeFtdiDriver noChips;
        ScriptedAnalyser analyser(VorantixZUK4);
        DevicePointer device(OvVorantixFactory::openDevice(QHostAddress::LocalHost, analyser.listen()));
        QVERIFY(device && device->isDeviceType(VorantixTcpLink));
        QCOMPARE(device->label(), QStringLiteral("TCPIP_127.0.0.1"));
        // A device on TCP does not count as chip 0, although it is the one that is open.
        QVERIFY(!OvVorantixFactory::openDevice(0));
        measureWith(std::move(device), analyser);
    }

    void reportsLostConnection()
    {
        constexpr int LongPatienceMs = 60000;
        ScriptedAnalyser analyser(VorantixZU);
        const quint16 port = analyser.listen();
        const DevicePointer device(OvVorantixFactory::openDevice(QHostAddress::LocalHost, port));
        QVERIFY(device);
        device->logout();
        QVERIFY(device->verifyId()); // takes the socket back from the reader thread for a while
        // An answer shows that the reader thread has the socket again after verifyId() borrowed
        // it.
        QCOMPARE(device->getVariable(OvVar::SweepTime, PatienceMs), 0.0f);
        QSignalSpy errors(device.get(), &OvVorantixDevice::error);

        // The analyser hangs up while a read waits for its answer, which ends the wait.
        analyser.setMute(true);
        // Runs from the event loop while getVariable() waits below; called directly, the hang-up
        // would come before the read and not during it.
        QTimer::singleShot(0, [&analyser] { analyser.hangUp(); });
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(device->getVariable(OvVar::ReferenceLevel, LongPatienceMs), OvVar::NoValue);
        QVERIFY(waited.elapsed() < LongPatienceMs);
        QCOMPARE(errors, QList<QVariantList>{{int(OvDeviceError::IoBackend)}});
        QCOMPARE(device->lastBackendError(), int(OvFtdiChip::IoError));
        QCOMPARE(device->errorString(), QString::fromLatin1(ftdi_error_desc(OvFtdiChip::IoError)));
        QVERIFY(!device->isOpen());

        device->setSweeping(true);
        QCOMPARE(device->getVariable(OvVar::AttenuationFactor, LongPatienceMs), OvVar::NoValue);
        // The timer was not restarted, so both reads together have to stay below the limit that
        // one of them was given.
        QVERIFY(waited.elapsed() < LongPatienceMs);
        // Using the lost link again ends at once and does not report the loss a second time.
        QCOMPARE(errors.size(), 1);
        // The expected warning must really appear: Qt Test fails a test whose ignored message does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, "failed to connect socket!");
        QVERIFY(!OvVorantixFactory::openDevice(QHostAddress::LocalHost, port));
    }

    void noticesHangUpDuringIdentification_data()
    {
        // The number of bytes the peer takes before it hangs up, so that the loss falls before,
        // early in or later in the identification.
        QTest::addColumn<int>("bytes");
        QTest::newRow("at once") << 0;
        QTest::newRow("after one byte") << 1;
        QTest::newRow("after four bytes") << 4;
    }

    void noticesHangUpDuringIdentification()
    {
        // The identification gives up after three seconds.
        constexpr int WellBeforeDeadlineMs = 1500;
        QFETCH(int, bytes);
        const HangingUpPeer peer(bytes);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!OvVorantixFactory::openDevice(QHostAddress::LocalHost, peer.port()));
        QVERIFY2(waited.elapsed() < WellBeforeDeadlineMs, QByteArray::number(waited.elapsed()));

        // The same peer serves a second connection, this time to a device built directly on a
        // socket, so that its state can be examined; the factory returns only null.
        auto *const socket = new QTcpSocket;
        socket->connectToHost(QHostAddress::LocalHost, peer.port());
        // The device is given a socket that is connected already, so that the time measured below
        // covers the identification alone.
        QVERIFY(socket->waitForConnected(PatienceMs));
        waited.restart();
        const OvGenericVorantixDevice device(socket, nullptr, VorantixNone, false);
        QVERIFY2(waited.elapsed() < WellBeforeDeadlineMs, QByteArray::number(waited.elapsed()));
        QVERIFY(!device.isVerified() && !device.isOpen());
        // The error can arrive after the constructor has returned, so the event loop has to run
        // for it.
        QTRY_COMPARE(device.lastError(), int(OvDeviceError::IoBackend));
        QCOMPARE(device.lastBackendError(), int(OvFtdiChip::IoError));
    }

    void endsTransfersWhenConnectionIsLost()
    {
        ScriptedAnalyser analyser(VorantixZU);
        const DevicePointer device(OvVorantixFactory::openDevice(QHostAddress::LocalHost, analyser.listen()));
        QVERIFY(device);
        // The spies below are attached once the device has finished its own file reads, so that
        // they count the transfers of this test alone.
        QTRY_VERIFY_WITH_TIMEOUT(device->lastCalibrationDate().isValid(), PatienceMs); // the last file it reads
        QSignalSpy reads(device.get(), &OvVorantixDevice::fileReadFinished);
        QSignalSpy writes(device.get(), &OvVorantixDevice::fileWriteFinished);
        QSignalSpy deletes(device.get(), &OvVorantixDevice::fileDeleteFinished);
        QList<int> errorsOnRead;
        // Reads the error while the signal is being delivered, which shows that lastError() is set
        // before the transfers are ended.
        connect(device.get(), &OvVorantixDevice::fileReadFinished, this,
                [&errorsOnRead, &device] { errorsOnRead.append(device->lastError()); });

        // Without answers the five transfers stay pending until the hang-up ends them.
        analyser.setSilentAboutFiles(true);
        for (const quint16 id : {100, 101})
            device->readFile(id);
        device->writeFile(102, "ab");
        device->writeFile(103, "cd");
        device->deleteFile(104);
        analyser.hangUp();
        // The delete was asked for last. Once it has ended, the reads and writes must have ended
        // too, so they are compared without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(deletes, (QList<QVariantList>{{104, int(OvDeviceError::IoBackend)}}), PatienceMs);
        QCOMPARE(reads, (QList<QVariantList>{{100, QByteArray(), int(OvDeviceError::IoBackend)},
                                             {101, QByteArray(), int(OvDeviceError::IoBackend)}}));
        QCOMPARE(writes,
                 (QList<QVariantList>{{102, int(OvDeviceError::IoBackend)}, {103, int(OvDeviceError::IoBackend)}}));
        QCOMPARE(errorsOnRead, (QList<int>{OvDeviceError::IoBackend, OvDeviceError::IoBackend}));

        // Asked for later, they end at once.
        device->readFile(100);
        device->writeFile(102, "ab");
        device->deleteFile(104);
        // Counted without running the event loop, so the signals must have come from within the
        // three calls: two reads and one more make 3.
        QCOMPARE(reads.size(), 3);
        QCOMPARE(writes.size(), 3);
        QCOMPARE(deletes.size(), 2);
    }

    void settlesLine_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("settled");
        // The rows pair what the chip calls itself with what the analyser answers. A name without
        // a line leaves the decision to the answer, while a name that contradicts it leaves the
        // device unopened.
        QTest::newRow("chip names no line") << QByteArray("Vorantix") << int(VorantixZL) << int(VorantixZL);
        QTest::newRow("ZU in a ZUK4 case") << QByteArray("ZU-W") << int(VorantixZU) << int(VorantixZU);
        QTest::newRow("contradiction") << QByteArray("ZL") << int(VorantixZUK4) << int(VorantixNone);
    }

    void settlesLine()
    {
        QFETCH(QByteArray, description);
        QFETCH(int, actual);
        FakeFtdiDriver driver;
        ScriptedAnalyser analyser{VorantixDeviceType(actual)};
        analyser.attachTo(driver.attach(OvUsb::AnalyserPid, description).channel());
        const DevicePointer device(OvVorantixFactory::openDevice(0));
        // A refused device is null and is counted as VorantixNone, so that one column can hold
        // both outcomes.
        QTEST(int(device ? static_cast<OvGenericVorantixDevice &>(*device).type() : VorantixNone), "settled");
    }

    void opensK5OnSecondChannel()
    {
        FakeFtdiDriver driver;
        FakeFtdiChip &chip = driver.attach(OvUsb::K5Pid, "Vorantix K5", "S5", FtChipType::Ft2232H);
        ScriptedAnalyser analyser(VorantixK5);
        // Only the second channel has an analyser behind it, so opening the first one could not
        // succeed.
        analyser.attachTo(chip.channel(1));
        const DevicePointer device(OvVorantixFactory::openFirstVorantix());
        QVERIFY(device && device->isDeviceType(VorantixK5));
        QVERIFY(!chip.channel(0).isOpen());
    }

    void refusesSilentChip()
    {
        FakeFtdiDriver driver;
        const FakeFtdiChannel &channel = driver.attach(OvUsb::Zuk4Pid, "Vorantix").channel();
        // The chip opens but nothing answers. The factory has to close the channel again and must
        // not keep the device on its list.
        QVERIFY(!OvVorantixFactory::openDevice(0));
        QVERIFY(!channel.isOpen() && OvVorantixFactory::openDevices().isEmpty());
    }

    void keepsIdentityOfChipWithoutEeprom()
    {
        FakeFtdiDriver driver;
        FakeFtdiChannel &channel = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-R", "S2").channel();
        // Serial and description then have to come from elsewhere than the EEPROM, and the failed
        // read must not remain as an error of the device.
        channel.fail("readEeprom", FT_EEPROM_READ_FAILED);
        ScriptedAnalyser analyser(VorantixZU);
        analyser.attachTo(channel);

        const DevicePointer device(OvVorantixFactory::openDevice(0));
        QVERIFY(device);
        const OvVorantixChipInformation info = device->chipinfo();
        QCOMPARE(info.serial, QStringLiteral("S2"));
        QCOMPARE(info.description, QStringLiteral("Vorantix ZU-R"));
        QCOMPARE(info.productId, OvUsb::AnalyserPid);
        QCOMPARE(device->lastError(), int(OvDeviceError::None));

        const OvVorantixChipInformation listed{0, info.serial, info.description, OvUsb::VendorId, OvUsb::AnalyserPid};
        // Although the EEPROM is unreadable, the open device is recognized by its list entry as
        // well as by its serial number, and is not opened twice.
        QCOMPARE(OvVorantixFactory::openDevice(listed, false, nullptr), device.get());
        QCOMPARE(OvVorantixFactory::openDevice(QStringLiteral("S2")), device.get());
    }

    void reportsSilenceDuringInitialization()
    {
        FakeFtdiDriver driver;
        ScriptedAnalyser analyser(VorantixZU);
        analyser.attachTo(driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-R").channel());
        // Identification does not depend on files, so the device still opens; what fails is the
        // initialization that follows.
        analyser.setSilentAboutFiles(true);

        const DevicePointer device(OvVorantixFactory::openDevice(0));
        QVERIFY(device);
        QSignalSpy failed(device.get(), &OvVorantixDevice::initializationError);
        QVERIFY(failed.wait(PatienceMs));
        QCOMPARE(failed.first(), (QVariantList{0, 0}));
        QVERIFY(!device->isInitialized());
    }

    void matchesChannelsOfOneChip()
    {
        // Index, vendor and product are equal in all these chips, so the outcome depends on
        // description, serial and class.
        const auto chip = [](const char *description, const char *serial, int chipClass = 0) {
            return OvVorantixChipInformation{0, QLatin1String(serial), QLatin1String(description), 1, 1, chipClass};
        };
        // A chip matches one of its channels: the ending in "K5 A" and "7A" is disregarded. Class
        // 0 stands for unknown and fits class 1.
        QVERIFY(OvVorantixFactory::isSameChip(chip("K5", "7", 1), chip("K5 A", "7A")));
        QVERIFY(OvVorantixFactory::isSameChip(chip("K5 B", "7B"), chip("K5", "7")));
        // Without the space, the A belongs to the name and does not mark a channel.
        QVERIFY(!OvVorantixFactory::isSameChip(chip("K5", "7"), chip("K5A", "7")));
        // Two different channels are not the same, although either would match the chip as a
        // whole.
        QVERIFY(!OvVorantixFactory::isSameChip(chip("K5 A", "7"), chip("K5 B", "7")));
        QVERIFY(!OvVorantixFactory::isSameChip(chip("K5", "7", 1), chip("K5", "7", 4)));
        QVERIFY(!OvVorantixFactory::matchesRequest(chip("K5", "7"), chip("", "7")));
        QVERIFY(OvVorantixFactory::matchesRequest(chip("K5", "7"), chip("", "")));
    }

    void identifiesUnknownLink()
    {
        FakeFtdiDriver driver;
        ScriptedAnalyser analyser(VorantixZU);
        analyser.attachTo(driver.attach(OvUsb::AnalyserPid, "ZU-Q or ZL").channel());
        OvVorantixIdentification identification(new OvFtdiChip(0, 0, 0));
        // The description names two lines and yields ZL, whereas the analyser itself answers as
        // ZU; the two methods are independent.
        QCOMPARE(identification.identifyByInfo(), VorantixZL);
        QCOMPARE(identification.identifyByVariable(), VorantixZU);

        bool ranEventLoop = false;
        // This queued call runs as soon as anything spins the event loop, so it reveals whether
        // the next identification waits for an answer.
        QMetaObject::invokeMethod(
            &identification, [&ranEventLoop] { ranEventLoop = true; }, Qt::QueuedConnection);
        QCOMPARE(identification.identifyByVariable(), VorantixZU); // from the cache
        QVERIFY(!ranEventLoop);
        // Proves that the probe works: once the loop does run, the call is delivered.
        QTRY_VERIFY(ranEventLoop);
    }
};

OV_TEST_MAIN(FactoryTest)
#include "tst_factory.moc"
