/*
 * Checks how raster axes turn boundaries, a scaling mode and a number of divisions into ticks. The
 * tests set up an axis directly, or from a processor or plot, and read back its labels, title and
 * boundaries without painting anything. The tick labels are joined into one string, so that a
 * single comparison covers their number, order and text.
 */
#include "graphics/widgets/axes/ovmanualrasteraxis.h"
#include "graphics/widgets/axes/ovtimerasteraxis.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestplot.h"
#include "tests/support/ovtestrig.h"

#include <QSignalSpy>

using Axis = OvGenericRasterAxis;

namespace {

// Keeps the order of items(), which is not sorted by value: a tick for the lower boundary can
// stand before a rounded tick that lies below it.
QString labelsOf(const Axis &axis)
{
    QStringList labels;
    for (const OvRasterItem *tick : axis.items())
        labels.append(tick->label());
    return labels.join(' ');
}

} // namespace

class RasterAxesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void makesTicks_data();
    void makesTicks();
    void ignoresNonsense();
    void boundaryTicksKeepTheirDecimals();
    void frequencyAxisFollowsDevice_data();
    void frequencyAxisFollowsDevice();
    void levelAxisTitle();
    void timeTicksAreRounded();
    void manualTicksStay();
};

void RasterAxesTest::makesTicks_data()
{
    QTest::addColumn<Axis::ScalingMode>("mode");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("divisions");
    QTest::addColumn<QString>("ticks");

    // Even scaling divides the span exactly: 40 / 4 gives steps of 10.
    QTest::newRow("even") << Axis::LinearEvenScaling << -10.0 << 30.0 << 4 << "-10 0 10 20 30";
    // The ideal step would be 100 / 10 = 10, but the next larger one, 20, is used. The first 0 is
    // the lower boundary, the second the first rounded tick.
    QTest::newRow("step above the ideal") << Axis::LinearRoundedScaling << 0.0 << 100.0 << 10 << "0 0 20 40 60 80 100";
    // 45 / 5 = 9 becomes 10. Rounded ticks begin at the multiple below the boundary, so 110
    // follows 115 although it lies outside.
    QTest::newRow("off-step start") << Axis::LinearRoundedScaling << 115.0 << 160.0 << 5
                                    << "115 110 120 130 140 150 160";
    // 105 / 5 = 21 becomes 25, and the upper boundary -20 gets a tick of its own after -25.
    QTest::newRow("negative") << Axis::LinearRoundedScaling << -125.0 << -20.0 << 5 << "-125 -125 -100 -75 -50 -25 -20";
    // 0.7 / 3 is about 0.23 and becomes 0.25. Such a step needs two decimals, and the labels show
    // them despite a display precision of 0.
    QTest::newRow("step with decimals") << Axis::LinearRoundedScaling << 139.9 << 140.6 << 3
                                        << "139.90 139.75 140.00 140.25 140.50 140.60";
    QTest::newRow("mantissas with decimals")
        << Axis::LogarithmicRoundedScaling << 1.0 << 3.0 << 10 << "1.0 1.5 2.0 2.5 3.0";
    QTest::newRow("no span") << Axis::LinearRoundedScaling << 7.0 << 7.0 << 5 << "7";
    // The centre (100 + 210) / 2 = 155 is put in between the multiples of 25, and the boundary 210
    // gets no tick.
    QTest::newRow("centred") << Axis::LinearCenteredScaling << 100.0 << 210.0 << 5 << "100 125 150 155 175 200";
    QTest::newRow("decades") << Axis::LogarithmicEvenScaling << 1.0 << 1000.0 << 3 << "1 10 100 1000";
    // Three decades and nine divisions leave three ticks per decade, at 1, 2 and 5.
    QTest::newRow("mantissas") << Axis::LogarithmicRoundedScaling << 10.0 << 10000.0 << 9
                               << "10 20 50 100 200 500 1000 2000 5000 10000";
    QTest::newRow("log without span") << Axis::LogarithmicRoundedScaling << 5.0 << 5.0 << 9 << "5 5";
    // Zero has no logarithm; the ticks come out as in linear rounded scaling, with 60 / 4 = 15
    // becoming 20.
    QTest::newRow("log below one") << Axis::LogarithmicRoundedScaling << 0.0 << 60.0 << 4 << "0 0 20 40 60";
    QTest::newRow("beyond 32 bits") << Axis::LinearRoundedScaling << 1e12 << 1e12 + 3 << 2
                                    << "1000000000000 1000000000000 1000000000002 1000000000003";
}

void RasterAxesTest::makesTicks()
{
    QFETCH(Axis::ScalingMode, mode);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(int, divisions);

    Axis axis(Qt::AlignBottom);
    axis.setScalingMode(mode);
    axis.setPrecision(divisions);
    axis.setBoundaries(lower, upper);
    axis.setDisplayPrecision(0);
    QTEST(labelsOf(axis), "ticks");

    // Position and value must convert back into each other. Ticks on or beyond a boundary are left
    // out, such as 110 on an axis from 115 to 160.
    for (const OvRasterItem *tick : axis.items()) {
        if (tick->value() > lower && tick->value() < upper)
            QVERIFY(qAbs(axis.valueAtPosition(tick->position()) - tick->value()) < 1e-3);
    }
}

