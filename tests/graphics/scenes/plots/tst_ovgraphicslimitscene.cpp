/*
 * Checks how sweeps are compared with a frequency-dependent limit and shown as five bars in
 * percent of it. The Plot helper passes sweeps with chosen stop times straight to the widget,
 * while the unit and limit file tests go through a processor. Each sweep updates the current value
 * and the statistics over a time frame, which the tests read through values(), through the text
 * items or from rendered pixels. Changes to the range, the peak count or the limit affect what has
 * been gathered, so the order of settings and sweeps matters.
 */
#include "core/sweep/limits/ovlimituserdefined.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/undo/ovlimitcommands.h"
#include "graphics/widgets/bars/ovgraphicslimitwidget.h"
#include "tests/support/ovtestfields.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

namespace {

using Bars = OvGraphicsLimitWidget;

constexpr qint64 Noon = 1'700'000'000;

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

/// A limit from 100 to 200 MHz that runs from \a low to \a high.
std::unique_ptr<OvLimit> makeLimit(int unit, double low, double high)
{
    auto limit = std::make_unique<OvLimitUserdefined>("Site", "<6 GHz", mhz(100), mhz(200), unit);
    limit->addSection(mhz(100), mhz(200), low, high, OvLimitUserdefined::LinearInterpolation);
    return limit;
}

/// Eleven levels with peaks at 130 and 170 MHz.
QVector<double> twoPeaks(double first, double second, double floor)
{
    // With points 10 MHz apart from 100 MHz, the peaks at indexes 3 and 7 fall on 130 and 170 MHz.
    return {floor, floor, floor, first, floor, floor, floor, second, floor, floor, floor};
}

/// A scene whose limit is 100 V/m, so that a field strength reads as its percentage.
struct Plot
{
    Plot() { scene.setLimit(limit.get()); }

    void sweep(int second, double firstPeak, double secondPeak = 0.0, int unit = EMU_VM, double startMhz = 100.0)
    {
        OvSweep points;
        // The floor is 0, so a peak given as 0 does not stand out and is no peak at all.
        for (const double level : twoPeaks(firstPeak, secondPeak, 0.0))
            points.append(OvMeasurementValue(level, unit, mhz(startMhz + 10 * points.size()), 1));
        points.setStopTime(QDateTime::fromSecsSinceEpoch(Noon + second));
        bars.sweepFinished(points);
    }

    /// Current, average, maximum, maximum average and absolute maximum, to three decimals.
    QVector<double> values() const
    {
        QVector<double> values;
        for (int bar = 0; bar < Bars::BarCount; ++bar)
            values.append(std::round(bars.barValue(Bars::LimitBarType(bar)) * 1000.0) / 1000.0);
        return values;
    }

    // Looks for a text item among the widget's children that begins with the given words.
    bool shows(const QString &start) const
    {
        const QList<QGraphicsItem *> items = bars.childItems();
        return std::any_of(items.cbegin(), items.cend(), [&](QGraphicsItem *item) {
            const auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item);
            return text && text->toPlainText().startsWith(start);
        });
    }

    /// The colour near the foot of one of five bars, \a share of the way across the graph.
    QColor colorAt(int row, double share)
    {
        const QImage image = OvTest::renderScene(scene);
        const QRectF graph = bars.mapRectToScene(bars.graphRect());
        // The image is as large as the scene, so scene coordinates serve as pixels. Going 0.9 down
        // the row keeps the sample near the foot of the bar.
        return image.pixelColor(int(graph.x() + share * graph.width()),
                                int(graph.y() + (row + 0.9) * graph.height() / 5));
    }

    /// Whether the bright red of a warning is drawn.
    bool hasRed()
    {
        const QImage image = OvTest::renderScene(scene);
        // Reading the image as one run of QRgb values relies on a 32-bit format, whose rows have
        // no padding between them.
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constBits());
        return std::any_of(pixels, pixels + image.width() * image.height(),
                           [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 30; });
    }

    // Declared before the scene, since the constructor passes on a plain pointer and ownership
    // stays here. The scene is therefore destroyed first.
    std::unique_ptr<OvLimit> limit = makeLimit(EMU_VM, 100.0, 100.0);
    OvGraphicsLimitScene scene;
    Bars &bars = *scene.widget();
};

} // namespace

class LimitSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void comparesLinearQuantities_data();
    void comparesLinearQuantities();
    void comparesProbeReadings();
    void keepsStatisticsOverTheTimeFrame();
    void picksPeaksAndTheMaximumByRatio();
    void ranksPeaks();
    void scalesAutomatically_data();
    void scalesAutomatically();
    void drawsBarsAndWarnings();
    void freezesWhenTheCountDownElapses();
    void followsItsLimitFile();
    void undoesSettings();
};

void LimitSceneTest::comparesLinearQuantities_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("limitLevel");
    QTest::addColumn<double>("dbm");
    QTest::addColumn<double>("percent");

    const double field = OvTest::fieldStrength(-10.0, 130.0);
    // The measured level is 3 dB below the limit, and 10^(-0.3) = 0.50119 as a ratio of powers.
    QTest::newRow("dBm compares powers") << int(EMU_DBM) << -7.0 << -10.0 << 50.119;
    // Zero is an ordinary level in dBm and must not be mistaken for a missing value: 1 mW of 10 mW
    // is 10 %.
    QTest::newRow("a peak of exactly 0 dBm") << int(EMU_DBM) << 10.0 << 0.0 << 10.0;
    // -10 dBm is 1e-4 W, a quarter of 4e-4 W.
    QTest::newRow("W") << int(EMU_WATT) << 0.0004 << -10.0 << 25.0;
    QTest::newRow("V/m") << int(EMU_VM) << 2.0 << -10.0 << 100.0 * field / 2.0;
    // 100 dBuV/m is 0.1 V/m. The ratio is one of field strengths, although both this unit and dBm
    // are logarithmic.
    QTest::newRow("dBuV/m compares fields") << int(EMU_DBUVM) << 100.0 << -10.0 << 100.0 * field / 0.1;
}

void LimitSceneTest::comparesLinearQuantities()
{
    QFETCH(int, unit);
    QFETCH(double, limitLevel);
    QFETCH(double, dbm);
    QFETCH(double, percent);

    OvTest::Rig rig;
    Plot plot;
    const auto limit = makeLimit(unit, limitLevel, limitLevel);
    plot.scene.setLimit(limit.get());
    plot.scene.setProcessor(&rig.processor);
    rig.sweep(twoPeaks(dbm, -40.0, -90.0));
    for (const double value : plot.values())
        OV_COMPARE_CLOSE(value, percent);

    // A new frequency range makes the old statistics meaningless, so all bars return to 0.
    rig.setRange(mhz(110), mhz(190));
    QCOMPARE(plot.values(), QVector<double>(Bars::BarCount, 0.0));
}

void LimitSceneTest::comparesProbeReadings()
{
    Plot plot;
    plot.scene.setSceneRect(0, 0, 800, 400);
    const auto limit = makeLimit(EMU_TESLA, 4e-6, 4e-6);
    plot.scene.setLimit(limit.get());

    // At 100 MHz a probe factor of 50 dB makes -30 dBm a flux density of -120 dBT, which is 1 uT.
    OvSweep sweep;
    for (const double dbm : {-90.0, -90.0, -30.0, -90.0})
        sweep.append(OvMeasurementValue(dbm, EMU_DBM, mhz(100), 1, OvMeasurementValue::ProbeOffset + 50.0));
    plot.bars.sweepFinished(sweep);
    // The peak of 1 uT is a quarter of the 4 uT limit. No warning appears, because the probe
    // factor makes the dBm readings comparable with a limit in tesla.
    QCOMPARE(plot.values(), QVector<double>(Bars::BarCount, 25.0));
    QVERIFY(!plot.hasRed());
}

