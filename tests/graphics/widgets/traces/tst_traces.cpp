/*
 * Checks the traces of a plot on their own, without the scene: how levels become lines, how these
 * are painted and labelled, and how traces follow processor, limits, triggers and settings. Bench
 * joins a rig, a plot and the head trace, and its curve() turns the updated lines back into
 * points, so that expectations read as pixels. At the bench's scale a level of -30 dBm lies at y
 * 30 and 1 MHz spans 4 pixels. The placement of labels is compared with a plain but slow search
 * written here, over random geometry with fixed seeds.
 */
#include "core/sweep/limits/ovlimituserdefined.h"
#include "core/values/ovsettings.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/widgets/traces/ovlabelplacement_p.h"
#include "graphics/widgets/traces/ovspectrumlimittrace.h"
#include "graphics/widgets/traces/ovspectrumprocessortrace.h"
#include "graphics/widgets/traces/ovspectrumreferencetrace.h"
#include "graphics/widgets/traces/ovspectrumtriggertrace.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestplot.h"
#include "tests/support/ovtestrig.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Curve = QVector<QPointF>;

/// Far more than a test needs, under the sanitizers too, and far less than a search that tries every
/// place against every label takes for a thousand of them.
constexpr int PatienceMs = 60'000;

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

    // Rebuilds the lines between the two indices and joins them into points: the start of the
    // first line, then the end of each. This holds because consecutive lines share a point. No
    // lines give no points.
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

    // Declared first and so destroyed last, since the plot and the head trace both refer to its
    // processor.
    OvTest::Rig rig;
    OvTest::Plot plot;
    OvSpectrumProcessorTrace head{OvSweepProcessor::HeadTrace};
};

// Returns a new limit that the caller has to hand on or delete.
OvLimit *flatLimit(double level)
{
    auto *limit = new OvLimitUserdefined("Site", {}, megahertz(100), megahertz(200), EMU_DBM, "#ff8000");
    limit->addSection(megahertz(100), megahertz(200), level, level, OvLimitUserdefined::LinearInterpolation);
    return limit;
}

/// The plain search that the placement of labels must agree with: every place below, above and
/// beside every label taken, each tried against every label taken.
QRectF plainLabelPlace(const QRectF &wanted, const QVector<QRectF> &taken, const QRectF &graph)
{
    // Touching edges are free, because QRectF::intersects needs a common area. For the same reason
    // a label without width or height blocks nothing.
    const auto isFree = [&](const QRectF &place) {
        return place.top() >= graph.top() && place.bottom() <= graph.bottom() && place.left() >= graph.left()
               && place.right() <= graph.right()
               && std::none_of(taken.cbegin(), taken.cend(),
                               [&](const QRectF &other) { return other.intersects(place); });
    };
    if (isFree(wanted))
        return wanted;

    // Places flush with a taken label, below before above. Wanted at y 30 and 16 high, with a
    // label taken at the same place, the candidates are 46 and 14, both 16 pixels away.
    QVector<double> tops = {wanted.top()};
    QVector<double> lefts = {wanted.left()};
    for (const QRectF &other : taken) {
        tops << other.bottom() << other.top() - wanted.height();
        lefts << other.right() + OvLabelSpacing << other.left() - OvLabelSpacing - wanted.width();
    }
    const auto nearestFree = [&](const QVector<double> &columns) -> std::optional<QRectF> {
        std::optional<QRectF> best;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const double left : columns) {
            for (const double top : tops) {
                const QRectF place(QPointF(left, top), wanted.size());
                const double distance = std::hypot(left - wanted.left(), top - wanted.top());
                // The strict comparison keeps the first of equally near places, so the order of
                // the candidates decides ties: in the example above, 46 wins. The tested function
                // has to settle ties alike.
                if (distance < bestDistance && isFree(place)) {
                    best = place;
                    bestDistance = distance;
                }
            }
        }
        return best;
    };
    // A free place in the wanted column wins even where one in another column is nearer. If
    // nothing is free, the label stays where it was wanted and overlaps.
    if (const std::optional<QRectF> inColumn = nearestFree({wanted.left()}))
        return *inColumn;
    return nearestFree(lefts).value_or(wanted);
}