void RasterAxesTest::ignoresNonsense()
{
    Axis axis(Qt::AlignLeft);
    // Reversed, NaN or infinite boundaries and zero divisions must be dropped without a signal.
    QSignalSpy changes(&axis, &Axis::rasterChanged);
    axis.setBoundaries(5, 1);
    axis.setBoundaries(qQNaN(), 1);
    axis.setBoundaries(0, qInf());
    axis.setPrecision(0);
    QCOMPARE(changes.count(), 0);
}

void RasterAxesTest::boundaryTicksKeepTheirDecimals()
{
    OvFrequencyRasterAxis axis(Qt::AlignBottom);
    axis.setScalingMode(Axis::LinearRoundedScaling);
    axis.setPrecision(3);
    axis.setDisplayPrecision(1);
    QSignalSpy changes(&axis, &Axis::rasterChanged);
    axis.setBoundaries(100.0, 2500.25);
    // 2400.25 / 3 is about 800 and becomes 1000. The rounded ticks follow the display precision of
    // one decimal, while the boundaries 100 and 2500.25 are written with the decimals they have.
    QCOMPARE(labelsOf(axis), "100 0.0 1000.0 2000.0 2500.25");
    QCOMPARE(changes.count(), 1);
}

void RasterAxesTest::frequencyAxisFollowsDevice_data()
{
    QTest::addColumn<int>("startMHz");
    QTest::addColumn<int>("stopMHz");
    QTest::addColumn<bool>("broadband");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("upper");

    QTest::newRow("device unit") << 100 << 200 << false << "MHz" << 200.0;
    // Title and boundaries must change unit together: 3 MHz is 3000 kHz, and below 30000 MHz is 30
    // GHz.
    QTest::newRow("small") << 1 << 3 << false << "kHz" << 3000.0;
    QTest::newRow("large") << 10000 << 30000 << false << "GHz" << 30.0;
    QTest::newRow("zero span") << 100 << 100 << false << "Time Domain Mode (Zero-Span)" << 100.0;
    QTest::newRow("broadband") << 100 << 200 << true << "Time Domain Mode (Broadband)" << 0.0;
}

void RasterAxesTest::frequencyAxisFollowsDevice()
{
    QFETCH(int, startMHz);
    QFETCH(int, stopMHz);
    QFETCH(bool, broadband);

    OvTest::Rig rig;
    rig.setRange({startMHz, OvFrequency::MHz}, {stopMHz, OvFrequency::MHz});
    rig.set(OvVar::ReceiverConfiguration, broadband);
    OvFrequencyRasterAxis axis(Qt::AlignBottom);
    axis.setupFromProcessor(&rig.processor);
    QTEST(axis.label(), "label");
    QTEST(axis.upperBoundary(), "upper");
}

void RasterAxesTest::levelAxisTitle()
{
    OvTest::Plot plot;
    QCOMPARE(plot.levelAxis->label(), "dBm");
    plot.setMeasureUnit(nullptr);
    QVERIFY(plot.levelAxis->label().isEmpty());
    plot.setMeasureUnit(emu_find(EMU_VM));
    // The scale for 0.05 to 10 is milli, hence mV/m: 0.05 V/m reads as 50.
    plot.setUnitScaling(emsi_find_scale(0.05, 10.0));
    QCOMPARE(plot.levelAxis->label(), "mV/m");

    OvMeasurementRasterAxis untitled(Qt::AlignLeft);
    untitled.setLabel(QStringLiteral(""));
    untitled.setupFromScene(&plot);
    QVERIFY(untitled.label().isEmpty());
}

void RasterAxesTest::timeTicksAreRounded()
{
    OvTimeRasterAxis axis(Qt::AlignTop);
    axis.setPrecision(2);
    axis.setDisplayPrecision(60);
    axis.setReferenceDateOffset(QDateTime::fromSecsSinceEpoch(3610), 360);
    // Second 3610 is 01:00:10, and 360 seconds later it is 01:06:10. Between these boundaries the
    // ticks fall on full minutes, two minutes apart.
    QCOMPARE(labelsOf(axis), "01:00:10 01:02:00 01:04:00 01:06:00 01:06:10");

    axis.setDisplayPrecision(0);
    axis.setDateFormat("mm:ss");
    // With a display precision of 0 the steps count from the unrounded start. The last one, 10 +
    // 360 seconds, meets the upper boundary, so 06:10 appears twice.
    QCOMPARE(labelsOf(axis), "00:10 02:10 04:10 06:10 06:10");
}

void RasterAxesTest::manualTicksStay()
{
    OvManualRasterAxis axis(Qt::AlignLeft);
    axis.setItem(0.25, 3.0, "three");
    // New boundaries make other axes compute their ticks afresh; items set by hand have to stay.
    axis.setBoundaries(0, 5);
    QCOMPARE(labelsOf(axis), "three");
    axis.clearItems();
    // Looks at the child objects, as clearItems() must delete the items and not merely take them
    // off the list.
    QVERIFY(axis.findChildren<OvRasterItem *>().isEmpty());
}

OV_TEST_MAIN(RasterAxesTest)
#include "tst_rasteraxes.moc"
