#include "core/sweep/limits/ovlimituserdefined.h"
#include "core/values/ovsettings.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/widgets/traces/ovspectrumlimittrace.h"
#include "graphics/widgets/traces/ovspectrumprocessortrace.h"
#include "graphics/widgets/traces/ovspectrumreferencetrace.h"
#include "graphics/widgets/traces/ovspectrumtriggertrace.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestplot.h"
#include "tests/support/ovtestrig.h"

#include <QPainter>
#include <QSignalSpy>

namespace {

using Curve = QVector<QPointF>;

OvFrequency megahertz(double value)
{
    return {value, OvFrequency::MHz};
}

/// The head trace in a graph of 400 x 100 pixels over 100 .. 200 MHz and -100 .. 0 dBm.
struct Bench
{
    Bench()
    {
        plot.setProcessor(&rig.processor);
        plot.setReference(-100);
        plot.setDynamic(100);
        plot.resizeGraph(400, 100);
        head.setProcessor(&rig.processor);
    }

    Curve curve(OvTraceInterface &trace, int from = 0, int to = OvTraceInterface::LastPoint)
    {
        trace.updateLines(&plot, from, to);
        Curve points;
        for (const QLineF &line : trace.lineData()) {
            if (points.isEmpty())
                points << line.p1();
            points << line.p2();
        }
        return points;
    }

    OvTest::Rig rig;
    OvTest::Plot plot;
    OvSpectrumProcessorTrace head{OvSweepProcessor::HeadTrace};
};

OvLimit *flatLimit(double level)
{
    auto *limit = new OvLimitUserdefined("Site", {}, megahertz(100), megahertz(200), EMU_DBM, "#ff8000");
    limit->addSection(megahertz(100), megahertz(200), level, level, OvLimitUserdefined::LinearInterpolation);
    return limit;
}

} // namespace

class TracesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { delete OvDataManager::instance(); }

    void placesLevels();
    void convertsAndScalesLevels();
    void thinningKeepsPeaks();
    void spreadsTimeDomainEvenly();
    void sortsAndCutsStoredSweeps();
    void buildsNothingWithoutRoom();
    void paintsThinLinesUnderZoom();
    void fillsBelowTheCurve();
    void keepsLegendEntry();
    void activationResetsAndAverages();
    void cyclesReferencePens();
    void followsReloadedLimit();
    void labelsOnlyCurvesInView_data();
    void labelsOnlyCurvesInView();
    void showsTriggerState();
};

void TracesTest::placesLevels()
{
    Bench bench;
    bench.plot.setNoise(-90);
    bench.rig.sweep({-50, -95, 20, -25, -90});
    QCOMPARE(bench.curve(bench.head), Curve({{0, 50}, {100, 90}, {200, 0}, {300, 25}, {400, 90}}));

    bench.plot.zoom({150, 0, 100, 100}); // the lines stay those of the whole graph
    QCOMPARE(bench.curve(bench.head), Curve({{100, 90}, {200, 0}, {300, 25}}));
}

void TracesTest::convertsAndScalesLevels()
{
    Bench bench;
    bench.plot.setMeasureUnit(emu_find(EMU_WATT));
    bench.plot.setUnitScaling(emsi_find_scale(0.05, 10.0));
    bench.plot.setReference(0);
    bench.plot.setDynamic(20); // mW
    bench.rig.sweep({0, 10});
    QCOMPARE(bench.curve(bench.head), Curve({{0, 95}, {400, 50}}));
}

void TracesTest::thinningKeepsPeaks()
{
    Bench bench;
    QVector<double> levels(4001, -80.0);
    levels[1003] = -10;
    bench.rig.sweep(levels);
    bench.rig.sweep(levels);

    const Curve whole = bench.curve(bench.head);
    QCOMPARE(whole.size(), 400);
    QVERIFY(whole.contains({100.3, 10}));
    QCOMPARE(bench.curve(bench.head, 990, 1001), whole); // a head just before the peak, in its column

    levels[2003] = -5;
    bench.rig.sweep(levels);
    QVERIFY(bench.curve(bench.head, 1990, 9000).contains({200.3, 5})); // a head beyond the last point
    QCOMPARE(bench.curve(bench.head, 8000, 9000).size(), 400);
}

void TracesTest::spreadsTimeDomainEvenly()
{
    Bench bench;
    bench.rig.setRange(megahertz(100), megahertz(100));
    bench.rig.feed(bench.rig.points({-10, -20, -30}));
    QCOMPARE(bench.curve(bench.head), Curve({{0, 10}, {400.0 / 51, 20}, {800.0 / 51, 30}}));
}

