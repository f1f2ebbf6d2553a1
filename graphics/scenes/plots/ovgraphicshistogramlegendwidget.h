#pragma once

#include "graphics/widgets/images/ovgraphicscolortablewidget.h"

/// Names the count that each colour of a histogram stands for, from 0 to its dynamic().
class OVGRAPHICS_EXPORT OvGraphicsHistogramLegendWidget : public OvGraphicsColorTableWidget
{
    Q_OBJECT

public:
    explicit OvGraphicsHistogramLegendWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {},
                                             Qt::Orientation orientation = Qt::Horizontal);

    void updateAxisBoundaries() override;
};
