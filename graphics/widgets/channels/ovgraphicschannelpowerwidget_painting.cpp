// What the channel power widget shows: bands, bars, trace lines and tool tips.

#include "graphics/widgets/channels/ovgraphicschannelpowerwidget_p.h"

#include "data/display/ovcolorcontrast.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

using Records = QList<OvChannelInfoDisplay *>;

/// Bands and bars up to this height are not drawn.
constexpr double NegligibleHeight = 2.0;
/// A bar must be wider than these to name its trace and its unit.
constexpr double WidthForName = 150.0;
constexpr double WidthForUnit = 80.0;

// Lets drawChannels() treat bands and bars alike through their common base. The pointers hold
// until the list next changes, so they are made afresh for each paint.
template<typename Record>
Records pointersTo(QVector<Record> &records)
{
    Records pointers;
    pointers.reserve(records.size());
    for (Record &record : records)
        pointers.append(&record);
    return pointers;
}

/// The first enabled record after the one at \a index, or null.
const OvChannelInfoDisplay *nextEnabled(const Records &records, int index)
{
    // Bars of disabled traces stay in the list between the others and have to be skipped to find
    // the real neighbour.
    const auto next = std::find_if(records.cbegin() + index + 1, records.cend(),
                                   [](const OvChannelInfoDisplay *record) { return record->enabled; });
    return next == records.cend() ? nullptr : *next;
}

/// The colours are translucent, so a bar is filled only down to the next bar of its channel.
QRectF fillArea(const OvChannelInfoDisplay &record, const OvChannelInfoDisplay *next)
{
    // Bars with tops at 100 and 160 on a base of 300 are filled from 100 to 160 and from 160 to
    // 300; overlapping fills would mix their colours. This needs the descending order that
    // sortBars() sets up.
    QRectF area = record.rect;
    if (next && next->channelInfo == record.channelInfo)
        area.setBottom(next->rect.top());
    return area;
}

/// Leaves out a text that would run into that of the \a next record.
void drawLabel(QPainter *painter, const OvChannelInfoDisplay &record, const OvChannelInfoDisplay *next)
{
    const int flags = OvChannelLayout::textFlags(record) | Qt::AlignTop;
    const auto extent = [&](const OvChannelInfoDisplay &of) {
        return painter->boundingRect(OvChannelLayout::textRect(of), flags, of.text);
    };
    // Records too low to be drawn have no text to collide with. Of two colliding texts the earlier
    // record loses its own, which among bars is the higher one.
    const bool crowded = next && next->rect.height() > NegligibleHeight && next->beginFrequency == record.beginFrequency
                         && extent(record).intersects(extent(*next));
    if (!crowded)
        painter->drawText(OvChannelLayout::textRect(record), flags, record.text);
}

QString frequencyText(const OvFrequency &frequency)
{
    return frequency.formatString(QStringLiteral("%L1 %2"));
}

} // namespace

// A bar 160 pixels wide reads like "Average: -50.0 dBm", one of 100 like "-50.0 dBm" and one of 60
// like "-50.0". The width must therefore be set before the text is made.
QString OvGraphicsChannelPowerWidgetPrivate::barText(const OvChannelPowerBar &bar) const
{
    const QString level = QString::number(shownLevel(bar), 'f', 1);
    if (bar.rect.width() > WidthForName)
        return QStringLiteral("%1: %2 %3").arg(bar.traceName, level, q->unitLabel());
    return bar.rect.width() > WidthForUnit ? QStringLiteral("%1 %2").arg(level, q->unitLabel()) : level;
}

QString OvGraphicsChannelPowerWidgetPrivate::barToolTip(const OvChannelPowerBar &bar) const
{
    // A peak belongs to one point, so its frequency is named. The other modes sum up the whole
    // channel and show its two edges.
    const QString where =
        bar.mode == OvGraphicsChannelPowerWidget::AbsolutePeak
            ? frequencyText(bar.value.frequency)
            : QStringLiteral("%1 - %2").arg(frequencyText(bar.beginFrequency), frequencyText(bar.endFrequency));
    // One arg() call with all the texts replaces the markers in a single pass, so a percent sign
    // with a digit in a channel name is not taken for a marker.
    return QStringLiteral("<html><p style='white-space: pre'>%1</p><p>%2:<br/>%3 %4 @ %5</p></html>")
        .arg(bar.channelInfo->name(false), bar.traceName, QString::number(shownLevel(bar), 'f', 3), q->unitLabel(),
             where);
}

