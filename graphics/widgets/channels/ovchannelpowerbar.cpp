/*
 * Reduces the points of one trace that lie within a channel to the single value that its bar
 * shows. updateValue() cuts the channel's points out of the ascending list by binary search and
 * hands that span to a helper chosen by the mode. The helpers read the first or last point and
 * divide by the count or the weights without checks, so they depend on updateValue() turning an
 * empty span away first.
 */
#include "graphics/widgets/channels/ovchannelpowerbar.h"

#include "core/sweep/processor/ovsweepprocessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Iterator = QList<OvMeasurementValue>::const_iterator;

/// The points within a channel; never none.
struct Points
{
    Iterator begin() const { return first; }
    Iterator end() const { return pastLast; }

    Iterator first;
    Iterator pastLast;
};

// Compares after the conversion, because a conversion that depends on the frequency can change
// which point is highest. Of equal points the first wins.
OvMeasurementValue extremeOf(const Points &points, int unitId, bool lowest)
{
    OvMeasurementValue extreme = points.first->convertTo(unitId);
    for (const OvMeasurementValue &point : points) {
        const OvMeasurementValue converted = point.convertTo(unitId);
        if (lowest ? converted.value < extreme.value : converted.value > extreme.value)
            extreme = converted;
    }
    return extreme;
}

// Averages the numbers as they stand in the unit: with equal weights, -40 and -60 dBm give -50
// dBm.
template<typename Weight>
OvMeasurementValue meanLevelOf(const Points &points, int unitId, Weight weightAt)
{
    double levels = 0.0;
    double weights = 0.0;
    for (const OvMeasurementValue &point : points) {
        const double weight = weightAt(point.frequency);
        levels += weight * point.convertTo(unitId).value;
        weights += weight;
    }
    return points.first->convertTo(unitId).withValue(levels / weights);
}

/// 1 at the centre of the channel, falling evenly to 0.01 at its edges.
double centreWeight(const OvChannelInfoDisplay &channel, const OvFrequency &frequency)
{
    // Between 100 and 110 MHz the weight is 1 at 105, 0.505 at 107.5 and 0.01 at 110. As it stays
    // above 0, the sum of the weights can be divided by.
    constexpr double LossAtEdge = 0.99;
    const double halfWidth = (channel.endFrequency - channel.beginFrequency).floatValue() / 2.0;
    const double distance = std::abs((frequency - channel.beginFrequency).floatValue() - halfWidth);
    return halfWidth > 0.0 ? 1.0 - LossAtEdge * distance / halfWidth : 1.0;
}

/// Nothing for points that have no power, such as flux densities.
std::optional<OvMeasurementValue> meanPowerOf(const Points &points, int unitId)
{
    double milliwatts = 0.0;
    for (const OvMeasurementValue &point : points)
        milliwatts += std::pow(10.0, point.convertTo(EMU_DBM).value / 10.0);
    // Written as a negation so that a sum that is not a number ends here too.
    if (!(milliwatts > 0.0))
        return std::nullopt;

    // Field strengths depend on frequency and antenna gain, which the last point lends to the mean.
    const OvMeasurementValue &last = *std::prev(points.end());
    // For -40 and -60 dBm the mean is 0.0000505 mW, about -43 dBm, so strong points dominate.
    const double dbm = 10.0 * std::log10(milliwatts / (points.end() - points.begin()));
    return OvMeasurementValue(dbm, EMU_DBM, last.frequency, last.timestamp, last.extra).convertTo(unitId);
}

} // namespace

void OvChannelPowerBar::updateValue(const QList<OvMeasurementValue> &points, int unitId)
{
    // Both edges belong to the channel, so a point on the border of two adjoining channels counts
    // in both.
    const auto first = std::partition_point(points.cbegin(), points.cend(),
                                            [this](const auto &point) { return point.frequency < beginFrequency; });
    const auto pastLast = std::partition_point(first, points.cend(),
                                               [this](const auto &point) { return point.frequency <= endFrequency; });
    if (first == pastLast)
        return;

    const Points inChannel{first, pastLast};
    switch (mode) {
    case OvGraphicsChannelPowerWidget::AbsolutePeak:
        value = extremeOf(inChannel, unitId, traceId == OvSweepProcessor::MinimumTrace);
        break;
    case OvGraphicsChannelPowerWidget::Average:
        value = meanLevelOf(inChannel, unitId, [](const OvFrequency &) { return 1.0; });
        break;
    case OvGraphicsChannelPowerWidget::WeightedAverage:
        value = meanLevelOf(inChannel, unitId, [this](const OvFrequency &at) { return centreWeight(*this, at); });
        break;
    case OvGraphicsChannelPowerWidget::ChannelPower:
        value = meanPowerOf(inChannel, unitId).value_or(value);
        break;
    }
}
