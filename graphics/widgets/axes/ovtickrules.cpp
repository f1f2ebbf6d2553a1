/*
 * Chooses the ticks of an axis and the decimals that their texts need. ovTicksFor() tests the bits
 * of the scaling mode and hands over to one of four builders, which read range and tick count from
 * the axis and mostly leave the positions to its valuePosition(). The axis then passes the
 * finished ticks to ovDecimalsForRoundTicks(). Nothing is kept between calls, and the builders
 * need a tick count of at least 2.
 */
#include "graphics/widgets/axes/ovtickrules_p.h"

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The bit groups that a scaling mode is made of.
constexpr int LogarithmicBits = 0x1110;
// Set in both even modes, 0x4001 and 0x5110, and in none of the others.
constexpr int EqualDivisionsBit = 0x4000;
constexpr int CenteredBit = 0x10000;

using Ticks = QVector<OvTick>;

OvTick tickAt(const OvGenericRasterAxis &axis, double value)
{
    return {axis.valuePosition(value), value};
}

double spanOf(const OvGenericRasterAxis &axis)
{
    return axis.upperBoundary() - axis.lowerBoundary();
}

OvTick centreTick(const OvGenericRasterAxis &axis)
{
    return {axis.positionRange() * 0.5, axis.lowerBoundary() + spanOf(axis) * 0.5};
}

/// The smallest of 1, 2, 2.5 and 5 times a power of ten that lies above the even division.
double roundedStep(const OvGenericRasterAxis &axis)
{
    constexpr double SmallestStep = 0.001;
    const double span = spanOf(axis);
    // For 0 .. 100 and 10 ticks the even division is 11.1; 1, 2, 2.5 and 5 times 10 are tried in
    // turn, and 20 is the first above it.
    const double ideal = span / (axis.tickCount() - 1);
    for (double magnitude = SmallestStep; span > magnitude; magnitude *= 10.0) {
        for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
            if (factor * magnitude > ideal)
                return factor * magnitude;
        }
    }
    // Reached when the span is 0.001 or less, or when no candidate exceeds the division, as with 0
    // .. 100 and only 2 ticks.
    return ideal;
}

Ticks evenTicks(const OvGenericRasterAxis &axis)
{
    const int divisions = axis.tickCount() - 1;
    Ticks ticks;
    // Each value is computed from its index, so rounding errors do not add up along the axis.
    for (int i = 0; i <= divisions; ++i)
        ticks.append(
            {double(i) / divisions * axis.positionRange(), axis.lowerBoundary() + i * spanOf(axis) / divisions});
    return ticks;
}

Ticks centeredTicks(const OvGenericRasterAxis &axis)
{
    const double step = roundedStep(axis);
    Ticks ticks = {centreTick(axis)};
    // The centre itself need not be round. On 0 .. 100 with step 20 it is 50 and the origin 40;
    // the loop then adds 40 and 60, 20 and 80, 0 and 100.
    const double origin = std::trunc(ticks.first().value / step) * step;
    for (int i = 1; i <= axis.tickCount() / 2; ++i) {
        const double below = origin - (i - 1) * step;
        const double above = origin + i * step;
        if (below >= axis.lowerBoundary())
            ticks.prepend(tickAt(axis, below));
        if (above <= axis.upperBoundary())
            ticks.append(tickAt(axis, above));
    }
    return ticks;
}

Ticks roundedTicks(const OvGenericRasterAxis &axis)
{
    const double step = roundedStep(axis);
    const double origin = std::trunc(axis.lowerBoundary() / step) * step;
    Ticks ticks = {{0.0, axis.lowerBoundary()}};
    // Stops short of the upper boundary, which gets its own tick after the loop. The tick count
    // limits the number of steps as well.
    for (int i = 0; i <= axis.tickCount() && origin + i * step < axis.upperBoundary(); ++i)
        ticks.append(tickAt(axis, origin + i * step));
    ticks.append({axis.positionRange(), axis.upperBoundary()});
    return ticks;
}

/// The places within a decade that get a tick, in ascending order, some of them twice.
std::vector<double> mantissasFor(double ticksPerDecade)
{
    struct Group
    {
        double fromTicksPerDecade;
        std::vector<double> mantissas;
    };
    static const Group groups[] = {
        {2, {5}},
        {3, {2, 5}},
        {5, {2, 3, 5, 7}},
        {10, {2, 3, 4, 5, 6, 7, 8, 9}},
        {20, {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}},
        {30, {1.2, 2.2, 3.2, 4.2, 5.2, 6.2, 7.2, 8.2, 9.2}},
        {50, {1.1, 2.1, 3.1, 4.1, 5.1, 6.1, 7.1, 8.1, 9.1}},
    };
    constexpr double EveryTenthFrom = 200;

    std::vector<double> mantissas = {1.0};
    for (const Group &group : groups) {
        // The groups add up: 4.5 ticks per decade reach the first two, which gives 1, 2, 5 and 5.
        if (ticksPerDecade >= group.fromTicksPerDecade)
            mantissas.insert(mantissas.end(), group.mantissas.begin(), group.mantissas.end());
    }
    if (ticksPerDecade >= EveryTenthFrom) {
        // Counts in whole tenths, from 1.1 to 9.9, so no rounding error builds up.
        for (int tenths = 11; tenths < 100; ++tenths)
            mantissas.push_back(tenths / 10.0);
    }
    // The caller relies on the order: it stops at the first value beyond the range and looks for
    // duplicates only in the last tick.
    std::sort(mantissas.begin(), mantissas.end());
    return mantissas;
}

