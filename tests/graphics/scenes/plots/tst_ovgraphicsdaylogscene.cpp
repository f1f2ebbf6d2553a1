/*
 * Checks the log that keeps the strongest level of each second and draws it over a moving time
 * window. The Plot helper hands sweeps straight to the widget, so that a test chooses their start
 * times; only the processor test goes through a rig. Logged points are keyed by seconds since the
 * first logged sweep, while the time axis works in absolute seconds, from which windowEnd()
 * subtracts Noon. Sweeps feed the log and push the window forward, and the unit, level and window
 * settings then act on what has been logged.
 */
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"
#include "graphics/widgets/axes/ovgenericrasteraxis.h"
#include "graphics/widgets/bars/ovgraphicsdaylogwidget.h"
#include "tests/support/ovtestfields.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Base time in seconds since the epoch; the times in the tests are offsets from it.
constexpr qint64 Noon = 1'700'000'000;

struct Plot
{
    Plot() { scene.setSceneRect(0, 0, 800, 400); }

    /// A sweep whose maximum is \a dbm at 900 MHz.
    void sweep(int second, double dbm, double extra = 0.0)
    {
        // The point at 800 MHz is always 20 dB weaker, so the one at 900 MHz, which also carries
        // the extra factor, is the maximum.
        OvSweep points({OvMeasurementValue(dbm - 20.0, EMU_DBM, OvFrequency(800, OvFrequency::MHz), 1),
                        OvMeasurementValue(dbm, EMU_DBM, OvFrequency(900, OvFrequency::MHz), 2, extra)});
        points.setStartTime(QDateTime::fromSecsSinceEpoch(Noon + second));
        log.sweepFinished(points);
        scene.advance();
    }

    // Sends a left button event directly to the widget, with x in widget coordinates. The height
    // is fixed because only horizontal movement matters to the tests.
    void mouse(QEvent::Type type, double x)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        event.setPos(QPointF(x, 100.0));
        scene.sendEvent(&log, &event);
    }

    const OvGenericRasterAxis &timeAxis() const { return *log.rasterAxes().first(); }
    double windowEnd() const { return timeAxis().upperBoundary() - Noon; }

    OvGraphicsDaylogScene scene;
    OvGraphicsDaylogWidget &log = *scene.daylogWidget();
};

} // namespace

class DaylogSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logsOneMaximumPerSecond();
    void followsItsProcessor();
    void convertsAtTheMeasuredFrequency();
    void keepsTheProbeFactor();
    void movesItsWindow();
    void survivesTinyWindows();
    void fitsLevelsWithoutProcessor();
    void drawsLevelOverTime();
};

void DaylogSceneTest::logsOneMaximumPerSecond()
{
    Plot plot;
    // This sweep leaves no entry, so the log counts its seconds from the next one and the keys are
    // 0 and 90, not 5 and 95.
    plot.sweep(-5, -300.0); // nothing above the floor
    plot.sweep(0, -50.0);
    plot.sweep(90, -30.0);
    plot.sweep(90, -40.0);
    QCOMPARE(plot.log.dataPoints().keys(), (QList<uint>{0, 90}));
    // A logged point carries its second in the frequency field, here as 90 Hz, and no longer the
    // 900 MHz at which it was measured. The weaker -40 dBm of the same second has not replaced
    // -30.
    QCOMPARE(plot.log.dataPoints()[90], OvMeasurementValue(-30.0, EMU_DBM, OvFrequency(90, OvFrequency::Hz), 90));
    plot.sweep(90, -20.0);
    QCOMPARE(plot.log.dataPoints()[90].value, -20.0);
}

void DaylogSceneTest::followsItsProcessor()
{
    // Declared before the plot so that the processor outlives the scene connected to it.
    OvTest::Rig rig;
    Plot plot;
    plot.scene.setProcessor(&rig.processor);
    rig.sweep({-80, -30, -80});
    QCOMPARE(OvTest::levelsOf(plot.log.dataPoints().values()), QVector<double>{-30.0});
    Q_EMIT rig.processor.reset();
    QVERIFY(plot.log.dataPoints().isEmpty());

    plot.scene.setProcessor(nullptr);
    rig.sweep({-80, -30, -80});
    QVERIFY(plot.log.dataPoints().isEmpty());
}

void DaylogSceneTest::convertsAtTheMeasuredFrequency()
{
    Plot plot;
    plot.sweep(0, -50.0);
    plot.sweep(10, -30.0);
    plot.scene.setMeasureUnitById(EMU_VM);
    // The conversion depends on frequency, so the widget has to remember the measured 900 MHz
    // separately. Using the frequency field would convert the second point at 10 Hz.
    OV_COMPARE_CLOSE(plot.log.dataPoints()[0].value, OvTest::fieldStrength(-50.0, 900.0));
    OV_COMPARE_CLOSE(plot.log.dataPoints()[10].value, OvTest::fieldStrength(-30.0, 900.0));
    QCOMPARE(plot.log.dataPoints()[10].frequency.intValue(), 10);

    // With no unit set, logging, fitting and drawing must still work, and the point added
    // meanwhile must read -20 dBm once a unit is back.
    plot.scene.setMeasureUnit(nullptr);
    plot.sweep(20, -20.0);
    plot.scene.adjustLevel(true);
    OvTest::renderScene(plot.scene);
    plot.scene.setMeasureUnitById(EMU_DBM);
    OV_COMPARE_CLOSE(plot.log.dataPoints()[10].value, -30.0);
    QCOMPARE(plot.log.dataPoints()[20].value, -20.0);

    // These points have no probe factor, so they have no flux density and the log is emptied.
    plot.scene.setMeasureUnitById(EMU_TESLA);
    QVERIFY(plot.log.dataPoints().isEmpty());
}

