/*
 * Checks how the binary rows of a data logger are decoded and written out as text. zlRow() lays
 * out a ZL row field by field, so the tests fix the stored format without help from the decoder.
 * The rows pass through fromBinary() or one of its two format-specific variants and are compared
 * either as fields or as the text of toString().
 */
#include "core/device/accessories/ovvorantixloggerdata.h"
#include "tests/support/ovtestmain.h"

#include <QDataStream>
#include <QTest>

namespace {

QByteArray zlRow(float value, float kilohertz, quint16 sensor)
{
    QByteArray row;
    QDataStream stream(&row, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    // Without this, QDataStream writes a float as eight bytes, and a row would take 18 bytes
    // instead of 10.
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    stream << value << kilohertz << sensor;
    return row;
}

} // namespace

class LoggerDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsZuRows()
    {
        // Two little-endian words: 0xff38 is -200, in hundredths the -2 dBm expected below, and
        // 0x0960 is 2400 MHz.
        const QByteArray bytes = QByteArray::fromHex("38ff 6009");
        const auto data = OvVorantixLoggerData::fromBinary(bytes, OvVorantixLoggerData::DataFormatZU);
        QCOMPARE(data.toString(-1),
                 OvFrequency(2400, OvFrequency::MHz).formatString("%L1 %2") + "\t   -2.000000\tdBm\r\n");
        QVERIFY(OvVorantixLoggerData::fromBinaryZU(bytes + 'x').rows().isEmpty());
    }

    void readsZlRows()
    {
        // A frequency of NaN or 1e30 kHz becomes null, but its row is kept with value and unit.
        const auto rows =
            OvVorantixLoggerData::fromBinaryZL(zlRow(2.5f, 50, 6) + zlRow(1, qQNaN(), 7) + zlRow(1, 1e30f, 0)).rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value, 2.5);
        QCOMPARE(rows[0].frequency.intValue(), 50'000);
        QVERIFY(rows[1].frequency.isNull() && rows[2].frequency.isNull());
        QCOMPARE(QVector<int>({rows[0].unit, rows[1].unit, rows[2].unit}), QVector<int>({EMU_VM, EMU_VOLT, EMU_TESLA}));
    }

    void switchesUnitForLaterRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("values");
        // 2e-6 T is written as 0.02 G, and the switch to gauss lasts: the third row repeats the
        // first value but reads 0.3 G.
        QTest::newRow("small tesla value") << zlRow(3e-5f, 1, 0) + zlRow(2e-6f, 1, 0) + zlRow(3e-5f, 1, 0) << -1
                                           << QStringList{"0.000030 T", "0.020000 G", "0.300000 G"};
        QTest::newRow("no conversion") << zlRow(2, 1, 7) + zlRow(3, 1, 7) << 99
                                       << QStringList{"2.000000 V", "3.000000 V"};
    }

    void switchesUnitForLaterRows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, unit);
        QFETCH(QStringList, values);
        QStringList written;
        const QString text = OvVorantixLoggerData::fromBinaryZL(bytes).toString(unit);
        // Cuts off the frequency column and shrinks the padding and the tab to one space.
        for (const QString &line : text.split("\r\n", Qt::SkipEmptyParts))
            written << line.section('\t', 1).simplified();
        QCOMPARE(written, values);
    }
};

OV_TEST_MAIN(LoggerDataTest)
#include "tst_loggerdata.moc"
