/*
 * Drives one FTDI link object against a fake driver that records calls, returns chosen failures
 * and plays the far end of the line. Writing and receiving go on in the background, so the tests
 * wait for bytes or signals before they compare, and close() has to finish what is still queued.
 * Failures are checked in three places: the return value, lastError() with its text, and the error
 * signal.
 */
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int PatienceMs = 20000;
constexpr int ReaderPollsMs = 1000; ///< Time for the reader to ask a lost chip a few times.
} // namespace

class FtdiChipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realDriverFailsCleanlyWithoutChip()
    {
        // Without a fake driver the real one is asked, and it finds no chip with this serial
        // number.
        OvFtdiChip chip(QStringLiteral("no such chip"), 0, 0);
        QVERIFY(!chip.open(QIODevice::ReadWrite));
        QCOMPARE(chip.lastError(), OvFtdiChip::DeviceNotFound);
        QVERIFY(!chip.setBaudRate(9600));
        // A call on a link that was never opened replaces the earlier error with its own.
        QCOMPARE(chip.errorString(), QStringLiteral("invalid device handle"));
    }

    void carriesBytesBothWays()
    {
        FakeFtdiDriver driver;
        FakeFtdiChannel &far = driver.attach(OvUsb::Zuk4Pid, "Vorantix").channel();
        // Answers in capitals, so that a received byte can be told from one that was written.
        far.setPeer([](const QByteArray &written) { return written.toUpper(); });
        OvFtdiChip chip(0, 0, 0);
        QSignalSpy readyRead(&chip, &QIODevice::readyRead);
        QSignalSpy bytesWritten(&chip, &QIODevice::bytesWritten);
        QVERIFY(chip.open(QIODevice::ReadWrite));
        QVERIFY(!chip.open(QIODevice::ReadWrite));

        chip.write("abcd");
        QVERIFY(chip.waitForBytesAvailable(PatienceMs));
        // The bytes that are waiting satisfy waitForBytesAvailable(), but waitForReadyRead() still
        // returns false here, as no further ones come.
        QVERIFY(!chip.waitForReadyRead(1));
        QTRY_VERIFY(!readyRead.isEmpty() && !bytesWritten.isEmpty());
        QCOMPARE(bytesWritten.first().first().toInt(), 4);

        // A write between two reads loses nothing.
        QCOMPARE(chip.read(1), QByteArray("A"));
        // One of the four bytes of "ABCD" was taken. The answer to the next write has to join the
        // three left, which makes four.
        QCOMPARE(chip.bytesAvailable(), 3);
        chip.write("e");
        QTRY_COMPARE(chip.bytesAvailable(), 4);
        QCOMPARE(chip.readAll(), QByteArray("BCDE"));

        // Empties the record, so that it holds only what is written from here on.
        far.takeWritten();
        chip.write("last words");
        // Called straight after write(), so close() has to send the queued bytes before it shuts
        // the channel.
        chip.close();
        QCOMPARE(far.written(), QByteArray("last words"));
        QVERIFY(!far.isOpen());
    }

    void opensChannel_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("channel");
        // The single chip is number 0 and the channels of the dual one are 1 and 2, so index 2 is
        // its second channel.
        QTest::newRow("index counts channels") << 2 << QString() << 1;
        // The letter after the serial number selects the channel and is not part of the serial
        // that getDeviceInfo() returns.
        QTest::newRow("serial with letter") << -1 << "DUALB" << 1;
        QTest::newRow("plain serial") << -1 << "DUAL" << 0;
    }

    void opensChannel()
    {
        QFETCH(int, index);
        QFETCH(QString, serial);
        QFETCH(int, channel);
        FakeFtdiDriver driver;
        driver.attach(OvUsb::K5Pid, "First", "SINGLE");
        FakeFtdiChip &dual = driver.attach(OvUsb::K5Pid, "Second", "DUAL", FtChipType::Ft2232H);

        const OvVorantixChipInformation wanted{index, serial, {}};
        OvFtdiChip chip(wanted);
        QVERIFY(chip.open(QIODevice::ReadWrite));
        QVERIFY(dual.channel(channel).isOpen());

        OvVorantixChipInformation info;
        QVERIFY(chip.getDeviceInfo(&info));
        // The index comes back as it was asked for, so it is -1 for a chip opened by its serial
        // number.
        QCOMPARE(info.index, index);
        QCOMPARE(info.serial, QStringLiteral("DUAL"));
        QCOMPARE(info.description, QStringLiteral("Second"));
        QCOMPARE(info.productId, OvUsb::K5Pid);

        // Addresses the channel that is already open: the single chip comes first, so channel 1
        // has index 2.
        OvFtdiChip rival(1 + channel, 0, OvUsb::K5Pid);
        QVERIFY(!rival.open(QIODevice::ReadWrite));
        QCOMPARE(rival.lastError(), OvFtdiChip::DeviceNotOpened);
    }

    void saysWhyOpeningFails()
    {
        FakeFtdiDriver driver;
        FakeFtdiChannel &far = driver.attach(OvUsb::AnalyserPid, "Vorantix").channel();
        OvFtdiChip chip(0, 0, OvUsb::AnalyserPid);
        far.fail("open", FT_DEVICE_NOT_OPENED, "Access denied (insufficient permissions)");
        QVERIFY(!chip.open(QIODevice::ReadWrite));
        QCOMPARE(chip.lastError(), OvFtdiChip::DeviceNotOpened);
        QCOMPARE(chip.errorString(), QStringLiteral("device not opened: Access denied (insufficient permissions)"));

        // FT_OK takes the failure back, and the same object can then be opened.
        far.fail("open", FT_OK);
        QVERIFY(chip.open(QIODevice::ReadWrite));
        QCOMPARE(chip.lastError(), OvFtdiChip::NoError);
        QSignalSpy errors(&chip, &OvFtdiChip::error);
        QVERIFY(!chip.open(QIODevice::ReadWrite));
        QCOMPARE(chip.errorString(), QStringLiteral("the link is open already"));
        // Opening twice changes the error text alone. The link stays open, its error code stays
        // clear and no signal is sent.
        QVERIFY(chip.isOpen() && chip.lastError() == OvFtdiChip::NoError && errors.isEmpty());

        OvFtdiChip rival(0, 0, OvUsb::AnalyserPid);
        QVERIFY(!rival.open(QIODevice::ReadWrite));
        QCOMPARE(rival.errorString(), QStringLiteral("device not opened: Resource busy"));
    }

    void describesChipWithoutEeprom_data()
    {
        // The driver status is carried as a number and cast back when it is handed to the fake.
        QTest::addColumn<uint>("eeprom");
        QTest::addColumn<bool>("described");
        QTest::newRow("unreadable") << uint(FT_EEPROM_READ_FAILED) << true;
        QTest::newRow("blank") << uint(FT_EEPROM_NOT_PROGRAMMED) << true;
        // Only a missing or unreadable content can be made up for. When the chip itself does not
        // respond, the description fails and the error is signalled.
        QTest::newRow("lost chip") << uint(FT_IO_ERROR) << false;
    }

    void describesChipWithoutEeprom()
    {
        QFETCH(uint, eeprom);
        FakeFtdiDriver driver;
        FakeFtdiChannel &far = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-R", "S7").channel();
        far.fail("readEeprom", FT_STATUS(eeprom));
        OvFtdiChip chip(QStringLiteral("S7"), 0, 0);
        QVERIFY(chip.open(QIODevice::ReadWrite));
        QSignalSpy errors(&chip, &OvFtdiChip::error);

        QFETCH(bool, described);
        OvVorantixChipInformation info;
        QCOMPARE(chip.getDeviceInfo(&info), described);
        QCOMPARE(errors.isEmpty(), described);
        if (!described)
            return;
        QCOMPARE(info.index, OvVorantixChipInformation::OpenBySerial);
        QCOMPARE(info.serial, QStringLiteral("S7"));
        QCOMPARE(info.description, QStringLiteral("Vorantix ZU-R"));
        QCOMPARE(info.vendorId, OvUsb::VendorId);
    }

    void purgesOnlyTheGivenDirection()
    {
        FakeFtdiDriver driver;
        FakeFtdiChannel &far = driver.attach(OvUsb::AnalyserPid, "Vorantix").channel();
        OvFtdiChip chip(0, 0, 0);
        QVERIFY(chip.open(QIODevice::ReadWrite));
        far.send("old");
        chip.write("command");
        // Both directions have to be at rest first. Otherwise purging could drop the command
        // before it is sent, or miss bytes that are yet to arrive.
        QVERIFY(chip.waitForBytesAvailable(PatienceMs) && chip.waitForAllBytesWritten(PatienceMs));
        QCOMPARE(far.written(), QByteArray("command"));

        QVERIFY(chip.purge(true, false));
        // The first argument concerns the bytes to be sent, so the three bytes of "old" are still
        // there.
        QCOMPARE(chip.bytesAvailable(), 3);
        far.send("on its way");
        QVERIFY(chip.purge(false, true));
        // The fake notes the receiving direction first, so purge(true, false) appears as "purge 0
        // 1".
        QCOMPARE(far.calls(), QStringList({"open", "purge 0 1", "purge 1 0"}));
        far.send("new");
        QVERIFY(chip.waitForBytesAvailable(PatienceMs));
        // Had the second purge missed anything, "old" or "on its way" would stand before "new".
        QCOMPARE(chip.readAll(), QByteArray("new"));
    }

    void reportsDriverFailures()
    {
        FakeFtdiDriver driver;
        FakeFtdiChannel &far = driver.attach(OvUsb::AnalyserPid, "Vorantix").channel();
        OvFtdiChip chip(0, 0, 0);
        QSignalSpy errors(&chip, &OvFtdiChip::error);
        QVERIFY(chip.open(QIODevice::ReadWrite));

        far.fail("setBaudRate", FT_INVALID_BAUD_RATE);
        QVERIFY(!chip.setBaudRate(1));
        // Taken out of the list, so that it cannot be mistaken for a later error.
        QCOMPARE(errors.takeFirst().first().toInt(), OvFtdiChip::InvalidBaudRate);

        // A status without a text of its own gets the general one. The write runs in the
        // background, so its failure is waited for.
        far.fail("write", FT_STATUS(20));
        chip.write("x");
        QTRY_COMPARE(chip.errorString(), QStringLiteral("some other error occured"));

        far.fail("close", FT_IO_ERROR);
        chip.close();
        // After a failed close the link remains open and must go on receiving, which the next
        // bytes show.
        QVERIFY(chip.isOpen());
        far.send("alive");
        QVERIFY(chip.waitForBytesAvailable(PatienceMs));
        // Lets the chip be closed properly when it goes out of scope.
        far.fail("close", FT_OK);
    }

    void reportsUnpluggingOnce()
    {
        FakeFtdiDriver driver;
        FakeFtdiChip &fake = driver.attach(OvUsb::AnalyserPid, "Vorantix");
        OvFtdiChip chip(0, 0, 0);
        QSignalSpy errors(&chip, &OvFtdiChip::error);
        QVERIFY(chip.open(QIODevice::ReadWrite));

        fake.unplug();
        QVERIFY(errors.wait(PatienceMs));
        // The reader keeps asking the lost chip, but repeated failures must not be signalled
        // again.
        QVERIFY(!errors.wait(ReaderPollsMs));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(chip.lastError(), OvFtdiChip::IoError);
        chip.close();
        QVERIFY(!chip.isOpen());
    }

    void programsEeprom()
    {
        FakeFtdiDriver driver;
        FakeFtdiChip &fake = driver.attach(OvUsb::AnalyserPid, "Vorantix");
        OvFtdiChip chip(0, 0, 0);
        QVERIFY(chip.open(QIODevice::ReadWrite));
        // The serial number of 18 characters is cut to 15, and the null argument leaves the
        // description as it was.
        QVERIFY(chip.FTDI_EEPROM_Program(nullptr, "0123456789ABCDEFGH"));
        QCOMPARE(fake.eeprom().serial, QByteArray("0123456789ABCDE"));
        QCOMPARE(fake.eeprom().description, QByteArray("Vorantix"));
    }

    void mirrorsIntoTheDebugDirectory()
    {
        FakeFtdiDriver driver;
        // The slash must not lead out of the mirror directory, so the file name has an underscore
        // in its place.
        driver.attach(OvUsb::AnalyserPid, "Vorantix", "../up");
        const QTemporaryDir directory;
        OvFtdiChip::setIoMirrorLocation(qPrintable(directory.path()));
        OvFtdiChip chip(QStringLiteral("../up"), 0, 0);
        // The chip took the directory when it was constructed, so changing it now does not affect
        // where its files go.
        OvFtdiChip::setIoMirrorLocation("");
        chip.setIoMirroring(true, true);
        QVERIFY(chip.open(QIODevice::ReadWrite));
        chip.write("hello");
        chip.close();

        // Nothing was read, so that file is gone.
        const QFileInfoList files = QDir(directory.path()).entryInfoList(QDir::Files | QDir::Hidden);
        // Hidden files are included in the listing because the name begins with a dot.
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().fileName().startsWith(QLatin1String(".._up-write-")));
        QCOMPARE(files.first().size(), 5);
    }
};

OV_TEST_MAIN(FtdiChipTest)
#include "tst_ftdichip.moc"
