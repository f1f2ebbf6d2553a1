/*
 * Checks the geometry of the raster widget: how frequencies and levels map to pixels, and how
 * axes, tick texts, titles and grid follow zoom, size and scroll bar. Many tests connect a Plot to
 * the processor of a Rig, set range and size, and compare the axis boundaries with positions the
 * plot computes. The size has to be set before the zoom, because a resize ends it. What is shown
 * is read from the child text items or from a rendered image.
 */
#include "graphics/scenes/base/ovgraphicsscene.h"
#include "graphics/widgets/axes/ovmanualrasteraxis.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestplot.h"
#include "tests/support/ovtestrig.h"

#include <QGraphicsTextItem>
#include <QScrollBar>
#include <QSignalSpy>

using OvTest::Plot;

namespace {

OvFrequency megahertz(double value)
{
    return {value, OvFrequency::MHz};
}

// The map sorts by text and keeps one entry per text, so equal texts count once and keys() comes
// out in alphabetical order. Keys are plain text, without the HTML escapes of a label.
QMap<QString, QGraphicsTextItem *> textsOf(const QGraphicsItem &widget)
{
    QMap<QString, QGraphicsTextItem *> texts;
    for (QGraphicsItem *child : widget.childItems()) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(child))
            texts.insert(text->toPlainText(), text);
    }
    return texts;
}

} // namespace

class RasterWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limitsLevels();
    void mapsFrequencies();
    void axisAgreesWithMapping_data();
    void axisAgreesWithMapping();
    void zoomSetsBoundaries();
    void movingGraphKeepsZoomState();
    void resizeChoosesDivisions();
    void crowdedTextsGiveWay();
    void gridIsTheSameFilledOrStroked();
    void hidesAxes();
    void elidesTitlesTooLongForTheirSide();
    void scrollBarMovesReference();
    void titlesItsScene();
    void survivesWithoutDeviceOrRoom();
    void squeezedGraphShowsNoTicks();
};

void RasterWidgetTest::limitsLevels()
{
    OvTest::Rig rig;
    OvGraphicsWidget widget;
    widget.setReference(-100);
    widget.setDynamic(100);
    widget.setNoise(-80);
    // The scope runs from -100 to -100 + 100 = 0. A level below the noise of -80 goes to the
    // bottom of the scope, not to -80; one above the top is cut to 0.
    QCOMPARE(widget.fitToScope(-90.0), -100.0);
    QCOMPARE(widget.fitToScope(-50.0), -50.0);
    QCOMPARE(widget.fitToScope(10.0), 0.0);

    widget.setProcessor(&rig.processor);
    widget.setNoise(-250);
    // With a processor, its displayZeroLevel() is the lowest noise that can be set.
    QCOMPARE(widget.noise(), rig.processor.displayZeroLevel());
}

void RasterWidgetTest::mapsFrequencies()
{
    OvTest::Rig rig;
    OvGraphicsWidget widget;
    widget.setProcessor(&rig.processor);
    // The rig spans 100 to 200 MHz, so 150 MHz lies at half of 500. Frequencies outside stick to
    // the edges.
    QCOMPARE(widget.getFrequencyPosition(megahertz(150), 500), 250.0);
    QCOMPARE(widget.getFrequencyPosition(megahertz(50), 500), 0.0);
    QCOMPARE(widget.getFrequencyPosition(megahertz(250), 500), 500.0);
    QCOMPARE(widget.getFrequencyAtPosition(100, 500), megahertz(120));

    widget.setFrequencyScalingLogarithmic(true);
    rig.setRange({}, megahertz(100));
    // A start of 0 Hz counts as 1 Hz on the logarithmic scale. Up to 100 MHz that makes 8 decades
    // of 100 each: 1 MHz is at 600, and 300 is 1000 Hz.
    QCOMPARE(widget.getFrequencyPosition(megahertz(1), 800), 600.0);
    QCOMPARE(widget.getFrequencyAtPosition(300, 800).floatValue(), 1000.0);

    rig.setRange(megahertz(100), megahertz(100));
    // Without a span there is nothing to divide by, and the middle is returned.
    QCOMPARE(widget.getFrequencyPosition(megahertz(1), 800), 400.0);
}

