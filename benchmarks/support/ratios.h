#pragma once

#include "tests/support/ovtestenvironment.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using OvBenchApplication = QApplication;
#else
#include <QCoreApplication>
using OvBenchApplication = QCoreApplication;
#endif

namespace OvBench {

/// The points a second that an analyser's 921600-baud link can carry.
constexpr double LinkPointsPerSecond = 5400.0;

/// One figure of a run and the bound it should keep.
///
/// Benchmarks go by the name that Google Benchmark prints ("frame/1001"). The cost of one is its
/// time per item when it calls SetItemsProcessed(), otherwise its time per iteration.
struct Target
{
    enum Kind { CostRatio, RateMultiple, CounterCeiling };

    Kind kind;
    std::string label;
    std::string benchmark;
    std::string baseline; ///< for a CounterCeiling the name of the counter
    double baseRate;
    double bound;
};

/// \a benchmark should cost at most \a bound times what \a baseline costs. A bound of 0 only reports the ratio.
inline Target costAtMost(std::string label, std::string benchmark, std::string baseline, double bound)
{
    return {Target::CostRatio, std::move(label), std::move(benchmark), std::move(baseline), 0.0, bound};
}

/// \a benchmark should handle at least \a bound times \a baseRate items a second.
inline Target rateAtLeast(std::string label, std::string benchmark, double baseRate, double bound)
{
    return {Target::RateMultiple, std::move(label), std::move(benchmark), {}, baseRate, bound};
}

/// The counter \a counter that \a benchmark sets should stay at most \a bound.
inline Target counterAtMost(std::string label, std::string benchmark, std::string counter, double bound)
{
    return {Target::CounterCeiling, std::move(label), std::move(benchmark), std::move(counter), 0.0, bound};
}

/// The option that runs a benchmark program in the system's zone with no TZ set, as a host runs. The C library then
/// looks at the zone's file for every local time that it converts.
inline constexpr char WithoutTzOption[] = "--without-tz";

/// Runs the registered benchmarks, then prints each ratio beside its target. With
/// --benchmark_repetitions the fastest repetition counts; with WithoutTzOption each label says so.
int run(int argc, char **argv, const std::vector<Target> &targets);

} // namespace OvBench

/// The main() of a benchmark program; the arguments are its targets.
#define OV_BENCHMARK_MAIN(...) \
    int main(int argc, char **argv) \
    { \
        const OvTest::Environment environment; \
        OvBenchApplication application(argc, argv); \
        return OvBench::run(argc, argv, {__VA_ARGS__}); \
    }
