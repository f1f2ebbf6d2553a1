// Points through a sweep processor with three calibration curves, averaging and a reference trigger.

#include "benchmarks/support/ratios.h"
#include "tests/support/ovtestrig.h"

#include <QRandomGenerator>

#include <malloc.h>

namespace {

constexpr int CurvePoints = 200;
constexpr int BytesPerPoint = 48;

OvCalibrationData slopedCurve(double gain)
{
    OvCalibrationData curve;
    for (int i = 0; i < CurvePoints; ++i)
        curve.addLevel(OvFrequency(50 + i, OvFrequency::MHz), gain + 0.01 * i);
    return curve;
}

QVector<double> noise(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<double> levels(count);
    for (double &level : levels)
        level = -95.0 + random.bounded(10.0);
    return levels;
}

double heapMebibytes()
{
    const auto heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

void process(benchmark::State &state)
{
    const int count = int(state.range(0));
    OvTest::Rig rig;
    rig.processor.setAntenna(slopedCurve(5));
    rig.processor.setCable(slopedCurve(-3));
    rig.processor.setPreamplifier(slopedCurve(15));
    rig.processor.setEnableTraceAverage(true);

    // It never fires, so every point is tested.
    OvTrigger trigger;
    trigger.setReference(rig.points(QVector<double>(count, 0.0)));
    trigger.reset(true);
    rig.processor.insertTrigger(trigger);
    rig.processor.setTriggersEnabled(true);

    const QList<OvMeasurementValue> passes[] = {rig.points(noise(count, 1)), rig.points(noise(count, 2)),
                                                rig.points(noise(count, 3))};
    size_t fed = 0;
    const auto feedPass = [&] { rig.feed(passes[fed++ % std::size(passes)]); };

    const int sweepsThatFit = rig.processor.maxSweepBufferSize() * 1024 * 1024 / (BytesPerPoint * count);
    for (int i = 0; i < sweepsThatFit + 3; ++i)
        feedPass();

    const double heapWhenFull = heapMebibytes();
    for (auto _ : state)
        feedPass();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["heap MiB"] = heapWhenFull;
    state.counters["growth MiB"] = heapMebibytes() - heapWhenFull;
}

} // namespace

// Fixed counts, so that the history is filled once and then turned over several times.
BENCHMARK(process)->Arg(1001)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(process)->Arg(100001)->Iterations(20)->Unit(benchmark::kMillisecond);

OV_BENCHMARK_MAIN(OvBench::rateAtLeast("points a second against the link's", "process/1001",
                                       OvBench::LinkPointsPerSecond, 100),
                  OvBench::costAtMost("cost per point, 100,001 against 1,001 a sweep", "process/100001", "process/1001",
                                      2))
