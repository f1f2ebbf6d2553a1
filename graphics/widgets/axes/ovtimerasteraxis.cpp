/*
 * Builds the ticks of a clock-time axis. Dates and offsets end as boundaries in seconds,
 * updateItems() rounds the ticks between them, and createRasterItem() makes the item that shows
 * one as text. A pair of dates or a format equal to the present one changes nothing.
 */
#include "graphics/widgets/axes/ovtimerasteraxis.h"

#include "graphics/widgets/axes/ovtimerasteritem.h"

#include <algorithm>
#include <cmath>

OvTimeRasterAxis::OvTimeRasterAxis(Qt::Alignment alignment, QObject *parent)
    : OvGenericRasterAxis(alignment, parent)
    , m_dateFormat(OvTimeRasterItem::defaultDateFormat())
{
    constexpr int DefaultSeconds = 360;
    const QDateTime now = QDateTime::currentDateTime();
    setReferenceDates(now, now.addSecs(DefaultSeconds));
}

void OvTimeRasterAxis::setDateFormat(const QString &format)
{
    if (format == m_dateFormat)
        return;
    m_dateFormat = format;
    updateItems();
}

void OvTimeRasterAxis::setReferenceDates(const QDateTime &start, const QDateTime &end)
{
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    setBoundaries(double(start.toSecsSinceEpoch()), double(end.toSecsSinceEpoch()));
}

void OvTimeRasterAxis::setReferenceDateOffset(const QDateTime &start, int seconds)
{
    const qint64 first = start.toSecsSinceEpoch();
    setReferenceDates(QDateTime::fromSecsSinceEpoch(first), QDateTime::fromSecsSinceEpoch(first + seconds));
}

bool OvTimeRasterAxis::isMovingRaster() const
{
    return true;
}

void OvTimeRasterAxis::updateItems()
{
    const double lower = lowerBoundary();
    const double upper = upperBoundary();
    const double interval = std::max(displayPrecision(), 1);

    QList<OvRasterItem *> ticks;
    const auto addTick = [&](double time) {
        const double seconds = std::trunc(qBound(lower, time, upper));
        ticks.append(createRasterItem(valuePosition(seconds), seconds));
    };
    // Rounding down to multiples of the interval keeps the ticks on the same marks while the
    // window moves. With boundaries 1000 and 1360, six divisions and interval 60, the first tick
    // falls to 960 and is clamped to 1000; then follow 1020, 1080 and so on to 1320.
    for (int i = 0; i <= tickCount(); ++i) {
        const double time = std::trunc(lower + (upper - lower) * i / tickCount());
        addTick(std::trunc(time / interval) * interval);
    }
    // Rounding down can miss the upper boundary, so it gets a tick of its own.
    addTick(upper);
    replaceItems(ticks);
}

OvRasterItem *OvTimeRasterAxis::createRasterItem(double position, double value)
{
    auto *item = new OvTimeRasterItem(this);
    item->setPosition(position);
    item->setValue(value);
    // Comes after setValue(), since it writes the label from the value.
    item->setDateFormat(m_dateFormat);
    return item;
}

#include "moc_ovtimerasteraxis.cpp"
