// The cost per marker of filling a plot's marker list from a report template of many markers must not grow with their
// number as sorting the whole list for each one made it. Rows of the default kind only append; rows of mixed kinds
// also move the pointers behind their place, and a marker on an earlier trace renumbers those of its kind on later
// ones, so those two figures are only printed.

#include "benchmarks/support/ratios.h"
#include "data/markers/ovspectrummarkerlist.h"

#include <iterator>

namespace {

/// The maximum hold, where a template's markers sit unless it names another trace.
constexpr int TemplateTrace = 1;
constexpr int TracesInTurn = 4;
const OvFrequency Target(900.0, OvFrequency::MHz);

/// Adds markers whose kinds come from \a types in turn, on the template's trace or, with \a traces above 1, on the
/// traces from 0 in turn after each round of kinds.
template<size_t kinds>
void fill(benchmark::State &state, const OvSpectrumMarker::Type (&types)[kinds], int traces)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        OvSpectrumMarkerList list;
        for (int i = 0; i < count; ++i) {
            const OvSpectrumMarker::Type type = types[size_t(i) % kinds];
            const int trace = traces > 1 ? i / int(kinds) % traces : TemplateTrace;
            benchmark::DoNotOptimize(
                list.addMarker(type, trace, type == OvSpectrumMarker::Std ? Target : OvFrequency()));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

const OvSpectrumMarker::Type DefaultRows[] = {OvSpectrumMarker::Max};
const OvSpectrumMarker::Type MixedRows[] = {OvSpectrumMarker::Max, OvSpectrumMarker::Min, OvSpectrumMarker::Std};

void addDefaultRows(benchmark::State &state)
{
    fill(state, DefaultRows, 1);
}

void addMixedRows(benchmark::State &state)
{
    fill(state, MixedRows, 1);
}

void addMixedRowsOnTracesInTurn(benchmark::State &state)
{
    fill(state, MixedRows, TracesInTurn);
}

} // namespace

BENCHMARK(addDefaultRows)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(addMixedRows)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(addMixedRowsOnTracesInTurn)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

OV_BENCHMARK_MAIN(OvBench::costAtMost("adding 20,000 markers of a template's default rows against 2,000, per marker",
                                      "addDefaultRows/20000", "addDefaultRows/2000", 2.0),
                  OvBench::costAtMost("adding 20,000 markers of mixed rows against 2,000, per marker",
                                      "addMixedRows/20000", "addMixedRows/2000", 0.0),
                  OvBench::costAtMost("adding 20,000 markers of mixed rows on four traces against 2,000, per marker",
                                      "addMixedRowsOnTracesInTurn/20000", "addMixedRowsOnTracesInTurn/2000", 0.0))
