/*
 * Checks a waterfall plot by reading pixels back as positions in its colour table. The Plot
 * fixture sets the range so that a level maps to an index by simple arithmetic; add() hands a line
 * straight to the widget, and shown() renders the scene and looks up the colour in the middle of a
 * row. On this rest the tests for placement, trimming, scrolling and recolouring, the last of
 * which may still be running in the background when lines are added or dropped. The legend is held
 * against the same table.
 */
#include "data/display/ovcolorlookuptable.h"
#include "graphics/scenes/plots/ovgraphicswaterfalllegendwidget.h"
#include "graphics/scenes/plots/ovgraphicswaterfallscene.h"
#include "graphics/widgets/axes/ovgenericrasteraxis.h"
#include "graphics/widgets/images/ovgraphicswaterfallwidget.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QGraphicsLinearLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands for a pixel whose colour is not in the table, such as the background where no line lies.
constexpr int NoLine = -1;

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

/// Ten rows of -100 to 0 dBm, so that a level has the colour -2 * level.
struct Plot
{
    Plot()
    {
        scene.setSceneRect(0, 0, 700, 500);
        scene.setProcessor(&rig.processor);
        scene.setReference(-100.0);
        scene.setDynamic(100.0);
        // Ten rows share the height of the graph, which makes each one tall enough for its middle
        // to be hit reliably.
        widget.setMaxDisplayLines(10);
    }

    /// Adds a line one second after the last.
    void add(const QVector<double> &levels)
    {
        OvSweep sweep = rig.points(levels);
        // The clock moves before it is used, so the first line carries 12:00:01 and not 12:00:00.
        sweep.setStartTime(time = time.addSecs(1));
        widget.sweepFinished(sweep);
    }

    int indexOf(QRgb color) const
    {
        const OvColorLookupTable &table = *widget.colorLookupTable();
        const QColor *found =
            std::find_if(table.begin(), table.end(), [=](const QColor &c) { return c.rgb() == color; });
        return found == table.end() ? NoLine : int(found - table.begin());
    }

    /// The colour of \a row at the share \a x of the graph's width.
    int shown(int row, double x = 0.5)
    {
        // Row 0 is the newest line at the top. The half row added aims at the middle, away from
        // the borders between lines.
        const QRectF graph = widget.mapRectToScene(widget.graphRect());
        const QPointF offset(x * graph.width(), (row + 0.5) * widget.lineWidth());
        return indexOf(OvTest::renderScene(scene).pixel((graph.topLeft() + offset).toPoint()));
    }

    // The order matters: the reference below needs the scene to exist, and the scene must go
    // before the processor it uses.
    OvTest::Rig rig;
    OvGraphicsWaterfallScene scene;
    OvGraphicsWaterfallWidget &widget = *scene.waterfall();
    QDateTime time = QDateTime(QDate(2024, 10, 27), QTime(12, 0));
};

} // namespace

class WaterfallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorsLevels_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("index");
        // The index is -2 * level, held between 0 and 199. With the noise floor at -80, a level of
        // -80 still gets its own colour 160, while -90 drops to the last one; in EMU_VM the floor
        // is ignored and -90 gives 180.
        QTest::newRow("middle") << int(EMU_DBM) << -50.0 << 100;
        QTest::newRow("above") << int(EMU_DBM) << 1e300 << 0;
        QTest::newRow("on the noise floor") << int(EMU_DBM) << -80.0 << 160;
        QTest::newRow("below the noise floor") << int(EMU_DBM) << -90.0 << 199;
        QTest::newRow("linear units have none") << int(EMU_VM) << -90.0 << 180;
        QTest::newRow("not a number") << int(EMU_VM) << qQNaN() << 199;
        QTest::newRow("unknown unit") << 99 << -25.0 << 50;
    }

    void colorsLevels()
    {
        QFETCH(int, unit);
        QFETCH(double, level);
        Plot plot;
        plot.widget.setNoise(-80.0);
        plot.widget.setMeasureUnit(emu_find(unit));
        QImage image(3, 1, QImage::Format_ARGB32);
        image.fill(0);
        // The range starts left of the image and excludes its end: pixel 1 is coloured, pixel 2
        // keeps its zero, and -1 must not be written.
        plot.widget.setSweepLinePixel({level, quint8(unit), mhz(100)}, image, -1, 2);
        QTEST(plot.indexOf(image.pixel(1, 0)), "index");
        QCOMPARE(image.pixel(2, 0), 0u);
    }

    void buildsLines()
    {
        Plot plot;
        // The widths fit the largest multiple of the point count up to 500: 7 * 71 = 497, 1 * 300,
        // and 3 * 166 = 498 for the three points below.
        QCOMPARE(plot.widget.createSweepLine(plot.rig.points(QVector<double>(7, -50))).size(), QSize(497, 1));
        QCOMPARE(plot.widget.createSweepLine(plot.rig.points(QVector<double>(300, -50))).width(), 300);
        QVERIFY(plot.widget.createSweepLine({}).isNull());

        // 150 MHz lies at 58.5 % of a logarithmic 100 to 200 MHz.
        plot.scene.setFrequencyScalingLogarithmic(true);
        // 58.5 % of 498 pixels is 291.3, so the colour changes from the first point to the second
        // at pixel 291. The third point lies at the right edge, where no pixel is left for it.
        const QImage line = plot.widget.createSweepLine(plot.rig.points({-10, -20, -30}));
        QCOMPARE(plot.indexOf(line.pixel(290, 0)), 20);
        QCOMPARE(plot.indexOf(line.pixel(291, 0)), 40);
        QCOMPARE(plot.indexOf(line.pixel(497, 0)), 40);

        plot.scene.setFrequencyScalingLogarithmic(false);
        plot.scene.setMeasureUnitById(EMU_VM);
        plot.scene.setUnitScaling(emsi_find_scale(0.05, 10.0));
        plot.scene.setReference(0.0);
        // Index 150 lies a quarter of the way up the colours. This fits 0.0251 read as 25.1
        // thousandths on a range of 0 to 100, so the dynamic counts in the scaled unit.
        QCOMPARE(plot.indexOf(plot.widget.createSweepLine({{0.0251, EMU_VM, mhz(100)}}).pixel(0, 0)), 150);
    }

    void placesLinesByTimeAndFrequency()
    {
        Plot plot;
        plot.add({-90, -10, -80});
        plot.add({-50, -50, -50});
        QCOMPARE(plot.shown(0), 100);
        QCOMPARE(QVector<int>({plot.shown(1, 0.1), plot.shown(1), plot.shown(1, 0.9)}), QVector<int>({180, 20, 160}));
        QCOMPARE(plot.shown(2), NoLine);

        // The line keeps its frequencies while the plot moves. Its three points share 100 to 200
        // MHz in equal parts, so 160 MHz falls to the second, 190 MHz to the third, and 210 MHz
        // lies beyond the line.
        plot.rig.setRange(mhz(150), mhz(250));
        QCOMPARE(QVector<int>({plot.shown(1, 0.1), plot.shown(1, 0.4), plot.shown(1, 0.6)}),
                 QVector<int>({20, 160, NoLine}));

        // With start and stop equal there is no span to scale by, and the points must still fill
        // the whole width.
        plot.rig.setRange(mhz(150), mhz(150));
        plot.add({-5, -15});
        QCOMPARE(QVector<int>({plot.shown(0, 0.01), plot.shown(0, 0.99)}), QVector<int>({10, 30}));
    }

    void followsItsProcessor()
    {
        Plot plot;
        QSignalSpy changes(&plot.widget, &OvGraphicsWaterfallWidget::cacheChanged);
        // Lines have to be collected even if the scene is too small to show them.
        plot.scene.setSceneRect(0, 0, 1, 1);
        plot.rig.sweep({-80, -30, -80});
        QCOMPARE(plot.widget.cacheEntries(), 1);
        Q_EMIT plot.rig.processor.reset();
        QCOMPARE(plot.widget.cacheEntries(), 0);
        plot.scene.setProcessor(nullptr);
        plot.rig.sweep({-80, -30, -80});
        // One change for the sweep and one for the reset; the sweep after the processor was
        // removed adds none.
        QCOMPARE(changes.count(), 2);
    }

    void trimsAndScrolls()
    {
        Plot plot;
        plot.widget.setCacheSize(20);
        // The level is the negative line number, so a colour of 2 * n identifies line n.
        for (int line = 1; line <= 25; ++line)
            plot.add({double(-line), double(-line)});
        plot.scene.advance();
        QCOMPARE(plot.widget.cacheFillRate(), 1.0f);
        QCOMPARE(plot.shown(0), 50);

        // The oldest lines stay while they are looked at.
        plot.widget.scrollBar()->setValue(1000);
        // Twenty cached lines less ten visible ones leave 10 as the largest offset, whatever the
        // scroll bar is asked for.
        QCOMPARE(plot.widget.offset(), 10);
        QCOMPARE(plot.scene.reference(), -100.0);
        for (int line = 26; line <= 45; ++line) {
            plot.add({double(-line), double(-line)});
            plot.scene.advance();
        }
        QCOMPARE(plot.widget.cacheEntries(), 20);
        QCOMPARE(QVector<int>({plot.shown(0), plot.shown(9)}), QVector<int>({30, 12}));

        // A negative offset counts as 0 and leads back to the newest line.
        plot.widget.setOffset(-10);
        QCOMPARE(plot.shown(0), 90);
        plot.widget.setMaxDisplayLines(5000);
        QCOMPARE(plot.widget.maxDisplayLines(), 20);
        // A negative size acts like zero: the next advance() leaves nothing in the cache.
        plot.widget.setCacheSize(-1);
        plot.add({-1, -1});
        plot.scene.advance();
        QCOMPARE(plot.widget.cacheEntries(), 0);
    }

    void keepsNewLinesWhenSummerTimeEnds()
    {
        Plot plot;
        plot.widget.setCacheSize(1);
        // 2:59 at UTC+2 is 0:59 UTC, and 2:00 at UTC+1 is 1:00 UTC. The second line is later
        // although its clock reads earlier; if local readings decided, the cache of one would
        // throw away the new line.
        plot.time = QDateTime(QDate(2024, 10, 27), QTime(2, 59), Qt::OffsetFromUTC, 7200);
        plot.add({-10, -10});
        plot.time = QDateTime(QDate(2024, 10, 27), QTime(2, 0), Qt::OffsetFromUTC, 3600);
        plot.add({-20, -20});
        plot.scene.advance();
        QCOMPARE(plot.shown(0), 40);
    }

    void labelsTimesWithoutAView()
    {
        Plot plot;
        for (int line = 0; line < 10; ++line)
            plot.add({-50, -50});
        plot.widget.forceUpdate();
        const QList<OvRasterItem *> ticks = plot.widget.rasterAxes().constLast()->items();
        // Ten rows have eleven borders, and each gets a tick. No view is attached, so the labels
        // must not depend on one.
        QCOMPARE(ticks.count(), 11);
        QCOMPARE(ticks.constFirst()->label(), "12:00:01");
        QCOMPARE(ticks.constLast()->label(), "12:00:10");
        QCOMPARE(ticks.constLast()->position(), 1.0);
    }

    void recolorsForTheLastLevels()
    {
        Plot plot;
        plot.add({-50, -50});
        plot.scene.setReference(-75.0);
        plot.scene.setDynamic(50.0);
        // The range is now -87.5 to -37.5. -50 lies three quarters of the way up, which is index
        // 50; the two ranges set before must leave no trace.
        plot.scene.setReference(-87.5);
        plot.widget.finishRebuild();
        QCOMPARE(plot.shown(0), 50);

        plot.scene.setReference(-75.0);
        // Now -62.5 to -12.5, where -50 lies a quarter of the way up, at index 150. This time the
        // event loop alone has to bring the result, without finishRebuild().
        plot.scene.setReference(-62.5);
        QTRY_COMPARE_WITH_TIMEOUT(plot.shown(0), 150, 30000);
    }

    void linesKeepTheSettingsOfTheirSweep()
    {
        Plot plot;
        plot.add({-50, -50});
        plot.widget.setMeasureUnit(emu_find(EMU_DBUV)); // 57 dBuV, above the top
        plot.add({-50, -50});
        plot.widget.setMeasureUnit(emu_find(EMU_DBM));
        plot.add({-50, -50});
        // The middle line keeps the capped colour it got in the other unit, and its neighbours are
        // not affected by the switch.
        QCOMPARE(QVector<int>({plot.shown(0), plot.shown(1), plot.shown(2)}), QVector<int>({100, 0, 100}));
    }

    void losesLinesDuringARebuild()
    {
        Plot plot;
        plot.widget.setCacheSize(40);
        // Long lines, a new reference in each round and a changing radius keep a rebuild busy
        // while the cache of 40 drops old lines. The reset in round 120 empties it, and the 79
        // rounds left fill it again.
        for (int round = 0; round < 200; ++round) {
            plot.add(QVector<double>(1001, -50));
            plot.scene.setReference(-100.0 + round % 7);
            plot.scene.advance();
            if (round % 5 == 0)
                plot.scene.setGaussRadius(round % 3 + 1);
            if (round == 120)
                plot.scene.reset();
            QCoreApplication::processEvents();
        }

        // A line that replaces another must not get the picture made for that one.
        plot.scene.setReference(-100.0);
        plot.scene.setGaussRadius(8);
        // Setting the clock back makes add() reach the time of the last line once more. The new
        // line takes its place, so the count stays at 40 and row 0 turns to index 20.
        plot.time = plot.time.addSecs(-1);
        plot.add({-10, -10});
        plot.widget.finishRebuild();
        QCOMPARE(plot.widget.cacheEntries(), 40);
        QCOMPARE(plot.shown(0), 20);
        plot.scene.setReference(-90.0); // still running when the plot goes
    }

    void legendAgreesWithThePlot()
    {
        Plot plot;
        // Layout items are not QObjects, so qobject_cast is no option here. The legend has to be
        // the first item of the layout.
        const auto *legend = dynamic_cast<OvGraphicsWaterfallLegendWidget *>(plot.scene.layout()->itemAt(0));
        const OvGenericRasterAxis *axis = legend->rasterAxes().constFirst();
        QCOMPARE(qMakePair(axis->lowerBoundary(), axis->upperBoundary()), qMakePair(-100.0, 0.0));
        QCOMPARE(legend->label(), "dBm");

        const QImage image = OvTest::renderScene(plot.scene);
        const QRectF bar = legend->mapRectToScene(legend->graphRect());
        for (const int level : {-85, -45, -15}) {
            const QPointF spot(bar.left() + axis->valuePosition(level) * bar.width(), bar.bottom() - 3.0);
            // Compares hues with a small tolerance, whereas indexOf() would need an exact entry of
            // the table. The level of -45, for example, belongs to entry 90.
            const int expected = plot.widget.colorLookupTable()->at(-2 * level).hue();
            QVERIFY(qAbs(image.pixelColor(spot.toPoint()).hue() - expected) <= 2);
        }

        // The compact scene holds the waterfall alone, without legend, axes or scroll bar.
        const OvGraphicsWaterfallScene compact(nullptr, true);
        QCOMPARE(compact.layout()->count(), 1);
        QVERIFY(compact.waterfall()->rasterAxes().isEmpty());
        QVERIFY(!compact.waterfall()->isScrollBarEnabled());
    }
};

OV_TEST_MAIN(WaterfallTest)
#include "tst_waterfall.moc"