void LimitSceneTest::keepsStatisticsOverTheTimeFrame()
{
    Plot plot;
    plot.sweep(0, 70.0);
    plot.sweep(360, 10.0);
    // Both sweeps count, since an age of exactly 360 seconds is still inside the frame. The
    // average is quadratic: sqrt((70² + 10²) / 2) = 50. The maximum average is 70, from when the
    // first sweep stood alone.
    QCOMPARE(plot.values(), (QVector<double>{10.0, 50.0, 70.0, 70.0, 70.0}));
    plot.sweep(361, 10.0);
    // One second later the first sweep drops out, so average and maximum fall to 10 while the two
    // all-time values stay at 70.
    QCOMPARE(plot.values(), (QVector<double>{10.0, 10.0, 10.0, 70.0, 70.0}));
    plot.sweep(362, 100.0);
    // The average is now sqrt((10² + 10² + 100²) / 3) = 58.31, which does not beat the earlier 70.
    QCOMPARE(plot.values(), (QVector<double>{100.0, 58.31, 100.0, 70.0, 100.0}));

    // A new peak count starts the statistics afresh, so the 100 % from before is gone. The largest
    // int must not overflow and simply takes in every peak.
    plot.scene.setPeakCount(std::numeric_limits<int>::max());
    plot.sweep(400, 10.0, 70.0);
    // The two peaks combine to sqrt((10² + 70²) / 2) = 50. The maximum bar alone shows the
    // strongest single peak, 70.
    QCOMPARE(plot.values(), (QVector<double>{50.0, 50.0, 70.0, 50.0, 50.0}));

    plot.sweep(401, 0.0); // no peak
    QCOMPARE(plot.values(), QVector<double>(Bars::BarCount, 0.0));

    // Negative counts are raised to 0, and a sweep must still pass with that setting.
    plot.scene.setPeakCount(-1);
    plot.sweep(402, 10.0);
    QCOMPARE(plot.scene.peakCount(), 0);
}

void LimitSceneTest::picksPeaksAndTheMaximumByRatio()
{
    Plot plot;
    plot.scene.setSceneRect(0, 0, 800, 400);
    const auto rising = makeLimit(EMU_VM, 0.0, 100.0); // 30 at the first peak, 70 at the second
    plot.scene.setLimit(rising.get());
    plot.sweep(0, 24.0, 35.0);
    // 24 of 30 is 80 %, 35 of 70 only 50 %, so the lower level decides.
    QCOMPARE(plot.bars.barValue(Bars::CurrentBar), 80.0);
    // The higher level, 35 at 50 %, is the lesser share of its limit.
    plot.sweep(1, 0.0, 35.0);
    plot.sweep(2, 24.0, 0.0);
    QCOMPARE(plot.bars.barValue(Bars::MaximumBar), 80.0);
    // The text items are read next and have to be up to date first.
    plot.scene.forceUpdate();
    const QDateTime first = QDateTime::fromSecsSinceEpoch(Noon);
    QVERIFY(
        plot.shows("Maximum within 360 seconds: 80.000 % (" + QLocale::system().toString(first, QLocale::ShortFormat)));
}

void LimitSceneTest::ranksPeaks()
{
    Plot plot;
    // Writes each reported peak as frequency, share of the limit as a fraction, and second of the
    // sweep, in the order of the list.
    const auto listed = [&] {
        QStringList entries;
        for (const auto &[point, ratio] : plot.scene.listReportPeaks())
            entries
                << QString("%1 %2 %3").arg(point.frequency.toDisplayString()).arg(ratio).arg(point.timestamp - Noon);
        return entries;
    };
    plot.scene.setPeakCount(2);
    plot.sweep(0, 90.0, 90.0);
    // Nothing is reported until a report count has been set, and these peaks of 90 % do not turn
    // up later either.
    QCOMPARE(listed(), QStringList());

    // With true, a frequency appears only once, with its best ratio. 130 MHz therefore keeps 0.5
    // from second 2 and 170 MHz its 0.4 from second 1.
    plot.scene.setPeakReportCount(3, true);
    plot.sweep(1, 20.0, 40.0);
    plot.sweep(2, 50.0, 30.0);
    QCOMPARE(listed(), (QStringList{"130 MHz 0.5 2", "170 MHz 0.4 1"}));

    // With false, a frequency may appear repeatedly. The entries so far remain, 0.45 is sorted in
    // between them, and the 0.1 falls off because only three places exist.
    plot.scene.setPeakReportCount(3, false);
    plot.sweep(3, 45.0, 10.0);
    QCOMPARE(listed(), (QStringList{"130 MHz 0.5 2", "130 MHz 0.45 3", "170 MHz 0.4 1"}));

    plot.scene.setPeakReportCount(-1, false);
    QCOMPARE(listed(), QStringList());
}