QString OvGraphicsChannelPowerWidgetPrivate::toolTipAt(const QPointF &position) const
{
    // A rectangle without height contains no point, so disabled bars and those without a value
    // never answer.
    const auto isHit = [&](const OvChannelInfoDisplay &record) { return record.rect.contains(position); };
    if (const auto band = std::find_if(bands.cbegin(), bands.cend(), isHit); band != bands.cend())
        return OvChannelLayout::toolTip(*band->channelInfo);
    // Searches in the reverse of the painting order: where bars of a channel overlap, the lowest
    // one is in front and its fill is what the user sees. Bands are asked before, as they are
    // painted over the bars.
    const auto topmostBar = std::find_if(bars.crbegin(), bars.crend(), isHit);
    return topmostBar == bars.crend() ? QString() : barToolTip(*topmostBar);
}

void OvGraphicsChannelPowerWidget::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setToolTip(d->toolTipAt(event->pos()));
}

QColor OvGraphicsChannelPowerWidget::textColor() const
{
    return d->textColor;
}

void OvGraphicsChannelPowerWidget::setTextColor(const QColor &color)
{
    // Stores the colour and compares it with the former one in a single step, so setting the same
    // colour again causes no repaint.
    if (std::exchange(d->textColor, color) != color)
        update(graphRect());
}

QColor OvGraphicsChannelPowerWidget::backdropColor() const
{
    return d->backdropColor;
}

void OvGraphicsChannelPowerWidget::setBackdropColor(const QColor &color)
{
    if (std::exchange(d->backdropColor, color) != color)
        update(graphRect());
}

QColor OvGraphicsChannelPowerWidget::limitLineColor() const
{
    return d->limitLineColor;
}

void OvGraphicsChannelPowerWidget::setLimitLineColor(const QColor &color)
{
    d->limitLineColor = color;
    update();
}

// Works in three passes, fills, then outlines, then texts, so that no fill covers the outline or
// text of a neighbour.
void OvGraphicsChannelPowerWidget::drawChannels(const QList<OvChannelInfoDisplay *> &list, QPainter *p,
                                                QRectF updateRect) const
{
    // Holds indices and not pointers, because nextEnabled() searches the full list. A bar's fill
    // thus ends at the same place even if the next bar lies outside the area being updated.
    QVector<int> visible;
    for (int index = 0; index < list.size(); ++index) {
        const QRectF &rect = list[index]->rect;
        if (rect.width() > 0.0 && rect.height() > NegligibleHeight && rect.intersects(updateRect))
            visible.append(index);
    }

    for (const int index : qAsConst(visible))
        p->fillRect(fillArea(*list[index], nextEnabled(list, index)), list[index]->color);

    p->setPen(d->limitLineColor);
    p->setBrush(Qt::NoBrush);
    for (const int index : qAsConst(visible))
        p->drawRect(list[index]->rect);

    p->setPen(d->textColor);
    for (const int index : qAsConst(visible)) {
        if (d->backdropColor.isValid())
            p->setPen(OvColorContrast::textColorOn(OvColorContrast::shownOver(list[index]->color, d->backdropColor)));
        drawLabel(p, *list[index], nextEnabled(list, index));
    }
}

void OvGraphicsChannelPowerWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsRasterWidget::paint(painter, option, widget);
    // Without an option the whole widget is drawn.
    const QRectF updateRect = option ? QRectF(option->rect) : rect();
    // Bars first, so that the bands stay on top; toolTipAt() relies on the same order.
    drawChannels(pointersTo(d->bars), painter, updateRect);
    drawChannels(pointersTo(d->bands), painter, updateRect);

    // Catches up on lines that were left stale while no view showed the scene.
    d->buildStaleLines();
    painter->save();
    // The clip must be set before the transform, since graphRect() is in the widget's coordinates
    // and would otherwise be read in those of the traces.
    painter->setClipRect(graphRect(), Qt::IntersectClip);
    painter->setTransform(traceTransform(), true);
    QVector<QRectF> labels;
    for (const auto &[id, trace] : d->traces) {
        if (trace.line->isActive())
            trace.line->paint(painter, this, false, false, labels);
    }
    painter->restore();
}
