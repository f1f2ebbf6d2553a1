// Making, naming and destroying plot scenes, as a report template with many plots does: a scene
// among many against one among few.

#include "benchmarks/support/ratios.h"
#include "graphics/scenes/base/ovgraphicsscene.h"

#include <QMenu>

#include <memory>
#include <vector>

namespace {

constexpr int FewScenes = 20;
constexpr int ManyScenes = 200;
// Every scene's lock menu lists all others, yet a scene should cost about as much among many.
constexpr double ManyScenesBound = 2.0;

/// range(0) scenes are made and named, the lock menu of the last is read as a user opens it, and
/// all are destroyed, oldest first.
void scenes(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<OvGraphicsScene>> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(std::make_unique<OvGraphicsScene>());
            made.back()->setName(QString::number(i));
        }
        const QMenu *lockMenu = made.back()->contextMenu()->actions().constLast()->menu();
        benchmark::DoNotOptimize(lockMenu->actions().size());
        made.clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(scenes)->Arg(FewScenes)->Arg(ManyScenes);

OV_BENCHMARK_MAIN(OvBench::costAtMost("scene among 200 / among 20", "scenes/200", "scenes/20", ManyScenesBound))