/// Random label geometry, on a grid of \a step pixels or, for a step of 0, anywhere.
struct LabelDice
{
    double number(double low, double high)
    {
        const double value = low + random.generateDouble() * (high - low);
        // Rounds to the nearest multiple of the step: with a step of 8, 103.4 becomes 104.
        // Coordinates on a coarse grid often touch or tie, which arbitrary ones hardly do.
        return step > 0 ? std::round(value / step) * step : value;
    }
    bool chance(double share) { return random.generateDouble() < share; }
    QSizeF labelSize()
    {
        // A default QSizeF is invalid, so sizes are then drawn at random, with a few of zero width
        // or height among them.
        if (alike.isValid())
            return alike;
        return {chance(0.03) ? 0.0 : number(10, 120), chance(0.03) ? 0.0 : number(8, 20)};
    }

    QRandomGenerator random;
    double step;
    QSizeF alike; ///< the size of every label, where valid
};

// Compares exactly, where the equality of QRectF would let tiny differences pass.
bool samePlace(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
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
    void placesLabelsAsThePlainSearch_data();
    void placesLabelsAsThePlainSearch();
    void placesTheLabelsOfAThousandLimits();
    void showsTriggerState();
};

void TracesTest::placesLevels()
{
    Bench bench;
    bench.plot.setNoise(-90);
    bench.rig.sweep({-50, -95, 20, -25, -90});
    // The -95 is raised to the noise level of -90, and the 20 is held at the upper edge of the
    // graph.
    QCOMPARE(bench.curve(bench.head), Curve({{0, 50}, {100, 90}, {200, 0}, {300, 25}, {400, 90}}));

    bench.plot.zoom({150, 0, 100, 100}); // the lines stay those of the whole graph
    // The view spans x 150 to 250, and one point beyond each side is kept so that the lines run on
    // to its edges.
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
    // 0 dBm is 1 mW, a twentieth of the 20 mW shown, so it lies 5 pixels above the bottom; 10 dBm
    // is 10 mW, half the height.
    QCOMPARE(bench.curve(bench.head), Curve({{0, 95}, {400, 50}}));
}

void TracesTest::thinningKeepsPeaks()
{
    Bench bench;
    QVector<double> levels(4001, -80.0);
    // With 4001 points on 400 pixels, ten points share a column. Point 1003 belongs at x 100.3 and
    // must survive the thinning.
    levels[1003] = -10;
    bench.rig.sweep(levels);
    bench.rig.sweep(levels);

    const Curve whole = bench.curve(bench.head);
    QCOMPARE(whole.size(), 400);
    QVERIFY(whole.contains({100.3, 10}));
    // The update ends at point 1001, but its column reaches up to 1009. Thinning that column from
    // the updated points alone would lose the peak.
    QCOMPARE(bench.curve(bench.head, 990, 1001), whole); // a head just before the peak, in its column

    levels[2003] = -5;
    bench.rig.sweep(levels);
    QVERIFY(bench.curve(bench.head, 1990, 9000).contains({200.3, 5})); // a head beyond the last point
    // A range wholly beyond the last point leaves the lines as they are.
    QCOMPARE(bench.curve(bench.head, 8000, 9000).size(), 400);
}

void TracesTest::spreadsTimeDomainEvenly()
{
    Bench bench;
    bench.rig.setRange(megahertz(100), megahertz(100));
    bench.rig.feed(bench.rig.points({-10, -20, -30}));
    // Start and stop are equal, so frequency cannot give x. The points go by their index instead,
    // 400 / 51 pixels apart, and three of them fill just the left end of the graph.
    QCOMPARE(bench.curve(bench.head), Curve({{0, 10}, {400.0 / 51, 20}, {800.0 / 51, 30}}));
}

