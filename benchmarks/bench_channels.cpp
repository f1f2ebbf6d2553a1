// The cost per channel must not grow with the size of a channel tree.

#include "benchmarks/support/ratios.h"
#include "data/channels/ovchannelinfo.h"
#include "data/models/ovchannelinfomodel.h"

#include <QBuffer>
#include <QPersistentModelIndex>

#include <vector>

namespace {

// Stores a single definition that stands for `count` channels. The channels themselves appear only
// once processChannelDefinitions() runs, so a range that has only been through here is still
// unexpanded.
void defineChannels(OvChannelInfo &range, int count)
{
    range.setChannelDefinitions({{{"start", "100 MHz"}, {"width", "200 kHz"}, {"count", count}, {"step", 1}}});
}

void expand(benchmark::State &state)
{
    for (auto _ : state) {
        // A new range for each pass, because expanding changes it and a second pass would
        // otherwise start from an expanded tree.
        OvChannelInfo range;
        defineChannels(range, int(state.range(0)));
        range.processChannelDefinitions(false, true);
        benchmark::DoNotOptimize(range.childCount());
    }
    // Counting channels rather than passes makes the runs of 1,000 and 10,000 comparable per
    // channel.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void importList(benchmark::State &state)
{
    const int count = int(state.range(0));
    constexpr int shuffle = 7919; // a prime, so that every slot occurs once
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        // With a count of 1,000 the first rows begin at 100, 1019 and 938 MHz: the list arrives
        // unsorted, yet no frequency repeats, since 7919 shares no factor with the count. The
        // largest product, 9,999 * 7919, still fits an int.
        const int begin = 100 + i * shuffle % count;
        list +=
            QStringLiteral("no;%1 - %2 MHz;;;Provider;2000-01-01;2999-01-01;;;\n").arg(begin).arg(begin + 1).toUtf8();
    }

    for (auto _ : state) {
        // The buffer reads `list` in place, and a new one starts at its beginning; a reused buffer
        // would already be at its end.
        QBuffer buffer(&list);
        buffer.open(QIODevice::ReadOnly);
        OvChannelInfo root;
        if (!OvChannelInfo::fromEfisCSV(&buffer, &root))
            state.SkipWithError("nothing was imported");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

/// What a plot does when it is handed a tree: compare it with the expanded copy that it draws.
void compare(benchmark::State &state)
{
    OvChannelInfo range;
    defineChannels(range, int(state.range(0)));
    // The copy is taken before expansion, so `range` keeps the bare definition while `expanded`
    // also has the channels. Comparing changes neither, so both are built once, outside the
    // timing.
    OvChannelInfo expanded(range);
    expanded.processChannelDefinitions(true, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(range == expanded);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// What a view does on a click into its header: sort a tree of groups of channels while it holds an index of each.
void sortModel(benchmark::State &state)
{
    constexpr int groups = 4;
    const int count = int(state.range(0));
    // The count must be a multiple of the groups, as 20,000 / 4 = 5,000 is, or the items reported
    // below would exceed the channels added.
    const int channelsPerGroup = count / groups;
    OvChannelInfoModel model;
    for (int group = 0; group < groups; ++group) {
        const QModelIndex groupIndex = model.addItem({}, QString::number(group));
        for (int channel = 0; channel < channelsPerGroup; ++channel)
            model.addItem(groupIndex, QString::number(channel * 7919 % channelsPerGroup));
    }
    // Persistent indexes stay registered with the model while they live, so each sort also has to
    // bring all of them up to date.
    std::vector<QPersistentModelIndex> held;
    held.reserve(size_t(count));
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex groupIndex = model.index(group, 0);
        for (int channel = 0; channel < model.rowCount(groupIndex); ++channel)
            held.emplace_back(model.index(channel, 0, groupIndex));
    }

    auto order = Qt::AscendingOrder;
    for (auto _ : state) {
        model.sort(OvChannelInfo::NameColumn, order);
        // Flipping the order keeps each later sort from finding the channels already arranged as
        // it wants them.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(expand)->Arg(1000)->Arg(10000);
BENCHMARK(importList)->Arg(1000)->Arg(10000);
BENCHMARK(compare)->Arg(1000)->Arg(10000);
BENCHMARK(sortModel)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Each name is a function with its registered argument, so changing an Arg() above means changing
// it here too. The bound of 0.0 only prints the comparison's figure.
OV_BENCHMARK_MAIN(OvBench::costAtMost("expanding 10,000 channels against 1,000", "expand/10000", "expand/1000", 2.0),
                  OvBench::costAtMost("importing 10,000 channels against 1,000", "importList/10000", "importList/1000",
                                      2.0),
                  OvBench::costAtMost("comparing 10,000 channels against 1,000", "compare/10000", "compare/1000", 0.0),
                  OvBench::costAtMost("sorting a model of 200,000 channels against 20,000", "sortModel/200000",
                                      "sortModel/20000", 4.0))
