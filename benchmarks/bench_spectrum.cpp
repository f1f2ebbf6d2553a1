// What one frame of the spectrum plot costs: taking a new sweep, advance() and rendering; and placing
// the labels of many traces.

#include "benchmarks/support/frames.h"
#include "benchmarks/support/ratios.h"
#include "core/values/ovsettings.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/widgets/traces/ovlabelplacement_p.h"
#include "tests/support/ovtestrig.h"

#include <QPainter>
#include <QPen>

#ifdef OV_BENCH_WITH_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {

constexpr double Bound = 6.0;
/// A label per trace costs more the more labels it must keep clear of, but not by much more than their number.
constexpr double LabelBound = 20.0;

void frame(benchmark::State &state)
{
    OvSettings::setValue(QStringLiteral("OvGraphicsSpectrumWidget/headPen"), QPen(Qt::green));
    QImage image = OvBench::frameImage();

    OvTest::Rig rig;
    OvGraphicsSpectrumScene scene;
    scene.setBackgroundColor(Qt::black);
    scene.setSceneRect(image.rect());
    scene.setProcessor(&rig.processor);
    scene.setReference(OvBench::FrameReference);
    scene.setDynamic(OvBench::FrameDynamic);

    int number = 0;
    for (auto _ : state) {
        // Assembling the sweep is the processor's work, which has a benchmark of its own.
        state.PauseTiming();
        rig.sweep(OvBench::frameLevels(int(state.range(0)), number++));
        scene.updateHeaderItems();
        state.ResumeTiming();

        scene.advance();
        QPainter painter(&image);
        scene.render(&painter);
    }
}

/// A live sweep arriving point by point: the processor assembles it, and the plot builds its lines.
void takeIn(benchmark::State &state)
{
    OvSettings::setValue(QStringLiteral("OvGraphicsSpectrumWidget/headPen"), QPen(Qt::green));
    const QImage image = OvBench::frameImage();
    const int points = int(state.range(0));

    OvTest::Rig rig;
    OvGraphicsSpectrumScene scene;
    scene.setSceneRect(image.rect());
    scene.setProcessor(&rig.processor);
    scene.setReference(OvBench::FrameReference);
    scene.setDynamic(OvBench::FrameDynamic);

    const QList<OvMeasurementValue> passes[] = {rig.points(OvBench::frameLevels(points, 0)),
                                                rig.points(OvBench::frameLevels(points, 1))};
    int number = 0;
    for (auto _ : state) {
        rig.feed(passes[number++ % 2]);
        scene.advance();
    }
    state.SetItemsProcessed(state.iterations() * points);
}

/// The labels of range(0) limit traces, placed one after the other as the plot places them: the limits
/// start at four levels at the left edge of the graph, so their labels crowd there and soon fill the graph.
void labels(benchmark::State &state)
{
    const QRectF graph(60, 20, 1200, 660);
    const QSizeF size(180, 15);
    const double levels[] = {100, 250, 400, 550};
    const int count = int(state.range(0));
    for (auto _ : state) {
        QVector<QRectF> taken;
        for (int i = 0; i < count; ++i) {
            const QRectF wanted(QPointF(graph.left(), graph.top() + levels[i % 4] - size.height()), size);
            taken.append(ovLabelPlace(wanted, taken, graph));
        }
        benchmark::DoNotOptimize(taken.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

#ifdef OV_BENCH_WITH_QCUSTOMPLOT
/// A general plotting library taking the same sweep as two arrays and drawing it into its buffer.
void otherPlot(benchmark::State &state)
{
    const QImage image = OvBench::frameImage();
    const QVector<double> levels = OvBench::frameLevels(int(state.range(0)), 0);
    OvTest::Rig rig;
    const QList<OvMeasurementValue> points = rig.points(levels);

    QCustomPlot plot;
    plot.resize(image.size());
    plot.setBackground(Qt::black);
    plot.addGraph()->setPen(QPen(Qt::green));
    plot.xAxis->setRange(points.constFirst().frequency.floatValue(), points.constLast().frequency.floatValue());
    plot.yAxis->setRange(OvBench::FrameReference, OvBench::FrameReference + OvBench::FrameDynamic);
    for (auto _ : state) {
        QVector<double> keys(points.size());
        QVector<double> values(points.size());
        for (int i = 0; i < points.size(); ++i) {
            keys[i] = points.at(i).frequency.floatValue();
            values[i] = points.at(i).value;
        }
        plot.graph(0)->setData(keys, values, true);
        plot.replot(QCustomPlot::rpQueuedRefresh);
    }
    state.SetItemsProcessed(state.iterations() * points.size());
}
#endif

} // namespace

BENCHMARK(frame)->Arg(1'001)->Arg(10'001)->Arg(100'001)->Iterations(200);
BENCHMARK(takeIn)->Arg(1'001)->Arg(100'001)->Unit(benchmark::kMillisecond);
#ifdef OV_BENCH_WITH_QCUSTOMPLOT
BENCHMARK(otherPlot)->Arg(100'001)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(labels)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(OvBench::frameFloor)->Name("floor")->Arg(1'001)->Arg(10'001)->Arg(100'001);

OV_BENCHMARK_MAIN(OvBench::costAtMost("spectrum frame / floor, 1,001 points", "frame/1001", "floor/1001", Bound),
                  OvBench::costAtMost("spectrum frame / floor, 10,001 points", "frame/10001", "floor/10001", Bound),
                  OvBench::costAtMost("spectrum frame / floor, 100,001 points", "frame/100001", "floor/100001", Bound),
                  OvBench::costAtMost("taking in a live sweep per point, 100,001 / 1,001 points", "takeIn/100001",
                                      "takeIn/1001", 1.2),
                  OvBench::costAtMost("placing a trace's label per label, 1,000 / 100 labels", "labels/1000",
                                      "labels/100", LabelBound),
                  OvBench::costAtMost("taking in a live sweep / a plotting library drawing it, 100,001 points",
                                      "takeIn/100001", "otherPlot/100001", 0))