void TracesTest::sortsAndCutsStoredSweeps()
{
    Bench bench;
    OvSweep wide;
    for (int i = 0; i <= 6; ++i)
        wide.append(OvMeasurementValue(-10.0 * i, EMU_DBM, megahertz(50 * i)));
    OvSpectrumReferenceTrace cut(wide);
    // The levels fall by 10 dB every 50 MHz. The neighbours just outside the range are held at its
    // edges: 50 and 100 MHz meet at x 0, where 15 is midway between 10 and 20, and 250 MHz lands
    // at x 400. The points at 0 and 300 MHz are left out.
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
    // Makes room again, so that the missing device is the one reason left for an empty curve.
    bench.plot.resize(400, 400);
    QVERIFY(bench.curve(bench.head).isEmpty());
}

void TracesTest::paintsThinLinesUnderZoom()
{
    Bench bench;
    bench.rig.sweep({-50, -50});
    bench.head.setLinePen(QPen(Qt::white));
    // Enlarges ten times both ways, which puts the line at y 50 of the view. A pen enlarged as
    // well would cover 45 to 55; the black pixel at y 53 shows that it is not.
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
        // Takes two neighbouring columns together, so a fill that leaves every second column dark
        // still counts as lit.
        const auto lit = [&](int x, int y) { return qGray(image.pixel(x, y)) + qGray(image.pixel(x + 1, y)) > 0; };
        QVERIFY(lit(200, 50) && lit(20, 97));
        // Both pixels lie above the curve: its peak is at y 10, and at x 50 it runs at y 75.
        QVERIFY(!lit(200, 5) && !lit(50, 40));
    }
}

void TracesTest::keepsLegendEntry()
{
    OvSpectrumProcessorTrace trace(OvSweepProcessor::MaximumTrace);
    trace.setLabel("Max Hold (roof)");
    // Replaces the part before the bracket and keeps the bracket, which the legend entry leaves
    // out.
    trace.rename("Worst");
    QCOMPARE(trace.label(), "Worst (roof)");

    QListWidgetItem *entry = trace.createLegendItem();
    QCOMPARE(entry->text(), "Worst");
    QCOMPARE(entry->data(Qt::UserRole).toString(), "PROC_1");
    trace.setLinePen(QPen(Qt::green));
    QCOMPARE(entry->foreground().color(), QColor(Qt::green));

    // No list owns the entry here, so the test may delete it. The trace has to notice, because the
    // next change of pen would otherwise write to a freed entry.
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
    // A maximum held since the first sweep would be -10; activating the trace starts it again from
    // the latest sweep.
    QCOMPARE(OvTest::levelsOf(maximum.sweepData()), QVector<double>({-50, -50}));

    QSignalSpy first(&rig.processor, &OvSweepProcessor::traceAverageEnabledChanged);
    QSignalSpy second(&other.processor, &OvSweepProcessor::traceAverageEnabledChanged);
    {
        OvSpectrumProcessorTrace average(OvSweepProcessor::AverageTrace);
        average.setProcessor(&rig.processor);
        // Moving to another processor must switch averaging off at the first, and the end of the
        // block must switch it off at the second, so that each spy sees on and then off.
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
    // The first pen is the stored blue one. The third is stored as black, which has no hue, and is
    // replaced by one of hue 180 that is also written back. The function is static and moves on
    // with each call, so the list depends on the order of calls.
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

    // Takes the limit away from under both traces, which then must have no lines instead of using
    // the old one.
    manager->clearLimitData();
    QVERIFY(!trace.limit());
    QVERIFY(bench.curve(trace).isEmpty());
    QVERIFY(bench.curve(triggerTrace).isEmpty());

    QSignalSpy replaced(&trace, &OvTraceInterface::resetTriggered);
    // A limit of the same name takes the place of the old one. Both traces pick it up without
    // being told, and the limit trace signals it once.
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
    // The start is held within the graph: -130 dBm lies below it, so y is 100, and the label
    // stands at x 0 although the curve comes into view at x 200.
    QTest::newRow("rising into view") << 100.0 << 200.0 << -130.0 << -70.0 << true << QPointF(0, 100);
    QTest::newRow("crossing, both ends outside") << 100.0 << 200.0 << 50.0 << -150.0 << true << QPointF(0, 0);
    QTest::newRow("left of the range, reaching into view") << 50.0 << 150.0 << -20.0 << -20.0 << true << QPointF(0, 20);
    QTest::newRow("above") << 100.0 << 200.0 << 20.0 << 20.0 << false << QPointF();
    QTest::newRow("far above") << 100.0 << 200.0 << 1e6 << 1e6 << false << QPointF();
    // Ends at 10 dBm, still above the upper edge at 0, so no part of the curve is in view.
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
        // Without a label painted the place is null. The image is never filled, because its pixels
        // are not read.
        QCOMPARE(!trace.labelPlace().isNull(), labelled);
        // Kept within the graph, as for any curve in view.
        const QRectF place = trace.labelPlace();
        if (labelled)
            QCOMPARE(place.topLeft() - graph.topLeft(), QPointF(start.x(), std::max(0.0, start.y() - place.height())));
    }
}