void LimitSceneTest::scalesAutomatically_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("scale");
    QTest::newRow("below one") << 0.3 << 1.0;
    QTest::newRow("9.5") << 9.5 << 10.0;
    // From here on the finite rows agree with rounding to a whole percent and taking the next
    // multiple of ten above it: 19.5 becomes 20 and then 30, 57.3 becomes 57 and then 60, 99.9
    // becomes 100 and then 110.
    QTest::newRow("19.5") << 19.5 << 30.0;
    QTest::newRow("57.3") << 57.3 << 60.0;
    QTest::newRow("99.9") << 99.9 << 110.0;
    // An infinite ratio is capped at 1e9 before the step of 10 is added, so the scale stays finite
    // and can be drawn.
    QTest::newRow("infinite") << qInf() << 1e9 + 10.0;
}

void LimitSceneTest::scalesAutomatically()
{
    QFETCH(double, percent);
    Plot plot;
    plot.scene.setAutoAdjustLevel(true);
    QSignalSpy changes(&plot.scene, &OvGraphicsLimitScene::scaleChanged);
    plot.sweep(0, percent);
    plot.sweep(1, percent);
    QTEST(plot.scene.scale(), "scale");
    // The second sweep has the same value and must not announce the scale again.
    QCOMPARE(changes.count(), 1);
    QVERIFY(!OvTest::renderScene(plot.scene).isNull());
}

void LimitSceneTest::drawsBarsAndWarnings()
{
    Plot plot;
    plot.scene.setSceneRect(0, 0, 800, 400);
    plot.scene.setScale(200.0);
    plot.sweep(0, 100.0);
    plot.sweep(1, 50.0);
    plot.scene.forceUpdate();
    QVERIFY(plot.shows("Site <6 GHz"));
    QVERIFY(plot.shows("Current: 50.000 % ("));
    // sqrt((100² + 50²) / 2) = 79.057.
    QVERIFY(plot.shows("Average over 360 seconds: 79.057 %"));

    const auto isGreen = [](const QColor &color) { return color.green() >= 100 && color.red() == 0; };
    const auto isRed = [](const QColor &color) { return color.red() >= 100 && color.green() == 0; };
    // On a scale of 200 the current 50 % ends a quarter of the way across, between the samples at
    // 0.24 and 0.26. The maximum of 100 % ends at the half and is red because it reaches the
    // limit.
    QVERIFY(isGreen(plot.colorAt(0, 0.24)));
    QCOMPARE(plot.colorAt(0, 0.26), QColor(Qt::black));
    QVERIFY(isRed(plot.colorAt(2, 0.48)));

    plot.scene.setScale(2500.0);
    plot.scene.setEnableLogarithmicScaling(true);
    // On the logarithmic scale the same 50 % reaches the middle, since 2500 is 50 squared and log
    // 50 / log 2500 = 0.5.
    QVERIFY(isGreen(plot.colorAt(0, 0.49)));
    QCOMPARE(plot.colorAt(0, 0.51), QColor(Qt::black));

    // Either warning stands alone, and goes with the limit that it was about.
    plot.sweep(2, 50.0, 0.0, EMU_TESLA);
    QVERIFY(plot.hasRed());
    plot.sweep(3, 50.0);
    QVERIFY(!plot.hasRed());
    plot.sweep(4, 50.0, 0.0, EMU_VM, 900.0);
    QVERIFY(plot.hasRed());
    plot.scene.setLimitByName("unknown");
    QVERIFY(!plot.hasRed());
    QVERIFY(plot.shows("no limit selected"));
}

void LimitSceneTest::freezesWhenTheCountDownElapses()
{
    Plot plot;
    QSignalSpy ticks(&plot.bars, &Bars::countDownTick);
    plot.scene.setCountDown(QTime(0, 0, 0, 500));
    // Half a second is shown as zero because the display stops at whole seconds.
    QVERIFY(plot.shows("Auto-Stop Countdown: 00:00:00"));
    plot.sweep(0, 40.0);
    // Returns at the first tick; the 30 seconds are only the upper bound for a slow machine.
    QVERIFY(ticks.wait(30000));
    QCOMPARE(ticks.first().first().toTime(), QTime(0, 0));

    // After the countdown has elapsed, neither a higher value nor a sweep without a peak may alter
    // the frozen bars.
    plot.sweep(1, 80.0);
    plot.sweep(2, 0.0);
    QVERIFY(plot.shows("Auto-Stop Countdown elapsed"));
    QCOMPARE(plot.values(), QVector<double>(Bars::BarCount, 40.0));

    // An invalid time removes the countdown, and sweeps count again.
    plot.scene.setCountDown(QTime());
    plot.sweep(3, 80.0);
    QCOMPARE(plot.bars.barValue(Bars::CurrentBar), 80.0);
}

