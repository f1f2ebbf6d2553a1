// What one frame of the spectrum plot costs: taking a new sweep, advance() and rendering.

#include "benchmarks/support/frames.h"
#include "benchmarks/support/ratios.h"
#include "core/values/ovsettings.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "tests/support/ovtestrig.h"

#include <QPainter>
#include <QPen>

namespace {

constexpr double Bound = 6.0;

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

} // namespace

BENCHMARK(frame)->Arg(1'001)->Arg(10'001)->Arg(100'001)->Iterations(200);
BENCHMARK(OvBench::frameFloor)->Name("floor")->Arg(1'001)->Arg(10'001)->Arg(100'001);

OV_BENCHMARK_MAIN(OvBench::costAtMost("spectrum frame / floor, 1,001 points", "frame/1001", "floor/1001", Bound),
                  OvBench::costAtMost("spectrum frame / floor, 10,001 points", "frame/10001", "floor/10001", Bound),
                  OvBench::costAtMost("spectrum frame / floor, 100,001 points", "frame/100001", "floor/100001", Bound))