void TracesTest::placesLabelsAsThePlainSearch_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("step");  ///< of the grid of coordinates, 0 for none
    QTest::addColumn<bool>("stacked"); ///< each label taken where the one before was placed, as a plot does
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("labels"); ///< at most, per round
    QTest::addColumn<QSizeF>("alike");
    QTest::newRow("scattered, whole pixels") << 1u << 1.0 << false << 600 << 30 << QSizeF();
    QTest::newRow("scattered, quarter pixels") << 2u << 0.25 << false << 300 << 30 << QSizeF();
    QTest::newRow("scattered, anywhere") << 3u << 0.0 << false << 300 << 30 << QSizeF();
    // Places as near on either side, to be told apart by their order.
    QTest::newRow("scattered, alike on a coarse grid") << 6u << 8.0 << false << 600 << 30 << QSizeF(32, 16);
    // Far fewer rounds than for scattered labels: with 60 labels taken, the plain search has 121
    // columns and 121 rows to try, each place against all labels.
    QTest::newRow("stacked, whole pixels") << 4u << 1.0 << true << 12 << 60 << QSizeF();
    QTest::newRow("stacked, anywhere") << 5u << 0.0 << true << 6 << 60 << QSizeF();
    QTest::newRow("stacked, alike on a coarse grid") << 7u << 8.0 << true << 12 << 60 << QSizeF(32, 16);
}

void TracesTest::placesLabelsAsThePlainSearch()
{
    QFETCH(quint32, seed);
    QFETCH(double, step);
    QFETCH(bool, stacked);
    QFETCH(int, rounds);
    QFETCH(int, labels);
    QFETCH(QSizeF, alike);
    LabelDice dice{QRandomGenerator(seed), step, alike};

    for (int round = 0; round < rounds; ++round) {
        const QRectF graph(dice.number(0, 50), dice.number(0, 50), dice.number(60, 400), dice.number(30, 200));
        // Curves that start at a few places crowd their labels there.
        QVector<QPointF> starts(1 + dice.random.bounded(4));
        for (QPointF &start : starts)
            start = {dice.number(graph.left() - 20, graph.right()), dice.number(graph.top(), graph.bottom() + 20)};

        QVector<QRectF> taken;
        // Scattered rounds place one label among none up to the full number of taken ones; stacked
        // rounds start empty and place every label in turn.
        const int count = stacked ? labels : dice.random.bounded(labels + 1);
        if (!stacked) {
            for (int i = 0; i < count; ++i) {
                const QPointF near = starts[dice.random.bounded(starts.size())];
                QSizeF size = dice.labelSize();
                // A taken rectangle of negative width covers the area to its left, as
                // QRectF::intersects sees it, and the tested function has to agree.
                if (dice.chance(0.03))
                    size.rwidth() = -size.width();
                taken.append(
                    {QPointF(dice.number(near.x() - 100, near.x() + 60), dice.number(near.y() - 40, near.y() + 20)),
                     size});
            }
        }
        for (int i = 0; i < (stacked ? count : 1); ++i) {
            const QSizeF size = dice.labelSize();
            const QPointF start = starts[dice.random.bounded(starts.size())];
            // Mostly a label wants to stand on the start of its curve, held within the graph; now
            // and then it wants to be anywhere, even far outside.
            const QPointF at = dice.chance(0.05)
                                   ? QPointF(dice.number(-100, 500), dice.number(-100, 300))
                                   : QPointF(qBound(graph.left(), start.x(), graph.right() - size.width()),
                                             qBound(graph.top(), start.y() - size.height(), graph.bottom()));
            const QRectF wanted(at, size);
            const QRectF expected = plainLabelPlace(wanted, taken, graph);
            const QRectF place = ovLabelPlace(wanted, taken, graph);
            // The message gives 17 digits, enough to tell any two different doubles apart.
            QVERIFY2(samePlace(place, expected),
                     qPrintable(QString("round %1, label %2 of %3 taken: placed at (%4, %5) instead of (%6, %7)")
                                    .arg(round)
                                    .arg(i)
                                    .arg(taken.size())
                                    .arg(place.x(), 0, 'g', 17)
                                    .arg(place.y(), 0, 'g', 17)
                                    .arg(expected.x(), 0, 'g', 17)
                                    .arg(expected.y(), 0, 'g', 17)));
            taken.append(place);
        }
    }
}

