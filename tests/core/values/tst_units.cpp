/*
 * Checks unit conversion, the choice of prefixes and the measurement points that use them. The
 * whole conversion table is run against one consistent set of figures; the point tests then go
 * through convertTo(), where frequency and gain come from the point itself. Code 99 serves as an
 * unknown unit throughout.
 */
#include "core/values/ovmeasurementvalue.h"
#include "tests/support/ovtestmain.h"

#include <QtMath>

namespace {

// The expected figures take the wavelength here as 1 m, so its square drops out of the power
// formulas.
const OvFrequency At300MHz(300, OvFrequency::MHz);

// The tolerance is relative, so an expected 0 accepts only an exact 0. A NaN result fails, as
// comparisons with it are false.
bool isClose(double actual, double expected)
{
    return std::abs(actual - expected) <= 1e-6 * std::abs(expected);
}

} // namespace

class UnitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    /// One plane wave, described in every unit from first principles; each conversion must lead from one
    /// description to another.
    void allConversionsAgreeOnOneWave()
    {
        const double gain = 6.0;
        const double e = 2.0;
        const double h = e / 376.7304;
        const double b = h * 4e-7 * M_PI;
        // Power density times the antenna's effective area: about 0.0106 / 12.57 * 3.98 = 0.00336
        // W, where 3.98 is the gain of 6 dB as a factor.
        const double watts = e * h / (4 * M_PI) * std::pow(10.0, gain / 10); // at a wavelength of 1 m
        const double volts = std::sqrt(watts * 50);
        const auto db = [](double amplitude) { return 20 * std::log10(amplitude); };
        const QMap<int, double> wave = {
            {EMU_DBM, 10 * std::log10(watts * 1000)},
            {EMU_WATT, watts},
            {EMU_VOLT, volts},
            {EMU_DBV, db(volts)},
            {EMU_DBUV, db(volts * 1e6)},
            {EMU_VM, e},
            {EMU_DBVM, db(e)},
            {EMU_DBUVM, db(e * 1e6)},
            {EMU_AM, h},
            {EMU_DBAM, db(h)},
            {EMU_OERSTED, b * 1e4},
            {EMU_WM2, e * h},
            {EMU_WCM2, e * h / 1e4},
            {EMU_TESLA, b},
            {EMU_GAUSS, b * 1e4},
            {EMU_DBT, db(b)},
            {EMU_DBUT, db(b * 1e6)},
        };

        // A unit in the table needs its entry in wave: looking up a missing one yields 0.0 and no
        // error.
        for (const emconv_entry &row : emconv_table) {
            // Rows from EMU_WATT to anything but EMU_DBM take a power density. Received watts
            // would be too small there by 4 * pi / 3.98, about 3.16.
            const bool wattsAreDensity = row.from == EMU_WATT && row.to != EMU_DBM;
            double result = 0.0;
            QCOMPARE(emconv(wave[wattsAreDensity ? int(EMU_WM2) : row.from], row.from, &result, row.to, 50, gain,
                            300'000'000),
                     EMCONV_OK);
            QVERIFY2(isClose(result, wave[row.to]),
                     qPrintable(emu_symbol(emu_find(row.from)) + " to " + emu_symbol(emu_find(row.to))));
        }
    }

    void missingConversionsLeaveTheResult()
    {
        // A marker value that shows whether a refused conversion wrote to the result.
        double result = 7.0;
        QCOMPARE(emconv4(1.0, EMU_DBUT, &result, EMU_TESLA), EMCONV_NO_CONVERSION);
        QCOMPARE(emconv4(1.0, 99, &result, EMU_DBM), EMCONV_NO_CONVERSION);
        QCOMPARE(result, 7.0);
        // Equal codes just copy the value, even when the unit is unknown.
        QCOMPARE(emconv4(1.0, 99, &result, 99), EMCONV_OK);
        QCOMPARE(result, 1.0);
        QCOMPARE(emconv4(0.0, EMU_DBM, &result, EMU_VM), EMCONV_OK);
        QVERIFY(std::isfinite(result));

        QCOMPARE(emconv_normalize(-30, EMU_DBM), 1e-6);
        for (const int unit : {int(EMU_WATT), int(EMU_DBUT), 99})
            QCOMPARE(emconv_normalize(5, unit), 5.0);
    }

    void findsPrefixes()
    {
        QCOMPARE(emsi_symbol(emsi_find_scale(0.0042, 1)), "m");
        // An exact power of ten must land on its own prefix and not on the next smaller one, as
        // 1000 n.
        QCOMPARE(emsi_symbol(emsi_find_scale(1e-6, 1)), "μ");
        QCOMPARE(emsi_index(emsi_find_scale(250, 1)), EMSI_UNSCALED);
        QVERIFY(!emsi_find_scale(0, 1));
        QVERIFY(!emsi_at(EMSI_COUNT) && !emu_find(EMU_COUNT) && !emu_find(-1));
    }

    void pointsConvert()
    {
        OvMeasurementValue point(-30, EMU_DBM, At300MHz, 5, 3.0);
        point.sensorIndex = 2;
        QCOMPARE(point.convertTo(EMU_COUNT), point);
        QCOMPARE(point.convertTo(EMU_INVALID), point);
        QCOMPARE(point.convertTo(EMU_WATT), OvMeasurementValue(std::pow(10.0, -6.0), EMU_WATT, At300MHz, 5, 3.0));
        QVERIFY(isClose(point.convertTo(EMU_WM2).value, 1e-6 * 4 * M_PI / std::pow(10.0, 0.3)));
        QVERIFY(std::isnan(point.convertTo(EMU_TESLA).value));
        // The right operand is converted to the left one's unit and the numbers are added: 0.01 W
        // is 10 dBm, and -30 + 10 = -20. This is not a sum of powers.
        QCOMPARE((point + OvMeasurementValue(0.01, EMU_WATT, {})).value, -20.0);
    }

    void probeReadingsUseTheProbeFactor()
    {
        // Counted from ProbeOffset, the gain field holds a probe factor, here 20. It shapes the
        // field strengths, while the voltage follows from power alone: sqrt(0.001 W * 50) =
        // sqrt(0.05).
        const OvMeasurementValue probe(0, EMU_DBM, OvFrequency(100, OvFrequency::MHz), 0,
                                       OvMeasurementValue::ProbeOffset + 20);
        QCOMPARE(probe.convertTo(EMU_VM).value, 0.1);
        QCOMPARE(probe.convertTo(EMU_DBUVM).value, 100.0);
        QCOMPARE(probe.convertTo(EMU_GAUSS).value, 10.0);
        QCOMPARE(probe.convertTo(EMU_VOLT).value, std::sqrt(0.05));
        QCOMPARE(probe.convertTo(EMU_WM2), OvMeasurementValue(0, EMU_DBM, probe.frequency).convertTo(EMU_WM2));
    }

    void pointsDisplay()
    {
        const OvTest::ScopedLocale german(QLocale::German);
        QCOMPARE(OvMeasurementValue(-30, EMU_DBM, {}).formatValueString(true), "-30,00 dBm");
        QCOMPARE(OvMeasurementValue(1, EMU_VM, {}).formatValueString(false), "1000.000 mV/m");
        // Zero has no matching prefix, so the bare unit is shown.
        QCOMPARE(OvMeasurementValue(0, EMU_WM2, {}).formatValueString(false), "0.000 W/m²");
        QCOMPARE(OvMeasurementValue(1.5, 99, {}).formatValueString(false), "1.5");
    }
};

OV_TEST_MAIN(UnitsTest)
#include "tst_units.moc"
