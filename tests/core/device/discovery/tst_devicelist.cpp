/*
 * Searches for attached FTDI chips with two list classes and checks which channels they report, in
 * what order and with which class. Where a test creates a fake driver, it answers in place of the
 * real one; it is declared before the list, so it outlives the list and any search still running
 * in it. The helper search() starts a run, waits for its end and turns the entries into strings,
 * which a test then compares as a whole.
 */
#include "core/device/discovery/ovvorantixdevicefilter.h"
#include "core/device/discovery/ovvorantixdevicelist.h"
#include "core/device/ftdi/ovftdichiplist.h"
#include "core/device/ovhardwareids.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestmain.h"

#include <QSignalSpy>
#include <QTest>

namespace {

/// Runs one search and describes its chips as "index:description:class".
template<typename List>
QStringList search(List &list)
{
    QSignalSpy finished(&list, &List::finished);
    // fetch() is tried again while it returns false, up to the default limit of qWaitFor(). Either
    // timeout gives an entry that no test expects, so a hang cannot pass for an empty result.
    if (!QTest::qWaitFor([&] { return list.fetch(); }) || !finished.wait(20000))
        return {QStringLiteral("no end")};
    QStringList found;
    for (int i = 0; i < list.count(); ++i) {
        const OvVorantixChipInformation &chip = list.at(i);
        found << QStringLiteral("%1:%2:%3").arg(chip.index).arg(chip.description).arg(chip.chipClass);
    }
    return found;
}

} // namespace

class DeviceListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realDriverListsNothingWithoutChip()
    {
        // No fake driver exists here, so the search reaches the real one, and the test holds only
        // while no matching chip is plugged in.
        OvFtdiChipList list;
        QSignalSpy errors(&list, &OvFtdiChipList::error);
        QCOMPARE(search(list), QStringList());
        QVERIFY(errors.isEmpty());
    }

    void listsOnlyTheAnalyserChannelsOfAK5()
    {
        FakeFtdiDriver driver;
        driver.attach(OvUsb::K5Pid, "Old", "1", FtChipType::Ft2232C);
        FakeFtdiChip &fifoOnA = driver.attach(OvUsb::K5Pid, "New", "2", FtChipType::Ft2232H);
        FakeFtdiChip &busy = driver.attach(OvUsb::K5Pid, "Busy", "3", FtChipType::Ft2232H);
        driver.attach(OvUsb::Zuk4Pid, "Other", "4", FtChipType::Ft2232C);
        FtEeprom eeprom = fifoOnA.eeprom();
        eeprom.channelAIsFifo = true;
        fifoOnA.setEeprom(eeprom);
        busy.setEeprom(eeprom);
        busy.channel().fail("open", FT_DEVICE_NOT_OPENED);

        OvFtdiChipList list;
        // Indexes count channels within one product ID: Old takes 0 and 1, New starts at 2, and
        // Other begins again at 0. Busy cannot be opened and adds neither an entry nor an error.
        QCOMPARE(search(list), QStringList({"1:Old B:0", "2:New A:0", "0:Other A:0", "1:Other B:0"}));
        QCOMPARE(list.at(0).serial, QStringLiteral("1B"));
        QCOMPARE(list.lastError(), 0);
        QVERIFY(!fifoOnA.channel(0).isOpen() && !fifoOnA.channel(1).isOpen());
    }

    void classifiesAndFilters_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("expected");
        // Unknown has two channels and follows two chips with one each, so its channel A is number
        // 2; its channel B is not expected.
        const QStringList analysers{"0:K5 VORANTIX:1", "1:K5:4", "2:Unknown A:0", "0:Any:4"};
        const QStringList zuk4{"0:Vorantix ZU-Q:1"};
        const QStringList logger{"0:GPS Logger A:3"};
        const QStringList preamps{"0:Preamp A:2", "0:Preamp:2"};
        QTest::newRow("everything") << "zpg" << analysers + zuk4 + logger + preamps;
        QTest::newRow("no accessories") << "z" << analysers + zuk4;
        // With i the list holds what the other letters leave out, so zpi leaves the logger. The
        // entries in analysers are not expected with i, even when z is absent.
        QTest::newRow("inverted") << "i" << zuk4 + logger + preamps;
        QTest::newRow("loggers only") << "zpi" << logger;
        QTest::newRow("nothing") << "zpgi" << QStringList();
    }

    void classifiesAndFilters()
    {
        QFETCH(QString, flags);
        QFETCH(QStringList, expected);
        FakeFtdiDriver driver;
        driver.attach(OvUsb::AnalyserPid, "K5 VORANTIX");
        driver.attach(OvUsb::AnalyserPid, "K5");
        driver.attach(OvUsb::AnalyserPid, "Unknown", "1", FtChipType::Ft2232C);
        driver.attach(OvUsb::K5Pid, "Any");
        driver.attach(OvUsb::Zuk4Pid, "Vorantix ZU-Q");
        driver.attach(OvUsb::GpsLoggerPid, "GPS Logger", "2", FtChipType::Ft2232C);
        driver.attach(OvUsb::DualChannelPreampPid, "Preamp", "3", FtChipType::Ft2232C);
        driver.attach(OvUsb::SingleChannelPreampPid, "Preamp");

        OvVorantixDeviceList list;
        // The list would otherwise end at its first match, and the rows could not show more than
        // one kind of device.
        list.setStopAtFirstMatch(false);
        list.setDeviceFilter(new OvVorantixDeviceFilter(flags.contains('z'), flags.contains('p'), flags.contains('g'),
                                                        flags.contains('i')));
        QCOMPARE(search(list), expected);
    }

    void goesOnAfterAnErrorAndStartsAfresh()
    {
        FakeFtdiDriver driver;
        driver.failListing(OvUsb::AnalyserPid, FT_IO_ERROR);
        FakeFtdiChip &chip = driver.attach(OvUsb::Zuk4Pid, "Vorantix");
        OvVorantixDeviceList list;
        QCOMPARE(search(list), QStringList{"0:Vorantix:1"});
        QCOMPARE(list.lastError(), int(FT_IO_ERROR));

        // Having stopped at its first match does not stop the next search.
        chip.unplug();
        driver.attach(OvUsb::SingleChannelPreampPid, "Preamp");
        QCOMPARE(search(list), QStringList{"0:Preamp:2"});

        // This time fetch() gets a single try, without the retry in search(), so the previous run
        // has to be over first.
        QVERIFY(list.wait(40000));
        QVERIFY(list.fetch()); // And is destroyed while it runs.
    }
};

OV_TEST_MAIN(DeviceListTest)
#include "tst_devicelist.moc"
