#include "benchmarks/support/ratios.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

namespace OvBench {
namespace {

/// Prints the usual table and remembers the cost of each benchmark in seconds.
class CostReporter : public benchmark::ConsoleReporter
{
public:
    CostReporter()
        : ConsoleReporter(OO_None)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            failed = failed || run.error_occurred;
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                record(run);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> costs;
    /// The least value of each counter, by benchmark and counter name: "name:counter".
    std::map<std::string, double> counters;
    bool failed = false;

private:
    void record(const Run &run)
    {
        const auto rate = run.counters.find("items_per_second");
        const double cost =
            rate != run.counters.end() ? 1.0 / rate->second : run.real_accumulated_time / double(run.iterations);
        const std::string name =
            run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
        double &best = costs.try_emplace(name, cost).first->second;
        best = std::min(best, cost);
        for (const auto &[counter, value] : run.counters) {
            double &least = counters.try_emplace(name + ':' + counter, value).first->second;
            least = std::min(least, double(value));
        }
    }
};

/// Drops \a option from the arguments; whether it was there.
bool takeOption(int &argc, char **argv, const char *option)
{
    const auto end = std::remove_if(argv + 1, argv + argc, [&](const char *arg) { return !std::strcmp(arg, option); });
    const bool found = end != argv + argc;
    argc = int(end - argv);
    return found;
}

void printCounter(const Target &target, const std::string &label, const std::map<std::string, double> &counters)
{
    const auto value = counters.find(target.benchmark + ':' + target.baseline);
    if (value == counters.end()) {
        std::printf("ratio: %-72s not run\n", label.c_str());
        return;
    }
    std::printf("ratio: %-72s %9.2f  target <= %-5g %s\n", label.c_str(), value->second, target.bound,
                value->second <= target.bound ? "met" : "MISSED");
}

void printRatio(const Target &target, const std::string &label, const std::map<std::string, double> &costs)
{
    const bool isRate = target.kind == Target::RateMultiple;
    if (!costs.count(target.benchmark) || (!isRate && !costs.count(target.baseline))) {
        std::printf("ratio: %-72s not run\n", label.c_str());
        return;
    }

    const double cost = costs.at(target.benchmark);
    const double ratio = isRate ? 1.0 / cost / target.baseRate : cost / costs.at(target.baseline);
    std::printf("ratio: %-72s %9.2f", label.c_str(), ratio);
    if (target.bound > 0.0) {
        const bool met = isRate ? ratio >= target.bound : ratio <= target.bound;
        std::printf("  target %s %-5g %s", isRate ? ">=" : "<=", target.bound, met ? "met" : "MISSED");
    }
    std::printf("\n");
}

} // namespace

int run(int argc, char **argv, const std::vector<Target> &targets)
{
    QLoggingCategory::setFilterRules(QStringLiteral("ov.*.debug=false"));
    const bool withoutTz = takeOption(argc, argv, WithoutTzOption);
    if (withoutTz) {
        qunsetenv("TZ");
        tzset();
    }
    benchmark::Initialize(&argc, argv);
    CostReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Target &target : targets) {
        const std::string label = withoutTz ? target.label + ", no TZ" : target.label;
        if (target.kind == Target::CounterCeiling)
            printCounter(target, label, reporter.counters);
        else
            printRatio(target, label, reporter.costs);
    }
    return reporter.failed ? 1 : 0;
}

} // namespace OvBench