void TracesTest::placesTheLabelsOfAThousandLimits()
{
    if (!OvTest::isChild()) {
        // The parent runs this same test in a child process and judges it by its end, so that a
        // search that takes too long fails the test instead of holding up the run.
        QVERIFY(OvTest::passesInChild(QTest::currentTestFunction(), PatienceMs));
        return;
    }
    Bench bench;
    bench.plot.resizeGraph(1200, 600);
    // Declared before the traces and so destroyed after them, as the traces are built on plain
    // pointers to these limits.
    std::vector<std::unique_ptr<OvLimit>> limits;
    std::vector<std::unique_ptr<OvSpectrumLimitTrace>> traces;
    for (int i = 0; i < 1000; ++i) {
        // Four levels, -10, -30, -50 and -70, with 250 limits on each. All curves start at the
        // left edge, so their labels crowd there.
        limits.push_back(std::unique_ptr<OvLimit>(flatLimit(-10 - i % 4 * 20)));
        traces.push_back(std::make_unique<OvSpectrumLimitTrace>(limits.back().get()));
        traces.back()->setLabel(QString("limit %1").arg(i));
        traces.back()->updateLines(&bench.plot);
    }

    QImage image(bench.plot.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setTransform(bench.plot.traceTransform());
    QVector<QRectF> labels;
    for (const auto &trace : traces)
        trace->paint(&painter, &bench.plot, false, false, labels);
    QCOMPARE(labels.size(), 1000);
    for (const QRectF &label : qAsConst(labels))
        QVERIFY(bench.plot.graphRect().contains(label));
}

void TracesTest::showsTriggerState()
{
    Bench bench;
    OvTrigger trigger;
    // The "%1" must come out unchanged, although QString::arg would take it for a place marker
    // when the label is put together.
    trigger.setLabel("50%1");
    trigger.setValue(-20);
    OvSpectrumTriggerTrace trace(trigger);
    QCOMPARE(trace.label(), "Trigger 50%1 (Maximum): Hits 0");
    QCOMPARE(trace.linePen().color(), QColor(Qt::gray));
    QCOMPARE(bench.curve(trace), Curve({{0, 20}, {400, 20}}));

    // Set on the trigger and seen by the trace, which was built from it earlier: both share one
    // state.
    trigger.setEnabled(true);
    QCOMPARE(trace.linePen().color(), QColor(Qt::red));

    trigger.setRestartTimeout(3'600'000);
    trace.setActive(true); // while the trigger waits for its restart
    QVERIFY(trigger.isSwitchedOn());
    // 0 dBm is above the level of -20, so this is a hit, and the long timeout keeps the trigger
    // waiting for the rest of the test.
    QVERIFY(trigger.matchValue(OvMeasurementValue(0, EMU_DBM, megahertz(150))));
    QCOMPARE(trace.linePen().color(), QColor(Qt::yellow));

    bench.rig.processor.setTriggersEnabled(false);
    trace.updateLines(&bench.plot);
    // The timeout is one hour. The test stops at the first digit because 3600 seconds and 3599
    // seconds both begin with it, however quickly the label is made.
    QVERIFY(trace.label().contains("Hits 1 (restarting in 3"));
    QVERIFY(trace.lineData().isEmpty());
}

OV_TEST_MAIN(TracesTest)
#include "tst_traces.moc"
