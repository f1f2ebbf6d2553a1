#include "graphics/widgets/bars/ovlimitstatistics_p.h"

#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/ovsweep.h"
#include "graphics/widgets/bars/ovlimitlevelbounds_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Widget = OvGraphicsLimitWidget;

constexpr double RatioOutsideLimit = -1.0;
/// Of a point that certainly stays below the floor: lower than any other, so that it is no maximum.
constexpr double RatioBelowFloor = -2.0;

/// A local maximum of the ratio curve; the higher ratio is better, and of equal ones the later point.
struct PeakCandidate
{
    double ratio;
    int index;

    bool operator<(const PeakCandidate &other) const
    {
        return ratio != other.ratio ? ratio < other.ratio : index < other.index;
    }
};

OvLimitPeak compare(const OvMeasurementValue &point, const OvLimit &limit)
{
    return {point, OvLimitLevelBounds::ratio(point, limit)};
}

/// A power of two at most half of \a ratio, or 0.
double floorBelow(double ratio)
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return 0.0;
    int exponent = 0;
    std::frexp(ratio / 2.0, &exponent);
    return std::ldexp(0.5, exponent);
}

} // namespace

OvLimitStatistics::Peaks OvLimitStatistics::findPeaks(const OvSweep &sweep, const OvLimit &limit, int count,
                                                      const OvFrequency &minimumDistance, PeakShortcut *shortcut)
{
    // The peaks of the ratio curve, chosen as the sweep's own peaks are: local maxima strictly inside
    // the limit's range, the best first, none closer than the distance to a better one. The buffers
    // are kept, since this runs for every sweep.
    thread_local std::vector<double> ratios;
    thread_local std::vector<PeakCandidate> candidates;
    thread_local std::vector<int> chosen;

    // Points below the floor are left out while the peaks above it are all that is chosen.
    const double floor = shortcut ? shortcut->floor : 0.0;
    bool skipped = false;

    const OvFrequency begin = limit.begin();
    const OvFrequency end = limit.end();
    const int size = sweep.size();
    int rangeBegin = size;
    int rangeEnd = size;
    ratios.resize(size_t(size));
    for (int i = 0; i < size; ++i) {
        const OvMeasurementValue &point = sweep.at(i);
        double ratio = RatioOutsideLimit;
        if (begin <= point.frequency && point.frequency <= end) {
            if (floor > 0.0 && shortcut->bounds.staysBelow(i, point, limit, floor)) {
                ratio = RatioBelowFloor;
                skipped = true;
            } else {
                ratio = compare(point, limit).ratio;
                if (floor > 0.0)
                    shortcut->bounds.update(i, point, limit, floor);
            }
        }
        ratios[size_t(i)] = ratio;
        if (point.frequency > end && rangeEnd == size)
            rangeEnd = i;
        if (point.frequency >= begin && rangeBegin == size && rangeEnd == size)
            rangeBegin = i;
    }
    if (rangeBegin >= rangeEnd || count <= 0)
        return {};

    const OvFrequency span = sweep.constLast().frequency - sweep.constFirst().frequency;
    const qint64 minimumHertz = std::min(span / (2.0 * count + 2.0), minimumDistance).absIntValue();

    // Both neighbours of a maximum lie inside the range, and the first point of the sweep is none.
    const int firstIndex = std::max(rangeBegin, 1);
    const int lastIndex = std::min(rangeEnd - 1, size - 1);
    // False if the points left out may have held a peak: a candidate below the floor came up, or too few.
    const auto choose = [&] {
        candidates.clear();
        for (int i = firstIndex + 1; i < lastIndex; ++i) {
            const double ratio = ratios[size_t(i)];
            if (ratio > ratios[size_t(i - 1)] && ratio > ratios[size_t(i + 1)])
                candidates.push_back({ratio, i});
        }

        chosen.clear();
        std::make_heap(candidates.begin(), candidates.end());
        for (auto last = candidates.end(); last != candidates.begin() && int(chosen.size()) < count; --last) {
            if (skipped && candidates.front().ratio < floor)
                return false;
            const OvFrequency &frequency = sweep.at(candidates.front().index).frequency;
            const auto isTooClose = [&](int other) {
                const OvFrequency &otherFrequency = sweep.at(other).frequency;
                return (std::max(frequency, otherFrequency) - std::min(frequency, otherFrequency)).intValue()
                       < minimumHertz;
            };
            if (std::none_of(chosen.cbegin(), chosen.cend(), isTooClose))
                chosen.push_back(candidates.front().index);
            std::pop_heap(candidates.begin(), last);
        }
        return !skipped || int(chosen.size()) == count;
    };
    if (!choose()) {
        for (int i = 0; i < size; ++i) {
            if (ratios[size_t(i)] == RatioBelowFloor)
                ratios[size_t(i)] = compare(sweep.at(i), limit).ratio;
        }
        skipped = false;
        choose();
    }

    Peaks peaks;
    peaks.reserve(int(chosen.size()));
    for (const int index : chosen)
        peaks.append(compare(sweep.at(index), limit));
    if (shortcut)
        shortcut->follow(int(chosen.size()) == count ? peaks.constLast().ratio : 0.0);
    return peaks;
}