void TracesTest::sortsAndCutsStoredSweeps()
{
    Bench bench;
    OvSweep wide;
    for (int i = 0; i <= 6; ++i)
        wide.append(OvMeasurementValue(-10.0 * i, EMU_DBM, megahertz(50 * i)));
    OvSpectrumReferenceTrace cut(wide);
    QCOMPARE(bench.curve(cut), Curve({{0, 15}, {0, 15}, {200, 30}, {400, 40}, {400, 50}}));

    OvSpectrumReferenceTrace shuffled(OvSweep({wide[4], wide[2], wide[3]}));
    QCOMPARE(bench.curve(shuffled), Curve({{0, 20}, {200, 30}, {400, 40}}));
}

void TracesTest::buildsNothingWithoutRoom()
{
    Bench bench;
    bench.rig.sweep({-50, -60});
    QCOMPARE(bench.curve(bench.head).size(), 2);
    bench.plot.resize(10, 10);
    QVERIFY(bench.curve(bench.head).isEmpty());

    bench.rig.processor.setDevice(nullptr);
    bench.plot.resize(400, 400);
    QVERIFY(bench.curve(bench.head).isEmpty());
}

void TracesTest::paintsThinLinesUnderZoom()
{
    Bench bench;
    bench.rig.sweep({-50, -50});
    bench.head.setLinePen(QPen(Qt::white));
    bench.plot.zoom({100, 45, 40, 10});
    bench.head.updateLines(&bench.plot);

    QImage image(500, 150, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setTransform(bench.plot.traceTransform());
    bench.head.paint(&painter, &bench.plot);
    QVERIFY(image.pixelColor(200, 50) != Qt::black);
    QCOMPARE(image.pixelColor(200, 53), QColor(Qt::black));
}

void TracesTest::fillsBelowTheCurve()
{
    Bench bench;
    bench.rig.sweep({-90, -60, -10, -60, -90});
    bench.head.setLinePen(QPen(Qt::white));
    bench.head.updateLines(&bench.plot);

    for (const bool smooth : {false, true}) {
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        bench.head.paint(&painter, &bench.plot, smooth, true);
        const auto lit = [&](int x, int y) { return qGray(image.pixel(x, y)) + qGray(image.pixel(x + 1, y)) > 0; };
        QVERIFY(lit(200, 50) && lit(20, 97));
        QVERIFY(!lit(200, 5) && !lit(50, 40));
    }
}

void TracesTest::keepsLegendEntry()
{
    OvSpectrumProcessorTrace trace(OvSweepProcessor::MaximumTrace);
    trace.setLabel("Max Hold (roof)");
    trace.rename("Worst");
    QCOMPARE(trace.label(), "Worst (roof)");

    QListWidgetItem *entry = trace.createLegendItem();
    QCOMPARE(entry->text(), "Worst");
    QCOMPARE(entry->data(Qt::UserRole).toString(), "PROC_1");
    trace.setLinePen(QPen(Qt::green));
    QCOMPARE(entry->foreground().color(), QColor(Qt::green));

    delete entry;
    trace.setLinePen(QPen(Qt::red));
    QVERIFY(!trace.legendItem());
}

void TracesTest::activationResetsAndAverages()
{
    OvTest::Rig rig;
    OvTest::Rig other;
    rig.sweep({-10, -10});
    rig.sweep({-50, -50});
    OvSpectrumProcessorTrace maximum(OvSweepProcessor::MaximumTrace);
    maximum.setProcessor(&rig.processor);
    maximum.setActive(true);
    QCOMPARE(OvTest::levelsOf(maximum.sweepData()), QVector<double>({-50, -50}));

    QSignalSpy first(&rig.processor, &OvSweepProcessor::traceAverageEnabledChanged);
    QSignalSpy second(&other.processor, &OvSweepProcessor::traceAverageEnabledChanged);
    {
        OvSpectrumProcessorTrace average(OvSweepProcessor::AverageTrace);
        average.setProcessor(&rig.processor);
        average.setProcessor(&other.processor);
    }
    const QList<QVariantList> onAndOff = {{true}, {false}};
    QCOMPARE(QList<QVariantList>(first), onAndOff);
    QCOMPARE(QList<QVariantList>(second), onAndOff);
}

void TracesTest::cyclesReferencePens()
{
    OvSettings::setValue("OvGraphicsSpectrumWidget/refPen1", QPen(Qt::blue));
    OvSettings::setValue("OvGraphicsSpectrumWidget/refPen3", QPen(Qt::black));
    QList<int> hues;
    for (int i = 0; i < 7; ++i)
        hues.append(OvSpectrumReferenceTrace::getNextPen().color().hue());
    QCOMPARE(hues, QList<int>({240, 120, 180, 240, 300, 240, 60}));
    QCOMPARE(OvSettings::value("OvGraphicsSpectrumWidget/refPen3").value<QPen>().color().hue(), 180);
}

void TracesTest::followsReloadedLimit()
{
    Bench bench;
    OvDataManager *manager = OvDataManager::instance();
    manager->addInternalLimit(flatLimit(-30));
    OvSpectrumLimitTrace trace(manager->getLimitForName("Site"));
    OvTrigger trigger;
    trigger.setLimit(trace.limit());
    OvSpectrumTriggerTrace triggerTrace(trigger);
    QCOMPARE(trace.text(), "Limit Site");
    QCOMPARE(trace.linePen().color(), QColor("#ff8000"));
    QCOMPARE(QPolygonF(bench.curve(trace)).boundingRect(), QRectF(0, 30, 400, 0));

    manager->clearLimitData();
    QVERIFY(!trace.limit());
    QVERIFY(bench.curve(trace).isEmpty());
    QVERIFY(bench.curve(triggerTrace).isEmpty());

    QSignalSpy replaced(&trace, &OvTraceInterface::resetTriggered);
    manager->addInternalLimit(flatLimit(-40));
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(QPolygonF(bench.curve(trace)).boundingRect(), QRectF(0, 40, 400, 0));
    QCOMPARE(QPolygonF(bench.curve(triggerTrace)).boundingRect(), QRectF(0, 40, 400, 0));
}

void TracesTest::labelsOnlyCurvesInView_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("fromLevel");
    QTest::addColumn<double>("toLevel");
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<QPointF>("start"); ///< of the curve in the graph, which the label stands on
    QTest::newRow("inside") << 100.0 << 200.0 << -30.0 << -30.0 << true << QPointF(0, 30);
    QTest::newRow("rising into view") << 100.0 << 200.0 << -130.0 << -70.0 << true << QPointF(0, 100);
    QTest::newRow("crossing, both ends outside") << 100.0 << 200.0 << 50.0 << -150.0 << true << QPointF(0, 0);
    QTest::newRow("left of the range, reaching into view") << 50.0 << 150.0 << -20.0 << -20.0 << true << QPointF(0, 20);
    QTest::newRow("above") << 100.0 << 200.0 << 20.0 << 20.0 << false << QPointF();
    QTest::newRow("far above") << 100.0 << 200.0 << 1e6 << 1e6 << false << QPointF();
    QTest::newRow("above, falling towards the graph") << 100.0 << 200.0 << 60.0 << 10.0 << false << QPointF();
    QTest::newRow("below") << 100.0 << 200.0 << -150.0 << -150.0 << false << QPointF();
    QTest::newRow("right of the range") << 250.0 << 300.0 << -30.0 << -30.0 << false << QPointF();
}

