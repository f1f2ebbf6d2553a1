#pragma once

#include "graphics/ovgraphics_export.h"

#include <QGraphicsRectItem>

/// The rectangle that follows the mouse while an area of a plot is selected.
class OVGRAPHICS_EXPORT OvGraphicsRubberbandItem : public QGraphicsRectItem
{
public:
    /// An empty band drawn with defaultPen() and defaultBrush().
    explicit OvGraphicsRubberbandItem(QGraphicsItem *parent = nullptr);
    /// A band over \a rect that keeps the pen and brush of a plain rectangle item.
    explicit OvGraphicsRubberbandItem(const QRectF &rect, QGraphicsItem *parent = nullptr);

    QPen defaultPen() const;
    QBrush defaultBrush() const;
};
