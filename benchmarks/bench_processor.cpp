// Points through a sweep processor with three calibration curves, averaging and a reference trigger, and a recording
// replayed through the held traces, beside the least that its public types take for the same points.

#include "benchmarks/support/ratios.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "tests/support/ovtestrecording.h"
#include "tests/support/ovtestrig.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <vector>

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

constexpr int ReplayPoints = 200;
constexpr int ReplaySweeps = 3600;
constexpr int DistinctSweeps = 8;
constexpr int AverageLength = 20;

/// An hour of sweeps, one a second, made by repeating a few noisy ones.
QList<OvSweep> replayedHour()
{
    QList<OvSweep> sweeps;
    for (int i = 0; i < ReplaySweeps; ++i) {
        sweeps.append(OvTest::recordedSweep(i, ReplayPoints));
        const QVector<double> levels = noise(ReplayPoints, quint32(i % DistinctSweeps));
        for (int k = 0; k < ReplayPoints; ++k)
            sweeps.last()[k].value = levels.at(k);
    }
    return sweeps;
}

void replay(benchmark::State &state)
{
    const QList<OvSweep> sweeps = replayedHour();
    for (auto _ : state) {
        OvReplayDevice device(QStringLiteral("OvZUK4VorantixDevice"),
                              {{"StartFrequency", 100}, {"StopFrequency", 100 + ReplayPoints - 1}}, 0, {},
                              OvFrequency());
        OvReplayProcessor processor(&device, {}, sweeps);
        processor.setMaxSweepBufferSize(int(state.range(0)));
        processor.setEnableTraceAverage(true);
        processor.setTraceAverageBufferSize(AverageLength);
        benchmark::DoNotOptimize(processor.processSweeps());
    }
    state.SetItemsProcessed(state.iterations() * ReplaySweeps * ReplayPoints);
}

/// The least that keeping the traces takes: flat arrays for the head, the held extremes, a running average and the
/// maximum of the recent sweeps.
void flatTraces(benchmark::State &state)
{
    const QList<OvSweep> sweeps = replayedHour();
    std::vector<std::vector<float>> levels;
    for (const OvSweep &sweep : sweeps) {
        levels.emplace_back();
        for (const OvMeasurementValue &point : sweep)
            levels.back().push_back(float(point.value));
    }

    for (auto _ : state) {
        std::vector<float> head(ReplayPoints), maximum(ReplayPoints, -1e9f), minimum(ReplayPoints, 1e9f);
        std::vector<float> sum(ReplayPoints), average(ReplayPoints), recentMaximum(ReplayPoints);
        std::vector<std::vector<float>> recent(AverageLength, std::vector<float>(ReplayPoints, -1e9f));
        for (size_t n = 0; n < levels.size(); ++n) {
            const std::vector<float> &sweep = levels[n];
            std::vector<float> &oldest = recent[n % AverageLength];
            for (int i = 0; i < ReplayPoints; ++i) {
                head[i] = sweep[i];
                maximum[i] = std::max(maximum[i], sweep[i]);
                minimum[i] = std::min(minimum[i], sweep[i]);
                sum[i] += sweep[i] - (n >= AverageLength ? oldest[i] : 0.0f);
                average[i] = sum[i] / float(std::min<size_t>(n + 1, AverageLength));
            }
            oldest = sweep;
            std::fill(recentMaximum.begin(), recentMaximum.end(), -1e9f);
            for (const std::vector<float> &older : recent) {
                for (int i = 0; i < ReplayPoints; ++i)
                    recentMaximum[i] = std::max(recentMaximum[i], older[i]);
            }
            benchmark::DoNotOptimize(head.data());
            benchmark::DoNotOptimize(average.data());
            benchmark::DoNotOptimize(recentMaximum.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ReplaySweeps * ReplayPoints);
}

/// What the public types alone take for the same replay, with none of the processing: every point is read from its
/// recorded sweep, passed to the two per-point signals with nobody connected, and written into the nodes of the head,
/// the raw sweep, the held maximum, minimum and dynamic maximum and the average. Every finished head is kept as the
/// history keeps it, within the same limit, so that the next head takes new nodes while the history fills and the
/// nodes of the sweep that left it once it turns over. A lower bound for the replay, not a way to process points.
void publicTypes(benchmark::State &state)
{
    const QList<OvSweep> sweeps = replayedHour();
    const qint64 kept = state.range(0) * 1024 * 1024 / (BytesPerPoint * ReplayPoints);
    OvSweepProcessor signalling;
    for (auto _ : state) {
        QList<OvSweep> history;
        std::array<OvSweep, 6> traces;
        traces.fill(sweeps.constFirst());
        for (OvSweep &trace : traces)
            trace.detach();
        auto &[head, raw, maximum, minimum, dynamicMaximum, average] = traces;
        for (const OvSweep &recorded : sweeps) {
            for (int i = 0; i < ReplayPoints; ++i) {
                OvMeasurementValue point = recorded.at(i);
                Q_EMIT signalling.rawMeasurementData(point);
                raw[i] = point;
                head[i] = point;
                if (point.value > maximum.at(i).value)
                    maximum[i].value = point.value;
                if (point.value < minimum.at(i).value)
                    minimum[i].value = point.value;
                dynamicMaximum[i] = point;
                average[i].value = point.value;
                Q_EMIT signalling.measurementData(point);
            }
            history.append(head);
            if (history.size() > kept) {
                QList<OvMeasurementValue> spare = history.takeFirst();
                if (spare.isDetached()) {
                    std::copy(head.cbegin(), head.cend(), spare.begin());
                    head.swap(spare);
                }
            }
        }
        benchmark::DoNotOptimize(history.constLast().constFirst().value);
    }
    state.SetItemsProcessed(state.iterations() * ReplaySweeps * ReplayPoints);
}

} // namespace

// Fixed counts, so that the history is filled once and then turned over several times.
BENCHMARK(process)->Arg(1001)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(process)->Arg(100001)->Iterations(20)->Unit(benchmark::kMillisecond);
// With the history filling up, and with it turning over as it does in a long recording.
BENCHMARK(replay)->Arg(32)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(flatTraces)->Unit(benchmark::kMillisecond);
BENCHMARK(publicTypes)->Arg(32)->Arg(1)->Unit(benchmark::kMillisecond);

OV_BENCHMARK_MAIN(
    OvBench::rateAtLeast("points a second against the link's", "process/1001", OvBench::LinkPointsPerSecond, 100),
    OvBench::costAtMost("cost per point, 100,001 against 1,001 a sweep", "process/100001", "process/1001", 2),
    OvBench::costAtMost("replayed point / flat-array trace update, history filling", "replay/32", "flatTraces", 5),
    OvBench::costAtMost("replayed point / flat-array trace update, history turning over", "replay/1", "flatTraces", 5),
    OvBench::costAtMost("public types alone / flat-array trace update, history filling", "publicTypes/32", "flatTraces",
                        0),
    OvBench::costAtMost("public types alone / flat-array trace update, history turning over", "publicTypes/1",
                        "flatTraces", 0))
