#pragma once

#include "graphics/widgets/images/ovgraphicscolortablewidget.h"

/// Names the level that each colour of a waterfall stands for.
class OVGRAPHICS_EXPORT OvGraphicsWaterfallLegendWidget : public OvGraphicsColorTableWidget
{
    Q_OBJECT

public:
    explicit OvGraphicsWaterfallLegendWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {},
                                             Qt::Orientation orientation = Qt::Horizontal);

    void updateAxisBoundaries() override;
};