void TracesTest::labelsOnlyCurvesInView()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, fromLevel);
    QFETCH(double, toLevel);
    QFETCH(bool, labelled);
    QFETCH(QPointF, start);
    Bench bench;
    OvLimitUserdefined limit("Site", {}, megahertz(from), megahertz(to), EMU_DBM, "#ff8000");
    limit.addSection(megahertz(from), megahertz(to), fromLevel, toLevel, OvLimitUserdefined::LinearInterpolation);
    OvSpectrumLimitTrace trace(&limit);
    trace.setLabel("limit");
    trace.updateLines(&bench.plot);
    const QRectF graph = bench.plot.graphRect();

    for (const bool smooth : {false, true}) {
        QImage image(bench.plot.size().toSize(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setTransform(bench.plot.traceTransform());
        trace.paint(&painter, &bench.plot, smooth, false);
        QCOMPARE(!trace.labelPlace().isNull(), labelled);
        // Kept within the graph, as for any curve in view.
        const QRectF place = trace.labelPlace();
        if (labelled)
            QCOMPARE(place.topLeft() - graph.topLeft(), QPointF(start.x(), std::max(0.0, start.y() - place.height())));
    }
}

void TracesTest::showsTriggerState()
{
    Bench bench;
    OvTrigger trigger;
    trigger.setLabel("50%1");
    trigger.setValue(-20);
    OvSpectrumTriggerTrace trace(trigger);
    QCOMPARE(trace.label(), "Trigger 50%1 (Maximum): Hits 0");
    QCOMPARE(trace.linePen().color(), QColor(Qt::gray));
    QCOMPARE(bench.curve(trace), Curve({{0, 20}, {400, 20}}));

    trigger.setEnabled(true);
    QCOMPARE(trace.linePen().color(), QColor(Qt::red));

    trigger.setRestartTimeout(3'600'000);
    trace.setActive(true); // while the trigger waits for its restart
    QVERIFY(trigger.isSwitchedOn());
    QVERIFY(trigger.matchValue(OvMeasurementValue(0, EMU_DBM, megahertz(150))));
    QCOMPARE(trace.linePen().color(), QColor(Qt::yellow));

    bench.rig.processor.setTriggersEnabled(false);
    trace.updateLines(&bench.plot);
    QVERIFY(trace.label().contains("Hits 1 (restarting in 3"));
    QVERIFY(trace.lineData().isEmpty());
}

OV_TEST_MAIN(TracesTest)
#include "tst_traces.moc"
