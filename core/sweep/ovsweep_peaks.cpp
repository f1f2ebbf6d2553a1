/*
 * Finds local maxima and minima in a list of points and returns the strongest of each, kept a
 * minimum distance apart. The overload that takes frequencies turns them into indexes, and the one
 * that takes indexes settles the distance and copies the results into the caller's arrays. Between
 * them, extractPeaks2() collects candidates in one pass and chooseBest() selects from them,
 * separately for peaks and dips.
 */
#include "core/sweep/ovsweep.h"

#include <algorithm>
#include <vector>

namespace {

using Points = QList<OvMeasurementValue>;

struct Candidate
{
    double rank; // higher is better: the level of a peak, the negated level of a dip
    int index;

    // Equal ranks are settled by index, so that the result does not depend on the layout of the
    // heap. Of two peaks at -40 with indexes 12 and 30, the one at 30 is taken first.
    bool operator<(const Candidate &other) const
    {
        return rank != other.rank ? rank < other.rank : index < other.index;
    }
};

Points chooseBest(std::vector<Candidate> candidates, const Points &values, int count,
                  const OvFrequency &minimumDistance)
{
    const qint64 minimumHertz = minimumDistance.absIntValue();
    Points chosen;

    // A noisy sweep has thousands of candidates and only the best few are wanted.
    std::make_heap(candidates.begin(), candidates.end());
    // The candidates not yet looked at form a heap in [begin, end) with the best in front.
    // pop_heap() moves that one to the last slot, which --end then cuts off. The loop ends early
    // once count points are chosen.
    for (auto end = candidates.end(); end != candidates.begin() && chosen.size() < count; --end) {
        const OvMeasurementValue &point = values.at(candidates.front().index);
        // Subtracting the smaller from the larger keeps the difference from going negative. The
        // comparison is strict: with a minimum of 1000, points 1000 apart are both kept, and
        // points 999 apart are not.
        const auto isTooClose = [&](const OvMeasurementValue &other) {
            return (std::max(point.frequency, other.frequency) - std::min(point.frequency, other.frequency)).intValue()
                   < minimumHertz;
        };
        // Candidates come best first, so of two that are too close the weaker one is dropped, for
        // good.
        if (std::none_of(chosen.cbegin(), chosen.cend(), isTooClose))
            chosen.append(point);
        std::pop_heap(candidates.begin(), end);
    }
    return chosen;
}

} // namespace

QPair<Points, Points> OvSweep::extractPeaks2(const Points &values, int from, int to, int peakCount, int dipCount,
                                             int unitId, const OvFrequency &minimumDistance)
{
    const int firstIndex = std::max(from, 1);
    const int lastIndex = std::min(to, values.size() - 1);
    // At least two points are needed here, since the level at firstIndex + 1 is read before the
    // loop.
    if (lastIndex <= firstIndex)
        return {};

    const auto levelAt = [&](int index) { return values.at(index).convertTo(unitId).value; };
    std::vector<Candidate> peaks;
    std::vector<Candidate> dips;
    double previous = levelAt(firstIndex);
    double level = levelAt(firstIndex + 1);
    // The ends of the range serve only as neighbours: for a range from 10 to 15, the points 11 to
    // 14 are tested. Three levels move along with the index, so that each is converted only once.
    for (int i = firstIndex + 1; i < lastIndex; ++i) {
        const double next = levelAt(i + 1);
        // Both neighbours must be strictly lower, or strictly higher for a dip. A flat top such as
        // 1, 3, 3, 1 therefore gives no peak.
        if (level > previous && level > next)
            peaks.push_back({level, i});
        else if (level < previous && level < next)
            dips.push_back({-level, i});
        previous = level;
        level = next;
    }
    return {chooseBest(std::move(peaks), values, peakCount, minimumDistance),
            chooseBest(std::move(dips), values, dipCount, minimumDistance)};
}

// The arrays must have room for peakCount and dipCount points. Entries beyond those found are left
// untouched, and the return value is the sum of both numbers.
int OvSweep::extractPeaks(const Points &values, int from, int to, OvMeasurementValue *peaks, int peakCount,
                          OvMeasurementValue *dips, int dipCount, int unitId, const OvFrequency &minimumDistance)
{
    if (values.isEmpty())
        return 0;

    const OvFrequency span = values.last().frequency - values.first().frequency;
    // Caps the caller's distance so that the requested number of peaks can fit into the span. For
    // 100 MHz, 4 peaks and 2 dips it is 100 / (2 * 4 + 2) = 10 MHz, and a larger minimumDistance
    // is reduced to that.
    const OvFrequency spacing = span / (2.0 * std::max(peakCount, dipCount) + 2.0);
    const auto [foundPeaks, foundDips] =
        extractPeaks2(values, from, to, peakCount, dipCount, unitId, std::min(spacing, minimumDistance));

    std::copy(foundPeaks.cbegin(), foundPeaks.cend(), peaks);
    std::copy(foundDips.cbegin(), foundDips.cend(), dips);
    return foundPeaks.size() + foundDips.size();
}

int OvSweep::extractPeaks(const Points &values, const OvFrequency &from, const OvFrequency &to,
                          OvMeasurementValue *peaks, int peakCount, OvMeasurementValue *dips, int dipCount, int unitId,
                          const OvFrequency &minimumDistance)
{
    // Expects points in order of rising frequency. If from lies above to, no point before rangeEnd
    // reaches it, both iterators are equal and the result is 0.
    const auto rangeEnd = std::find_if(values.begin(), values.end(),
                                       [&](const OvMeasurementValue &point) { return point.frequency > to; });
    const auto rangeBegin = std::find_if(values.begin(), rangeEnd,
                                         [&](const OvMeasurementValue &point) { return point.frequency >= from; });
    if (rangeBegin == rangeEnd)
        return 0;

    // The overload for indexes includes its upper end, hence the - 1. With points at 10, 20, 30,
    // 40 and 50 MHz, a range from 15 to 40 MHz becomes the indexes 1 to 3.
    return extractPeaks(values, rangeBegin - values.begin(), rangeEnd - values.begin() - 1, peaks, peakCount, dips,
                        dipCount, unitId, minimumDistance);
}