void appendMantissaTicks(const OvGenericRasterAxis &axis, double firstDecade, double decades, Ticks &ticks)
{
    const int divisions = axis.tickCount() - 1;
    const std::vector<double> mantissas = mantissasFor(divisions / decades);
    // Starts at the power of ten at or below the lower boundary: 20 has the logarithm 1.3 and
    // starts at 10. Truncation rounds down here because the boundary is at least 1.
    for (double decade = std::pow(10.0, std::trunc(firstDecade)); decade <= axis.upperBoundary(); decade *= 10.0) {
        for (const double mantissa : mantissas) {
            const double value = decade * mantissa;
            // The list already holds the lower boundary, and the upper one follows, so the total
            // stays within the tick count. On 10 .. 1000 with 10 ticks this adds 20, 50, 100, 200
            // and 500.
            if (ticks.size() >= divisions || value >= axis.upperBoundary())
                return;
            if (value > axis.lowerBoundary() && !qFuzzyCompare(value, ticks.last().value))
                ticks.append(tickAt(axis, value));
        }
    }
}

Ticks logarithmicTicks(const OvGenericRasterAxis &axis)
{
    // Needs a lower boundary of at least 1, which ovTicksFor() checks before it calls this.
    const double firstDecade = std::log10(axis.lowerBoundary());
    const double decades = std::log10(axis.upperBoundary()) - firstDecade;
    const int divisions = axis.tickCount() - 1;

    Ticks ticks = {{0.0, axis.lowerBoundary()}};
    if (axis.scalingMode() & EqualDivisionsBit) {
        for (int i = 1; i < divisions; ++i)
            ticks.append(tickAt(axis, std::pow(10.0, firstDecade + i * decades / divisions)));
    } else if (decades > 0.0) {
        // Skipped for an empty range, where the ticks per decade would be a division by zero.
        appendMantissaTicks(axis, firstDecade, decades, ticks);
    }
    ticks.append({axis.positionRange(), axis.upperBoundary()});
    return ticks;
}

} // namespace

QVector<OvTick> ovTicksFor(const OvGenericRasterAxis &axis)
{
    const int mode = axis.scalingMode();
    // A range that starts below 1 goes on to the linear builders even in a logarithmic mode, so no
    // logarithm of zero or of a negative number is taken.
    if ((mode & LogarithmicBits) && axis.lowerBoundary() >= 1.0)
        return logarithmicTicks(axis);
    if (spanOf(axis) == 0.0)
        return {centreTick(axis)};
    if (mode & EqualDivisionsBit)
        return evenTicks(axis);
    return mode & CenteredBit ? centeredTicks(axis) : roundedTicks(axis);
}

int ovDecimalsForRoundTicks(const OvGenericRasterAxis &axis, const QVector<OvTick> &ticks)
{
    const int mode = axis.scalingMode();
    // Equal divisions give values such as 33.33 that no number of decimals shows in full, so they
    // ask for none.
    if (mode & EqualDivisionsBit)
        return 0;

    int decimals = 0;
    for (const OvTick &tick : ticks) {
        // Boundaries and centre are left out because they need not be round: a lower boundary of
        // 0.1234 would force four decimals on each tick.
        const bool isInner = tick.value > axis.lowerBoundary() && tick.value < axis.upperBoundary();
        const bool isCentre = (mode & CenteredBit) && tick.value == centreTick(axis).value;
        if (isInner && !isCentre)
            decimals = std::max(decimals, ovDecimalsOf(tick.value));
    }
    return decimals;
}

int ovDecimalsOf(double value)
{
    constexpr int MostDecimals = 4;
    constexpr double RoundingError = 1e-12;
    int decimals = 0;
    for (; decimals < MostDecimals; ++decimals, value *= 10.0) {
        // The tolerance grows with the value. Without it 3 * 0.1, stored as slightly more than
        // 0.3, would count as four decimals instead of one. For 2.5 the first test fails and 25
        // passes, which gives 1.
        if (std::abs(value - std::round(value)) <= RoundingError * std::max(std::abs(value), 1.0))
            break;
    }
    return decimals;
}