void RasterWidgetTest::axisAgreesWithMapping_data()
{
    QTest::addColumn<double>("startMHz");
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<QRectF>("zoom");

    QTest::newRow("linear, zoomed") << 10.0 << false << QRectF(100, 0, 300, 300);
    QTest::newRow("logarithmic") << 10.0 << true << QRectF();
    QTest::newRow("logarithmic, zoomed") << 10.0 << true << QRectF(100, 50, 300, 100);
    QTest::newRow("logarithmic from 0 Hz") << 0.0 << true << QRectF();
}

void RasterWidgetTest::axisAgreesWithMapping()
{
    QFETCH(double, startMHz);
    QFETCH(bool, logarithmic);
    QFETCH(QRectF, zoom);

    OvTest::Rig rig;
    rig.setRange(megahertz(startMHz), megahertz(1000));
    Plot plot;
    plot.setProcessor(&rig.processor);
    plot.setFrequencyScalingLogarithmic(logarithmic);
    plot.resizeGraph(600, 300);
    plot.zoom(zoom);

    // Makes sure that the loop below has ticks to check.
    QVERIFY(plot.frequencyAxis->items().size() > 3);
    for (const OvRasterItem *tick : plot.frequencyAxis->items()) {
        const OvFrequency frequency = megahertz(tick->value());
        // Tick positions are fractions of the graph's width, here turned into pixels from its left
        // edge.
        const double x = tick->position() * plot.graphRect().width();
        QVERIFY(qAbs(plot.getFrequencyPosition(frequency, false) - x) < 0.01);

        // With true the position is in the coordinates of the traces. traceTransform() maps it
        // into the widget, so the left edge of the graph has to be taken off before comparing.
        // Axis, mapping and traces must agree to a hundredth of a pixel.
        const QPointF onTrace(plot.getFrequencyPosition(frequency, true), 0);
        if (x > 0)
            QVERIFY(qAbs(plot.traceTransform().map(onTrace).x() - plot.graphRect().x() - x) < 0.01);
    }
}

void RasterWidgetTest::zoomSetsBoundaries()
{
    OvTest::Rig rig;
    rig.setRange({}, megahertz(400));
    Plot plot;
    plot.setProcessor(&rig.processor);
    plot.setReference(-100);
    plot.setDynamic(100);
    plot.resizeGraph(400, 300);

    QSignalSpy applied(&plot, &Plot::zoomApplied);
    // 400 MHz on 400 pixels is 1 MHz per pixel, so x from 100 to 200 gives 100 to 200 MHz. Levels
    // count from the top: 300 pixels cover 100, so y = 75 is -25 and y = 225 is -75.
    plot.zoom({100, 75, 100, 150});
    QCOMPARE(applied.count(), 1);
    QCOMPARE(plot.frequencyAxis->lowerBoundary(), 100.0);
    QCOMPARE(plot.frequencyAxis->upperBoundary(), 200.0);
    QCOMPARE(plot.levelAxis->lowerBoundary(), -75.0);
    QCOMPARE(plot.levelAxis->upperBoundary(), -25.0);

    plot.setReference(-90); // ends the zoom in level only
    QCOMPARE(plot.levelAxis->lowerBoundary(), -90.0);
    QCOMPARE(plot.frequencyAxis->lowerBoundary(), 100.0);

    // Three rectangles that amount to no zoom: larger than the graph, without width, and wholly to
    // its right. The plot is zoomed anew each time, so that there is a zoom to end.
    for (const QRectF &noZoom : {QRectF(-50, -50, 900, 900), QRectF(10, 10, 0, 50), QRectF(500, 0, 50, 50)}) {
        plot.zoom({100, 75, 100, 150});
        plot.zoom(noZoom);
        QVERIFY(!plot.isZoomed());
        QCOMPARE(plot.frequencyAxis->upperBoundary(), 400.0);
    }
}

void RasterWidgetTest::movingGraphKeepsZoomState()
{
    OvTest::Rig rig;
    Plot plot;
    plot.setProcessor(&rig.processor);
    plot.resizeGraph(400, 300);
    QCOMPARE(plot.padding(Plot::Left), 80.0);

    // The long tick texts of such a reference need more room on the left and make the graph
    // narrower. That alone must not count as a zoom.
    plot.setReference(-1e15);
    QVERIFY(plot.padding(Plot::Left) > 80.0);
    plot.setReference(-100);
    QVERIFY(!plot.isZoomed());

    plot.zoom({100, 0, 200, 300});
    plot.setReference(-1e15);
    // At 4 pixels per MHz, 100 to 300 pixels are 125 to 175 MHz. These frequencies have to stay
    // although the graph has become narrower since.
    QCOMPARE(plot.frequencyAxis->lowerBoundary(), 125.0);
    QCOMPARE(plot.frequencyAxis->upperBoundary(), 175.0);
}

