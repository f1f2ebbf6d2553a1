/*
 * Supplies a selection rectangle with a dashed yellow outline and a see-through grey fill; both
 * can also be fetched to style a band built from a rectangle.
 */
#include "graphics/widgets/base/ovgraphicsrubberbanditem.h"

#include <QBrush>
#include <QPen>

OvGraphicsRubberbandItem::OvGraphicsRubberbandItem(QGraphicsItem *parent)
    : QGraphicsRectItem(parent)
{
    setPen(defaultPen());
    setBrush(defaultBrush());
}

OvGraphicsRubberbandItem::OvGraphicsRubberbandItem(const QRectF &rect, QGraphicsItem *parent)
    : QGraphicsRectItem(rect, parent)
{
}

QPen OvGraphicsRubberbandItem::defaultPen() const
{
    return QPen(QBrush(Qt::yellow), 1.0, Qt::DashLine);
}

QBrush OvGraphicsRubberbandItem::defaultBrush() const
{
    constexpr int Alpha = 100;
    QColor color(Qt::lightGray);
    // Alpha 100 of 255 keeps the plot visible underneath.
    color.setAlpha(Alpha);
    return QBrush(color, Qt::Dense4Pattern);
}
