#include "graphics/widgets/bars/ovlimitstatistics_p.h"

#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/ovsweep.h"

#include <algorithm>
#include <cmath>

namespace {

using Widget = OvGraphicsLimitWidget;

constexpr double RatioOutsideLimit = -1.0;

OvLimitPeak compare(const OvMeasurementValue &point, const OvLimit &limit)
{
    const int unit = limit.measureUnit();
    const double level = point.convertTo(unit).value;
    return {point, emconv_normalize(level, unit) / emconv_normalize(limit.value(point.frequency), unit)};
}

} // namespace

OvLimitStatistics::Peaks OvLimitStatistics::findPeaks(const OvSweep &sweep, const OvLimit &limit, int count,
                                                      const OvFrequency &minimumDistance)
{
    const OvFrequency begin = limit.begin();
    const OvFrequency end = limit.end();

    // Each point of the ratio curve carries its index as timestamp, which leads back to the measured one.
    QList<OvMeasurementValue> ratios;
    ratios.reserve(sweep.size());
    for (const OvMeasurementValue &point : sweep) {
        const bool covered = begin <= point.frequency && point.frequency <= end;
        const double ratio = covered ? compare(point, limit).ratio : RatioOutsideLimit;
        ratios.append(OvMeasurementValue(ratio, EMU_DBM, point.frequency, uint(ratios.size())));
    }

    QVector<OvMeasurementValue> maxima(std::min(count, sweep.size()));
    maxima.resize(
        OvSweep::extractPeaks(ratios, begin, end, maxima.data(), count, nullptr, 0, EMU_DBM, minimumDistance));

    Peaks peaks;
    for (const OvMeasurementValue &maximum : qAsConst(maxima))
        peaks.append(compare(sweep.at(int(maximum.timestamp)), limit));
    return peaks;
}

void OvLimitStatistics::add(Peaks peaks, const QDateTime &stopTime, int timeFrame)
{
    const auto now = uint(stopTime.toSecsSinceEpoch());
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