void RasterWidgetTest::resizeChoosesDivisions()
{
    Plot plot;
    // Taller and lower in turn, so that divisions are both added and taken away. Zooming first
    // shows that each resize ends the zoom.
    for (const auto &[height, ticks] : {std::pair(150, 6), std::pair(80, 3), std::pair(430, 21)}) {
        plot.zoom({10, 10, 20, 20});
        plot.resize(1000, height);
        QCOMPARE(plot.levelAxis->tickCount(), ticks);
        QVERIFY(!plot.isZoomed());
    }
    QCOMPARE(plot.frequencyAxis->tickCount(), 21);
}

void RasterWidgetTest::crowdedTextsGiveWay()
{
    OvGraphicsRasterWidget widget;
    widget.resize(400, 200);
    auto *manual = new OvManualRasterAxis(Qt::AlignBottom);
    widget.addRasterAxis(manual);
    manual->setItem(0.2, 0, "first");
    // 0.01 of a width of 400 is at most 4 pixels, too little for two texts.
    manual->setItem(0.21, 0, "second");
    manual->setItem(0.99, 0, "late");
    manual->setItem(1.0, 0, "end");
    // Usually the earlier text stays, as with first and second, but the one at the end of the axis
    // wins over its neighbour.
    QCOMPARE(textsOf(widget).keys(), QStringList({"end", "first"}));
    // Both axes are at the bottom; the old texts must not take room from the new ones.
    manual->clearItems();

    auto *centred = new OvFrequencyRasterAxis(Qt::AlignBottom);
    centred->setDisplayPrecision(0);
    centred->setScalingMode(OvGenericRasterAxis::LinearCenteredScaling);
    centred->setBoundaries(100, 222);
    widget.addRasterAxis(centred);
    const auto texts = textsOf(widget);
    // The centre of 100 to 222 is 161. The regular tick at 160 gives way to it, and italics mark
    // the centre tick.
    QVERIFY(!texts.contains("160"));
    QVERIFY(texts.contains("161") && texts["161"]->font().italic());
    QVERIFY(!texts["140"]->font().italic());
}

void RasterWidgetTest::gridIsTheSameFilledOrStroked()
{
    QGraphicsScene scene(0, 0, 440, 330);
    auto *plot = new Plot;
    scene.addItem(plot);
    // The odd half pixel matters: filled and stroked lines would part here if they rounded
    // differently.
    plot->setGeometry(14.5, 3, 403, 311);
    const QImage filled = OvTest::renderScene(scene);
    plot->setRasterLinePen(QPen(Qt::darkGray, 0)); // a cosmetic pen is stroked
    QCOMPARE(OvTest::renderScene(scene), filled);
}

void RasterWidgetTest::hidesAxes()
{
    Plot plot;
    plot.resize(400, 300);
    const uint left = uint(plot.levelAxis->alignment());
    plot.setProperty("visibleAxes", QVariant::fromValue(AxisVisibilityConfig{{left, false}}));
    // The axis that the configuration did not mention is reported as visible.
    QCOMPARE(plot.getAxesVisibility(),
             AxisVisibilityConfig({{left, false}, {uint(plot.frequencyAxis->alignment()), true}}));
    QCOMPARE(plot.graphRect().left(), 0.0);

    // Changed while the axis is hidden. The empty configuration shows both axes again, and the
    // level axis must have caught up.
    plot.setReference(-60);
    plot.setAxesVisibility({});
    QCOMPARE(plot.levelAxis->lowerBoundary(), -60.0);
    QVERIFY(textsOf(plot).contains("dBm"));
}