void OvLimitStatistics::PeakShortcut::follow(double lowestPeak)
{
    // The floor stays while it lies between an eighth and a half of the lowest peak, so that a peak that
    // wavers does not have the bounds found anew with every sweep.
    if (!(floor > 0.0 && floor <= lowestPeak / 2.0 && floor >= lowestPeak / 8.0))
        floor = floorBelow(lowestPeak);
}

void OvLimitStatistics::add(Peaks peaks, const QDateTime &stopTime, int timeFrame)
{
    const auto now = uint(m_clock.toSecsSinceEpoch(stopTime));
    for (OvLimitPeak &peak : peaks)
        peak.point.timestamp = now;
    updateTimeBuffer(peaks, now, uint(timeFrame));

    m_values[Widget::CurrentBar] = {calculateCurrent(peaks), stopTime};
    hold(Widget::MaximumAbsoluteBar, Widget::CurrentBar);
    m_values[Widget::AverageBar] = {calculateAverage(), stopTime};
    hold(Widget::MaximumAverageBar, Widget::AverageBar);

    const OvLimitPeak &highest = maximumValue();
    if (const double maximum = PercentAtLimit * highest.ratio; maximum != percent(Widget::MaximumBar))
        m_values[Widget::MaximumBar] = {maximum, QDateTime::fromSecsSinceEpoch(highest.point.timestamp)};

    rank(peaks);
}

void OvLimitStatistics::clear()
{
    m_values = {};
    m_timeBuffer.clear();
    m_reportPeaks.clear();
}

void OvLimitStatistics::setReportCount(int count, bool unique)
{
    m_reportCount = std::max(count, 0);
    m_uniqueReport = unique;
    trimReport();
}

double OvLimitStatistics::calculateCurrent(const Peaks &peaks) const
{
    double squares = 0.0;
    for (const OvLimitPeak &peak : peaks)
        squares += peak.ratio * peak.ratio;
    return PercentAtLimit * std::sqrt(squares / peaks.size());
}

double OvLimitStatistics::calculateAverage() const
{
    return calculateCurrent(m_timeBuffer);
}

const OvLimitPeak &OvLimitStatistics::maximumValue() const
{
    return *std::max_element(m_timeBuffer.cbegin(), m_timeBuffer.cend(),
                             [](const OvLimitPeak &a, const OvLimitPeak &b) { return a.ratio < b.ratio; });
}

void OvLimitStatistics::updateTimeBuffer(const Peaks &peaks, unsigned int now, unsigned int timeFrame)
{
    // The unsigned difference also expires peaks from the future, which a rewound replay leaves behind.
    const auto isExpired = [=](const OvLimitPeak &peak) { return now - peak.point.timestamp > timeFrame; };
    m_timeBuffer.erase(std::remove_if(m_timeBuffer.begin(), m_timeBuffer.end(), isExpired), m_timeBuffer.end());
    m_timeBuffer += peaks;
}

void OvLimitStatistics::hold(Bar maximum, Bar source)
{
    if (percent(source) > percent(maximum))
        m_values[maximum] = m_values[source];
}

void OvLimitStatistics::rank(const Peaks &peaks)
{
    for (const OvLimitPeak &peak : peaks) {
        const auto sameFrequency = [&](const auto &entry) { return entry.first.frequency == peak.point.frequency; };
        const auto rival = m_uniqueReport ? std::find_if(m_reportPeaks.begin(), m_reportPeaks.end(), sameFrequency)
                                          : m_reportPeaks.end();
        if (rival == m_reportPeaks.end())
            m_reportPeaks.append({peak.point, float(peak.ratio)});
        else if (rival->first.value < peak.point.value)
            *rival = {peak.point, float(peak.ratio)};
    }
    std::stable_sort(m_reportPeaks.begin(), m_reportPeaks.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    trimReport();
}

void OvLimitStatistics::trimReport()
{
    while (m_reportPeaks.size() > m_reportCount)
        m_reportPeaks.removeLast();
}
