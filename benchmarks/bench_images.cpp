// What one frame of the waterfall and of the histogram costs in a view: taking a new sweep,
// advance() and rendering.

#include "benchmarks/support/frames.h"
#include "benchmarks/support/ratios.h"
#include "graphics/scenes/plots/ovgraphicshistogramscene.h"
#include "graphics/scenes/plots/ovgraphicswaterfallscene.h"
#include "graphics/widgets/images/ovgraphicshistogramwidget.h"
#include "graphics/widgets/images/ovgraphicswaterfallwidget.h"
#include "tests/support/ovtestrig.h"

#include <QGraphicsView>
#include <QPainter>

namespace {

constexpr int Points = 1'001;
constexpr int WaterfallRows = 300;
const int FrameRows = OvBench::frameImage().height();
constexpr double WaterfallBound = 10.0;

/// Times the frames of \a plot in \a scene, once a history has filled it.
template<typename Plot>
void measureFrames(benchmark::State &state, OvTest::Rig &rig, OvGraphicsScene &scene, Plot *plot)
{
    QImage image = OvBench::frameImage();
    const QGraphicsView view(&scene);
    scene.setBackgroundColor(Qt::black);
    scene.setSceneRect(image.rect());
    scene.setProcessor(&rig.processor);
    scene.setReference(OvBench::FrameReference);
    scene.setDynamic(OvBench::FrameDynamic);

    // Ten sweeps a second, so that the waterfall's time labels change as they do in use.
    QDateTime time = QDateTime::currentDateTime();
    int number = 0;
    const auto nextSweep = [&] {
        OvSweep sweep = rig.points(OvBench::frameLevels(Points, number++));
        sweep.setStartTime(time = time.addMSecs(100));
        return sweep;
    };
    while (number < WaterfallRows) {
        OvSweep sweep = nextSweep();
        plot->sweepFinished(sweep);
    }

    for (auto _ : state) {
        state.PauseTiming();
        OvSweep sweep = nextSweep();
        state.ResumeTiming();

        plot->sweepFinished(sweep);
        scene.advance();
        QPainter painter(&image);
        scene.render(&painter);
    }
}

void waterfall(benchmark::State &state)
{
    OvTest::Rig rig;
    OvGraphicsWaterfallScene scene;
    scene.waterfall()->setMaxDisplayLines(WaterfallRows);
    measureFrames(state, rig, scene, scene.waterfall());
}

/// range(0) is the blur radius.
void histogram(benchmark::State &state)
{
    OvTest::Rig rig;
    OvGraphicsHistogramScene scene;
    scene.setGaussRadius(int(state.range(0)));
    measureFrames(state, rig, scene, scene.histogramWidget());
}

} // namespace

BENCHMARK(waterfall);
BENCHMARK(histogram)->Arg(1)->Arg(3);
// The waterfall stretches its rows over the image; the histogram's picture has a row for each of its pixels.
BENCHMARK(OvBench::pictureFloor)->Name("floor")->Args({Points, WaterfallRows})->Args({Points, FrameRows});

OV_BENCHMARK_MAIN(OvBench::costAtMost("waterfall frame / floor", "waterfall", "floor/1001/300", WaterfallBound),
                  OvBench::costAtMost("histogram frame / floor", "histogram/1", "floor/1001/720", 0.0),
                  OvBench::costAtMost("blurred histogram frame / floor", "histogram/3", "floor/1001/720", 0.0))