void LimitSceneTest::followsItsLimitFile()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("limits.xml");
    // The lambda returns nothing because a failing QVERIFY leaves it with a plain return.
    const auto writeLimit = [&](int dbm) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString(R"(<data><limit name="File" begin="1" measureunit="0"><section beginFrequency="1"
                   endFrequency="1e9" beginValue="%1" endValue="%1"/></limit></data>)")
                       .arg(dbm)
                       .toUtf8());
    };
    const std::unique_ptr<OvDataManager> manager(OvDataManager::instance());
    writeLimit(-10);
    QVERIFY(manager->addLimitFile(path));

    OvTest::Rig rig;
    Plot plot;
    QGraphicsView view(&plot.scene);
    plot.scene.setProcessor(&rig.processor);
    // Selects the limit by name through the property system, so no pointer to the loaded limit is
    // held here.
    plot.scene.setProperty("limitName", "File");
    // Sends a fresh sweep with a peak of -20 dBm and returns the current bar. Against a limit of
    // -10 dBm that is a tenth of the power, 10 %.
    const auto measure = [&] {
        rig.sweep(twoPeaks(-20.0, -40.0, -90.0));
        plot.scene.advance();
        OvTest::renderScene(plot.scene);
        return plot.values().first();
    };
    QCOMPARE(measure(), 10.0);

    writeLimit(-20);
    // The manager notices the changed file only after some time, so the measurement is repeated
    // until the new limit gives 100 %.
    QTRY_COMPARE_WITH_TIMEOUT(measure(), 100.0, 30000);
    QVERIFY(plot.shows("Current: 100.000 %"));

    // The limit is gone and its name reads as empty, yet the choice is remembered: loading the
    // file again brings it back without a new selection.
    manager->clearLimitData();
    QCOMPARE(measure(), 0.0);
    QCOMPARE(plot.scene.limitName(), QString());
    QVERIFY(plot.shows("no limit selected"));

    QVERIFY(manager->addLimitFile(path));
    QCOMPARE(measure(), 100.0);

    // Clearing the limit explicitly also forgets the choice, so reloading the file must not
    // restore it.
    plot.scene.setLimit(nullptr);
    QVERIFY(manager->addLimitFile(path));
    QVERIFY(!plot.scene.limit());
}

void LimitSceneTest::undoesSettings()
{
    using namespace OvLimitCommands;
    // Declared before the stack, whose commands hold pointers to the scene.
    OvGraphicsLimitScene scene;
    QUndoStack stack;
    stack.push(new SetTimeFrame(&scene, 60));
    stack.push(new SetScale(&scene, 10.0));
    stack.push(new SetScale(&scene, 20.0));
    stack.push(new SetEnableMaximumAbsolute(&scene, false));
    stack.push(new SetEnableCurrent(&scene, false));
    stack.push(new SetEnableCurrent(&scene, true));
    // Six commands were pushed, but the two scale changes in a row merge into one. Switching the
    // current bar off and on again stays as two steps.
    QCOMPARE(stack.count(), 5);
    QCOMPARE(stack.text(2), "Disabled Absolute Maximum");
    QCOMPARE(scene.scale(), 20.0);
    QCOMPARE(scene.enabledBars(), 4);
    QVERIFY(scene.isEnabledMaximumAverage());

    stack.setIndex(0);
    // Undoing the merged command returns to the scale before the first change, 100, and not to the
    // 10 in between.
    QCOMPARE(scene.scale(), 100.0);
    QCOMPARE(scene.timeFrame(), 360);
    QCOMPARE(scene.enabledBars(), 5);
}

OV_TEST_MAIN(LimitSceneTest)
#include "tst_ovgraphicslimitscene.moc"