void RasterWidgetTest::elidesTitlesTooLongForTheirSide()
{
    const QString name = "A limit & its long description (German national limit) = Formula (2010)";
    Plot plot;
    plot.resize(400, 300);
    // Labels are taken as HTML, so the ampersand has to be escaped; shortening must not cut
    // through the escape.
    plot.frequencyAxis->setLabel(name.toHtmlEscaped());
    plot.levelAxis->setLabel(name.toHtmlEscaped());

    int elided = 0;
    for (const QGraphicsTextItem *text : textsOf(plot)) {
        if (!text->toPlainText().startsWith("A limit & its"))
            continue;
        ++elided;
        QVERIFY2(text->toPlainText().endsWith(QChar(0x2026)), qPrintable(text->toPlainText()));
        // Mapped to the parent so that a rotation of the text counts as well.
        const QRectF place = text->mapRectToParent(text->boundingRect());
        QVERIFY2(plot.rect().contains(place), qPrintable(text->toPlainText()));
    }
    // One title per axis. They count as two because the sides, 400 and 300 long, cut the name at
    // different places; equal texts would share one entry in textsOf().
    QCOMPARE(elided, 2);

    plot.resize(1200, 900);
    // The full name must come back, so shortening may not overwrite the label itself.
    QVERIFY(textsOf(plot).contains(name));
}

void RasterWidgetTest::scrollBarMovesReference()
{
    Plot plot;
    // Closes the loop from bar to reference and back to the bar, which must settle without
    // drifting.
    connect(&plot, &Plot::referenceChanged, &plot, &Plot::updateScrollValue);
    // The bar holds -100 times the reference. 29 is a hard case: 0.29 * 100 is slightly below 29
    // in floating point, and cutting off the decimals would give 28.
    for (const int value : {12345, 28, 29, -29, -10000}) {
        plot.scrollBar()->setValue(value);
        QCOMPARE(plot.scrollBar()->value(), value);
        QCOMPARE(plot.reference(), value / -100.0);
    }
    plot.setReference(-123.456);
    // The reference snaps to the whole steps of the bar: 12345.6 becomes 12345.
    QCOMPARE(plot.reference(), -123.45);
    plot.setReference(-1e300);
    QCOMPARE(plot.reference(), -170.0);

    plot.hide();
    plot.setScrollBarEnabled();
    QVERIFY(!plot.isScrollBarEnabled());
    plot.show();
    // Enabling while hidden takes effect after show(), possibly not before events are processed,
    // hence the waiting check.
    QTRY_VERIFY(plot.isScrollBarEnabled());
}

void RasterWidgetTest::titlesItsScene()
{
    OvTest::Rig rig;
    OvGraphicsScene scene;
    auto *plot = new Plot;
    // The title goes to the plot's scene, so the plot has to be added before updateSceneTitle().
    scene.addItem(plot);
    plot->setProcessor(&rig.processor);
    plot->updateSceneTitle();
    QCOMPARE(scene.sceneTitle(), " (100 MHz - 200 MHz) - Test device");
}

void RasterWidgetTest::survivesWithoutDeviceOrRoom()
{
    // Has no device behind it. Declared before the scene, it outlives the plot that the scene
    // deletes.
    OvSweepProcessor processor;
    OvGraphicsScene scene;
    scene.setSceneRect(0, 0, 50, 50);
    auto *plot = new Plot;
    scene.addItem(plot);
    plot->setProcessor(&processor);
    plot->setFrequencyScalingLogarithmic(true);
    plot->setDynamic(0);
    plot->setNoise(-500);
    plot->updateSceneTitle();
    plot->setZoomRect({0, 0, 10, 10});
    QVERIFY(!plot->isZoomed());
    // Without a frequency range the position is 0, unlike a zero span, which gives the middle.
    QCOMPARE(plot->getFrequencyPosition(megahertz(1), false), 0.0);
    QCOMPARE(plot->frequencyAxis->upperBoundary(), 100.0);
    QVERIFY(!OvTest::renderScene(scene).isNull());
}

void RasterWidgetTest::squeezedGraphShowsNoTicks()
{
    Plot plot;
    plot.resize(400, 300);
    const QRectF graph = plot.graphRect();
    const QStringList texts = textsOf(plot).keys();

    // Smaller than the room that the tick texts need around the graph.
    plot.resize(20, 20);
    QVERIFY(plot.graphRect().isEmpty());
    QStringList titles{plot.levelAxis->label(), plot.frequencyAxis->label()};
    // textsOf() returns sorted keys, so the expected titles need the same order.
    titles.sort();
    QCOMPARE(textsOf(plot).keys(), titles);

    plot.resize(400, 300);
    // Going through an empty graph must leave no trace: the same size gives the same graph and
    // texts again.
    QCOMPARE(plot.graphRect(), graph);
    QCOMPARE(textsOf(plot).keys(), texts);
}

OV_TEST_MAIN(RasterWidgetTest)
#include "tst_ovgraphicsrasterwidget.moc"
