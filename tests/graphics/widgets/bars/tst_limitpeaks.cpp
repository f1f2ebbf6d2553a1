/*
 * Compares two ways of finding limit peaks over 300 generated sweeps: findPeaks() without a
 * shortcut, and with one PeakShortcut passed on from sweep to sweep. Both must give the same
 * frequencies and bit-identical ratios. Since the shortcut carries state, the sweeps have to be
 * run in sequence; a fixed seed makes them the same on every run.
 */
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/sweep/ovsweep.h"
#include "graphics/widgets/bars/ovlimitstatistics_p.h"
#include "tests/support/ovtestmain.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The points run from 900 to 900 + 199 * 0.5 = 999.5 MHz.
constexpr int Points = 200;
constexpr double StartMHz = 900.0;
constexpr double StepMHz = 0.5;

// Stricter than ==, which takes 0.0 and -0.0 for equal, yet a NaN matches a NaN of the same bits.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// Sweep \a number: noise, and carriers whose levels wander, drop out, tie and come back, with now and then a
/// level that does not convert, a point in volts and another antenna gain.
OvSweep sweep(int number, QRandomGenerator &random)
{
    OvSweep sweep;
    // 35 sweeps near -30, then 15 at -75, so that the peak drops out and returns.
    const double carrier = number % 50 < 35 ? -30.0 + 3.0 * std::sin(number / 5.0) : -75.0;
    for (int i = 0; i < Points; ++i) {
        double level = -95.0 + 6.0 * random.generateDouble();
        // A triangle around point 74 (937 MHz), falling by 2.5 per point: next to a carrier of -30
        // the neighbours reach -32.5.
        level = std::max(level, carrier - 2.5 * std::abs(i - 74));
        if (number % 7 == 0)
            level = std::max(level, carrier - 2.5 * std::abs(i - 140)); // the same peak again
        if (number % 9 == 0)
            level = std::max(level, carrier + 20.0 - 4.0 * std::abs(i - 30));
        const double gain = number % 40 < 20 ? 0.0 : 6.0;
        sweep.append(OvMeasurementValue(level, EMU_DBM, OvFrequency(StartMHz + i * StepMHz, OvFrequency::MHz),
                                        uint(number), gain));
    }
    // Points 75 and 73 are the two neighbours of the main peak, so the odd values sit where they
    // can disturb its detection.
    if (number % 11 == 0)
        sweep[75].value = std::numeric_limits<double>::quiet_NaN();
    if (number % 13 == 0)
        sweep[73] = OvMeasurementValue(0.01, EMU_VOLT, sweep.at(73).frequency, uint(number));
    return sweep;
}

} // namespace

class LimitPeaksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leavesOutOnlyWhatCannotBeAPeak_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("distanceMHz");
        QTest::newRow("one") << 1 << 1.0;
        QTest::newRow("three, apart") << 3 << 5.0;
    }

    void leavesOutOnlyWhatCannotBeAPeak()
    {
        QFETCH(int, count);
        QFETCH(double, distanceMHz);
        const OvLimitIcnirpPopulation limit(EMU_VM);
        const OvFrequency distance(distanceMHz, OvFrequency::MHz);
        // Lives outside the loop, because what one sweep leaves in it is used for the next.
        OvLimitStatistics::PeakShortcut shortcut;
        QRandomGenerator random(7);
        int shortened = 0;
        for (int number = 0; number < 300; ++number) {
            const OvSweep points = sweep(number, random);
            // Counted before findPeaks() gets the shortcut, so this tells whether earlier sweeps
            // left a floor.
            shortened += shortcut.floor > 0.0;
            const auto expected = OvLimitStatistics::findPeaks(points, limit, count, distance);
            const auto found = OvLimitStatistics::findPeaks(points, limit, count, distance, &shortcut);
            QCOMPARE(found.size(), expected.size());
            for (int i = 0; i < found.size(); ++i) {
                QCOMPARE(found[i].point.frequency, expected[i].point.frequency);
                QVERIFY2(sameBits(found[i].ratio, expected[i].ratio), qPrintable(QString::number(number)));
            }
        }
        // Without this the test would also pass if the shortcut never took effect.
        QVERIFY(shortened > 200);
    }
};

OV_TEST_MAIN(LimitPeaksTest)
#include "tst_limitpeaks.moc"