void DaylogSceneTest::keepsTheProbeFactor()
{
    Plot plot;
    // An extra value above ProbeOffset stands for a probe factor, here 50 dB, in place of an
    // antenna gain.
    plot.sweep(0, -30.0, OvMeasurementValue::ProbeOffset + 50.0);
    plot.scene.setMeasureUnitById(EMU_TESLA);
    // The flux density falls with frequency: 1e-4 / 900 is about 1.1e-7 T. Going on to V/m and
    // back to dBm must return to -30, so the factor has to stay with the point through each
    // conversion.
    OV_COMPARE_CLOSE(plot.log.dataPoints()[0].value, 1e-4 / 900.0);
    plot.scene.setMeasureUnitById(EMU_VM);
    OV_COMPARE_CLOSE(plot.log.dataPoints()[0].value, 10.0 / 900.0);
    plot.scene.setMeasureUnitById(EMU_DBM);
    QCOMPARE(plot.log.dataPoints()[0].value, -30.0);
}

void DaylogSceneTest::movesItsWindow()
{
    Plot plot;
    plot.sweep(0, -50.0);
    plot.sweep(5000, -50.0);
    QCOMPARE(plot.windowEnd(), 5000.0);
    // The window spans 3600 seconds by default and ends at the newest sweep, so it starts at 5000
    // - 3600 = 1400.
    QCOMPARE(plot.timeAxis().lowerBoundary() - Noon, 1400.0);
    plot.scene.setSceneRect(0, 0, 500, 400);
    QCOMPARE(plot.windowEnd(), 5000.0);

    plot.mouse(QEvent::GraphicsSceneMousePress, 0.0);
    // Dragging right by a quarter of the graph moves the window back by 3600 / 4 = 900 seconds, to
    // an end of 4100. The sweep that arrives during the drag must not pull it forward, and the
    // move after the release must have no effect.
    plot.mouse(QEvent::GraphicsSceneMouseMove, plot.log.graphRect().width() / 4.0);
    plot.sweep(5010, -50.0);
    plot.mouse(QEvent::GraphicsSceneMouseRelease, 0.0);
    plot.mouse(QEvent::GraphicsSceneMouseMove, 400.0);
    QVERIFY(std::abs(plot.windowEnd() - 4100.0) <= 1.0);
    // Once the button is up, the next sweep makes the window follow again.
    plot.sweep(5020, -50.0);
    QCOMPARE(plot.windowEnd(), 5020.0);
}

void DaylogSceneTest::survivesTinyWindows()
{
    Plot plot;
    QSignalSpy changes(&plot.scene, &OvGraphicsDaylogScene::secondsChanged);
    plot.sweep(0, -50.0);
    plot.sweep(1, -40.0);
    // This equals the default, so no change is signalled.
    plot.scene.setSeconds(3600);
    QCOMPARE(changes.count(), 0);
    // Widths below one second are raised to 1, which keeps the time axis from becoming empty or
    // reversed.
    for (const int seconds : {5, 0, -7}) {
        plot.scene.setSeconds(seconds);
        QCOMPARE(changes.last().first().toInt(), std::max(seconds, 1));
        QCOMPARE(plot.timeAxis().displayPrecision(), 1);
        OvTest::renderScene(plot.scene);
    }
}

void DaylogSceneTest::fitsLevelsWithoutProcessor()
{
    Plot plot;
    // The log is still empty here, and the call must cope with that.
    plot.scene.adjustLevel();
    plot.scene.setNoise(-100.0);
    plot.sweep(0, -120.0);
    plot.sweep(1, -60.0);
    plot.sweep(2, -50.0);
    plot.scene.adjustLevel();
    // The point at -120 dBm is below the noise level of -100 and is ignored. The others span -60
    // to -50, and the axis runs from 2 dB below them to 14 dB above, -62 to -36 dBm.
    QCOMPARE(plot.log.reference(), -62.0);
    QCOMPARE(plot.log.dynamic(), 26.0);
}

void DaylogSceneTest::drawsLevelOverTime()
{
    Plot plot;
    plot.scene.setReference(-100.0);
    plot.scene.setDynamic(100.0);
    plot.scene.setSeconds(100);
    // The window ends up covering seconds 200 to 300, with the step from -75 to -25 dBm in its
    // middle. These levels lie at 25 % and 75 % of the height.
    for (int second = 0; second <= 300; ++second)
        plot.sweep(second, second < 250 ? -75.0 : -25.0);

    // Takes shares of the graph's width and height, the latter from the bottom. Three pixels are
    // tried one above the other because a thin line may be off by one, and green must clearly
    // exceed red so that grey or white does not count.
    const auto isGreenAround = [&](double across, double up) {
        const QImage image = OvTest::renderScene(plot.scene);
        const QRectF graph = plot.log.mapRectToScene(plot.log.graphRect());
        const QPoint centre(int(graph.x() + across * graph.width()), int(graph.bottom() - up * graph.height()));
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor color = image.pixelColor(centre + QPoint(0, dy));
            if (color.green() > color.red() + 30)
                return true;
        }
        return false;
    };
    // Half the height is -50 dBm. At second 280 the filled area reaches above it, at second 220 it
    // does not.
    QVERIFY(isGreenAround(0.8, 0.5));
    QVERIFY(!isGreenAround(0.2, 0.5));

    // Without the fill only the line itself is green, so the same spot at half the height turns
    // empty.
    plot.scene.setFilledGraph(false);
    QVERIFY(isGreenAround(0.2, 0.25));
    QVERIFY(isGreenAround(0.8, 0.75));
    QVERIFY(!isGreenAround(0.8, 0.5));
}

OV_TEST_MAIN(DaylogSceneTest)
#include "tst_ovgraphicsdaylogscene.moc"
