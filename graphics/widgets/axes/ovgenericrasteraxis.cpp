/*
 * Maps values to positions from 0 to 1 and back, and keeps the ticks in step with the settings. A
 * change of range, tick count or scaling mode is stored first and then calls the virtual
 * updateItems(), which has ovTicksFor() choose the ticks, wraps them in items and swaps the whole
 * list. The logarithmic modes take their logarithms through decades(), so a subclass that
 * overrides logarithmicValue() moves the floor of the scale in both directions of the mapping.
 */
#include "graphics/widgets/axes/ovgenericrasteraxis.h"

#include "graphics/widgets/axes/ovtickrules_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

OvGenericRasterAxis::OvGenericRasterAxis(Qt::Alignment alignment, QObject *parent)
    : QObject(parent)
    , m_alignment(alignment)
{
}

bool OvGenericRasterAxis::isMovingRaster() const
{
    return false;
}

QList<OvRasterItem *> OvGenericRasterAxis::items() const
{
    return m_items;
}

double OvGenericRasterAxis::valuePosition(double value) const
{
    // These two tests also settle an empty range: with equal boundaries a number gets 0 or 1 here
    // and never reaches the division by the span.
    if (value <= m_lowerBoundary)
        return 0.0;
    if (value >= m_upperBoundary)
        return positionRange();

    switch (m_scalingMode) {
    case LinearEvenScaling:
    case LinearRoundedScaling:
    case LinearCenteredScaling:
        return (value - m_lowerBoundary) / (m_upperBoundary - m_lowerBoundary) * positionRange();
    case LogarithmicEvenScaling:
    case LogarithmicRoundedScaling: {
        const double lower = decades(m_lowerBoundary);
        const double extent = decades(m_upperBoundary) - lower;
        // On 10 .. 1000 the value 100 gives (2 - 1) / (3 - 1) = 0.5. The bound matters where a
        // boundary was raised: on 0 .. 10 the 0 counts as 1, so 0.5 would land near -0.3.
        return extent > 0.0 ? qBound(0.0, (decades(value) - lower) / extent, 1.0) * positionRange() : 0.0;
    }
    }
    return 0.5;
}

double OvGenericRasterAxis::valueAtPosition(double position) const
{
    if (position <= 0.0)
        return m_lowerBoundary;
    if (position >= positionRange())
        return m_upperBoundary;

    switch (m_scalingMode) {
    case LinearEvenScaling:
    case LinearRoundedScaling:
    case LinearCenteredScaling:
        return m_lowerBoundary + (m_upperBoundary - m_lowerBoundary) * position / positionRange();
    case LogarithmicEvenScaling:
    case LogarithmicRoundedScaling: {
        const double lower = decades(m_lowerBoundary);
        // The inverse of valuePosition(): on 10 .. 1000 the position 0.5 gives 10 to the power of
        // 1 + 0.5 * 2, which is 100.
        return std::pow(10.0, lower + position / positionRange() * (decades(m_upperBoundary) - lower));
    }
    }
    return 0.0;
}

double OvGenericRasterAxis::decades(double value) const
{
    return std::log10(logarithmicValue(value));
}

int OvGenericRasterAxis::tickDecimals() const
{
    // With a precision of 0 and ticks such as 2.5 and 7.5, one decimal is used, or the texts would
    // show wrong values.
    return std::max(m_displayPrecision, m_leastDecimals);
}

double OvGenericRasterAxis::logarithmicValue(double value) const
{
    return value > 0.0 ? value : 1.0;
}

void OvGenericRasterAxis::setBoundaries(double lower, double upper)
{
    // The finite test on the difference also catches NaN, for which the comparison upper < lower
    // is false. Equal boundaries are accepted.
    if (upper < lower || !std::isfinite(upper - lower) || (lower == m_lowerBoundary && upper == m_upperBoundary))
        return;
    m_lowerBoundary = lower;
    m_upperBoundary = upper;
    updateItems();
}

void OvGenericRasterAxis::setPrecision(int divisions)
{
    // The order counts: the largest int is turned away before divisions + 1 could overflow.
    // Refusing values below 1 keeps the tick count at 2 or more, which the tick rules rely on when
    // they divide by it less one.
    if (divisions < 1 || divisions == std::numeric_limits<int>::max() || divisions + 1 == m_tickCount)
        return;
    m_tickCount = divisions + 1;
    updateItems();
}

void OvGenericRasterAxis::setDisplayPrecision(int decimals)
{
    if (decimals == m_displayPrecision)
        return;
    m_displayPrecision = decimals;
    // The texts are renewed in place, so pointers from items() stay valid here, unlike after
    // updateItems().
    const QList<OvRasterItem *> ticks = items();
    for (OvRasterItem *tick : ticks)
        tick->setDisplayPrecision(tickDecimals());
    Q_EMIT rasterChanged();
}

void OvGenericRasterAxis::setScalingMode(ScalingMode mode)
{
    if (mode == m_scalingMode)
        return;
    m_scalingMode = mode;
    updateItems();
}

void OvGenericRasterAxis::setLabel(const QString &label)
{
    // Stored in any case: an empty title differs from none in that it asks to stay empty.
    if (std::exchange(m_label, label) != label)
        Q_EMIT labelChanged(label);
}

void OvGenericRasterAxis::setDisplayRasterLines(bool enabled)
{
    if (std::exchange(m_displayRasterLines, enabled) != enabled)
        Q_EMIT displayOptionsChanged();
}

void OvGenericRasterAxis::setRasterLinePen(const QPen &pen)
{
    if (std::exchange(m_rasterLinePen, pen) != pen)
        Q_EMIT displayOptionsChanged();
}

void OvGenericRasterAxis::setRasterItemColor(const QColor &color)
{
    if (std::exchange(m_rasterItemColor, color) != color)
        Q_EMIT displayOptionsChanged();
}

void OvGenericRasterAxis::setAutoScalingEnabled(bool enabled)
{
    m_autoScalingEnabled = enabled;
}

void OvGenericRasterAxis::updateItems()
{
    const QVector<OvTick> ticks = ovTicksFor(*this);
    // Must be set before the items are made, because createRasterItem() reads it through
    // tickDecimals().
    m_leastDecimals = ovDecimalsForRoundTicks(*this, ticks);
    QList<OvRasterItem *> items;
    items.reserve(ticks.size());
    for (const OvTick &tick : ticks)
        items.append(createRasterItem(tick.position, tick.value));
    replaceItems(items);
}

OvRasterItem *OvGenericRasterAxis::createRasterItem(double position, double value)
{
    // The axis is the parent, so ticks still present when it is destroyed go with it.
    auto *item = new OvRasterItem(this);
    item->setDisplayPrecision(tickDecimals());
    item->setValue(value);
    item->setPosition(position);
    return item;
}

void OvGenericRasterAxis::replaceItems(const QList<OvRasterItem *> &items)
{
    // The new list is in place before the old ticks are deleted, so code that runs during the
    // deletion does not find dying ticks in m_items.
    qDeleteAll(std::exchange(m_items, items));
    Q_EMIT rasterChanged();
}

void OvGenericRasterAxis::appendItem(OvRasterItem *item)
{
    m_items.append(item);
    Q_EMIT rasterChanged();
}

#include "moc_ovgenericrasteraxis.cpp"
