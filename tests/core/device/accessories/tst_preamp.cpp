/*
 * Checks how the calibration table of a preamplifier is parsed and how it is read from the EEPROM
 * behind its USB chip. table() composes raw tables that go either straight into
 * OvPreampTable::parse() or, through eeprom(), into a fake chip that OvLNQ71Preamp::init() reads
 * byte by byte. Both ways end in an OvCalibrationData, which levelsOf() turns into a plain map for
 * comparison.
 */
#include "core/device/accessories/ovlnq71preamp.h"
#include "core/device/accessories/ovpreamptable.h"
#include "core/device/ovhardwareids.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestmain.h"

#include <QTest>
#include <QtEndian>

using Levels = QMap<qint64, double>;

namespace {

// The header takes 17 bytes: the version, eight characters and a 32-bit number, with 0x55 before,
// between and after them. "AB" and 0x1267 = 4711 give the "AB-4711" of the label. fromHex() skips
// the spaces.
QByteArray table(const char *version, const char *bands)
{
    return QByteArray::fromHex(QByteArray("55") + version + "55 4142000000000000 55 00001267 55" + bands);
}

// One band of three points: start 0x64 = 100 and step 0x0a = 10, in units of 100 kHz, give 10, 11
// and 12 MHz. Level words count 1/128 dB of loss, so 0x0a00 = 2560 becomes -20.
const QByteArray ThreePoints = table("01", "00000001 0064 000a 03  0000 0080 0a00");

Levels levelsOf(const OvCalibrationData &curve)
{
    Levels levels;
    const auto map = curve.level();
    for (auto it = map.begin(); it != map.end(); ++it)
        levels.insert(it.key().intValue(), it.value());
    return levels;
}

/// An SPI EEPROM behind the serial engine. It falls silent from \a silentFrom on.
FakeFtdiChannel::Peer eeprom(const QByteArray &content, int silentFrom = INT_MAX)
{
    // The bytes shifted in are kept between calls, so select, address and read may come in
    // separate writes, but each command must be complete within one write.
    return [=, shifted = QByteArray()](const QByteArray &commands) mutable {
        QByteArray answer;
        for (int i = 0; i < commands.size();) {
            const auto command = quint8(commands.at(i));
            // Bit 3 is the chip select, which is active low. Raising it ends the SPI transfer, so
            // the next read has to send instruction and address again.
            if (command == 0x80 && (commands.at(i + 1) & 0x08))
                shifted.clear();
            if (command == 0x11)
                shifted += commands.at(i + 3);
            // Answers once the read instruction 0x03 and a 16-bit address have arrived. The
            // address does not advance by itself. Beyond the content the chip reads 0xff, like
            // erased memory.
            if (command == 0x20 && shifted.size() == 3 && shifted.at(0) == 0x03) {
                const int address = qFromBigEndian<quint16>(shifted.constData() + 1);
                if (address < silentFrom)
                    answer += address < content.size() ? content.at(address) : '\xff';
            }
            // Length of the command: 0x85 stands alone, 0x11 carries two length bytes and one data
            // byte, the others two bytes.
            i += command == 0x85 ? 1 : command == 0x11 ? 4 : 3;
        }
        return answer;
    };
}

} // namespace

class PreampTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesTable_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<Levels>("levels");
        const Levels three{{10'000'000, 0}, {11'000'000, -1}, {12'000'000, -20}};
        QTest::newRow("version 1") << ThreePoints << three;
        QTest::newRow("leading bytes") << "abc" + ThreePoints << three;
        QTest::newRow("wrong separator") << QByteArray(ThreePoints).replace(2, 1, "\xaa") << three;
        // Version 2 has wider fields in units of 10 Hz, and the levels follow after the last band.
        // 0x3b9aca00 is 1e9, thus 10 GHz, and 1/128 = 0.0078 is cut to 0.007, not rounded.
        QTest::newRow("version 2, beyond 32 bits, level cut")
            << table("02", "00000002 05f5e100 000f4240 0002  3b9aca00 00000001 0001  0001 0080 0100")
            << Levels{{1'000'000'000, -0.007}, {1'010'000'000, -1}, {10'000'000'000, -2}};
        // A point with an incomplete level is dropped, and those before it stay.
        QTest::newRow("half a level word") << ThreePoints.chopped(1) << Levels{{10'000'000, 0}, {11'000'000, -1}};
        QTest::newRow("absurd band count") << table("01", "ffffffff 0064 000a 03 0000") << Levels();
        QTest::newRow("unknown version") << table("03", "00000001 0064 000a 01 0080") << Levels();
    }

    void parsesTable()
    {
        QFETCH(QByteArray, raw);
        QFETCH(Levels, levels);
        const OvCalibrationData curve = OvPreampTable::parse(raw);
        QCOMPARE(levelsOf(curve), levels);
        QCOMPARE(curve.label(), QStringLiteral("Ovrenta AG LNQ71 AB-4711"));
        QCOMPARE(curve.type(), OvCalibrationData::Preamplifier);
    }

    void inventsNothingForACutHeader()
    {
        // Up to the first level there are 28 bytes: 17 of header, 4 of band count, 5 of band and 2
        // of level.
        for (int size = 0; size < 28; ++size)
            QVERIFY(OvPreampTable::parse(ThreePoints.left(size)).isEmpty());

        OvLNQ71Preamp withoutChip;
        QVERIFY(!withoutChip.init());
        // Bytes beyond the end read as zero, even at an offset where adding the width would
        // overflow an int.
        QCOMPARE(withoutChip.readUInt16("\x01\x02", 1), 0x0200);
        QCOMPARE(withoutChip.readUInt32("\x01\x02", INT_MAX), 0u);
    }

    void readsTableThroughTheChip()
    {
        FakeFtdiDriver driver;
        FakeFtdiChannel &far = driver.attach(OvUsb::SingleChannelPreampPid, "Preamp", "P1").channel();
        // 200 points reach beyond the first 256 addresses.
        const QByteArray content = table("01", "00000001 0064 000a c8") + QByteArray(398, '\0') + "\x01\x80";
        far.setPeer(eeprom(content));

        OvLNQ71Preamp preamp(OvVorantixChipInformation{OvVorantixChipInformation::OpenBySerial, "P1", {}});
        QVERIFY(preamp.init());
        QCOMPARE(far.calls().last(), QStringLiteral("setBitMode 0 2"));
        QVERIFY(far.written().startsWith(QByteArray::fromHex("85 80080b 866400 80000b")));
        QVERIFY(!preamp.init());
        QCOMPARE(preamp.calTable().level().size(), 200);
        QCOMPARE(preamp.calTable().level().last(), -3.0);
    }

    void failsWhenTheChipFallsSilent()
    {
        FakeFtdiDriver driver;
        // The 32-byte table breaks off after its first level. init() must fail then and not offer
        // a shortened curve.
        driver.attach(OvUsb::SingleChannelPreampPid, "Preamp").channel().setPeer(eeprom(ThreePoints, 28));
        OvLNQ71Preamp preamp{OvVorantixChipInformation()};
        QVERIFY(!preamp.init());
    }
};

OV_TEST_MAIN(PreampTest)
#include "tst_preamp.moc"
