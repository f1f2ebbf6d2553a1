/*
 * Feeds text, extreme numbers and arithmetic through OvFrequency and compares the results with
 * values that hertz() makes, so the test slots also rely on construction from a double. A slot
 * ending in _data fills a table, which Qt Test hands row by row to the slot of the same name.
 * Slots that print for people set a German locale first, because their expected text depends on
 * it.
 */
#include "core/values/ovfrequency.h"
#include "tests/support/ovtestmain.h"

namespace {

OvFrequency hertz(double value)
{
    return OvFrequency(value, OvFrequency::Hz);
}

// Upper bound for saturation. As a double it rounds up to 2^63, one more than qint64 holds, so
// hertz(double(Largest)) has to clamp as well.
constexpr qint64 Largest = std::numeric_limits<qint64>::max();

} // namespace

class FrequencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("expected");
        // With two kinds of separator the last is the decimal one: "1.000,5 Hz" is 1000.5. A rest
        // that names no known unit counts as hertz, so "1 500 Hz" stops at 1 and "5 dB" gives 5.
        const std::pair<const char *, double> cases[] = {
            {"1.5 kHz", 1500},
            {"1,5kHz", 1500},
            {"1,000.25 MHz", 1000250000},
            {"1.000,5 Hz", 1000.5},
            {"2.4 G", 2.4e9},
            {"-3 Hz", -3},
            {"-0.5 kHz", -500},
            {" .5 KHZ", 500},
            {"1e3 kHz", 1e6},
            {"-1.5e3", -1500},
            {"0x10", 16},
            {"1 500 Hz", 1},
            {"10 k", 10000},
            {"5 dB", 5},
            {"15 dHz", 1.5},
            {"4.1 MHz", 4100000},
            {"1e30", double(Largest)},
            {"1e999", double(Largest)},
            {"99999999999999999999 THz", double(Largest)},
            {"none", 0},
            {"", 0},
        };
        // The QByteArray is built explicitly because Qt Test would store a bare const char * as a
        // QString, which does not match the column.
        for (const auto &[text, expected] : cases)
            QTest::addRow("'%s'", text) << QByteArray(text) << expected;
    }

    void parses()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, expected);
        QCOMPARE(OvFrequency(text.constData()), hertz(expected));
    }

    void realValuesLandOnWholeHertz()
    {
        // Fractions such as 0.001 have no exact binary form, so scaling from MHz must round, or a
        // step could end just below its whole kilohertz.
        for (int kilohertz = 0; kilohertz < 20000; ++kilohertz)
            QCOMPARE(OvFrequency(kilohertz / 1000.0, OvFrequency::MHz), OvFrequency(kilohertz, OvFrequency::kHz));
        QCOMPARE(hertz(16.7), OvFrequency(167, OvFrequency::dHz));
        QCOMPARE(hertz(16.7).roundedHertz(), 17);
    }

    void extremeValuesSaturate()
    {
        QVERIFY(hertz(qQNaN()).isNull());
        QCOMPARE(hertz(qInf()).intValue(), Largest);
        QCOMPARE(hertz(-qInf()).absIntValue(), Largest);
        QCOMPARE(OvFrequency(Largest, OvFrequency::kHz).intValue(OvFrequency::dHz), Largest);
        QCOMPARE((hertz(qInf()) + hertz(1)).intValue(), Largest);
    }

    void computes()
    {
        QCOMPARE((hertz(0.75) + hertz(0.5)), hertz(1.25));
        QCOMPARE((hertz(5) - hertz(0.25)).intValue(), 4);
        QCOMPARE(hertz(1) * -1.5, hertz(0) - hertz(1.5));
        QCOMPARE(hertz(10) / 4.0, hertz(2.5));
        QCOMPARE(hertz(10) / 0.0, OvFrequency());
        QCOMPARE(hertz(10) / OvFrequency(), 0.0);
        QCOMPARE(hertz(10.5) % hertz(4), hertz(2.5));
        QCOMPARE(hertz(10) % OvFrequency(), OvFrequency());
        QCOMPARE(hertz(1750).intValue(OvFrequency::kHz), 1);
        // intValue() cuts off where roundedHertz() rounds: 1.55 Hz is 15.5 dHz and gives 15.
        QCOMPARE(hertz(1.55).intValue(OvFrequency::dHz), 15);
        QVERIFY(hertz(1.5) < hertz(2) && hertz(2.1) > hertz(2));
    }

    void displays_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        const std::pair<double, const char *> cases[] = {
            {4999, "4999 Hz"},   {5000, "5 kHz"},           {8001, "8,001 kHz"},
            {8081, "8,081 kHz"}, {123456, "123,456 kHz"},   {7.5e6, "7,5 MHz"},
            {2.4e9, "2400 MHz"}, {5.1e9, "5,10000000 GHz"}, {-16.5, "-16,5 Hz"},
        };
        for (const auto &[value, expected] : cases)
            QTest::newRow(expected) << value << expected;
    }

    void displays()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        const OvTest::ScopedLocale german(QLocale::German);
        QCOMPARE(hertz(value).toDisplayString(), expected);
    }

    void plainTextIgnoresTheLocale()
    {
        const OvTest::ScopedLocale german(QLocale::German);
        QCOMPARE(hertz(2.4e9).toString(), "2400000000");
        QCOMPARE(hertz(1234567.5).toString(), "1.23457e+06");
        // 1500 Hz becomes 1.50 kHz, padded on the left to five characters; the expected text
        // carries no sign.
        QCOMPARE(hertz(-1500).formatString(QStringLiteral("%1 %2"), OvFrequency::kHz, 5, 'v', 2), " 1.50 kHz");
    }

    void formatsIntoABuffer()
    {
        char buffer[12];
        QCOMPARE(hertz(1500).formatString("%.3f %s", buffer, sizeof buffer, OvFrequency::kHz), 9);
        QCOMPARE(buffer, "1.500 kHz");
        // The return value is the full length, 4 + 13 + 1 = 18, although the buffer keeps only 11
        // characters and the terminator.
        QCOMPARE(hertz(6e12).formatString("%s: %d%%", buffer, sizeof buffer, OvFrequency::Hz), 18);
        QCOMPARE(buffer, "Hz: 6000000");
        QCOMPARE(hertz(1).formatString("%%", buffer, sizeof buffer, OvFrequency::Hz), -1);
        QCOMPARE(hertz(1).formatString("%llf", buffer, sizeof buffer, OvFrequency::Hz), -1);
    }
};

OV_TEST_MAIN(FrequencyTest)
#include "tst_frequency.moc"
