/*
 * Labels the colour table's axis from 0 to the dynamic without decimals.
 */
#include "graphics/scenes/plots/ovgraphicshistogramlegendwidget.h"

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

OvGraphicsHistogramLegendWidget::OvGraphicsHistogramLegendWidget(QGraphicsItem *parent, Qt::WindowFlags flags,
                                                                 Qt::Orientation orientation)
    : OvGraphicsColorTableWidget(parent, flags, orientation)
{
    // The base constructor cannot reach this override, so it is called here once.
    OvGraphicsHistogramLegendWidget::updateAxisBoundaries();
}

void OvGraphicsHistogramLegendWidget::updateAxisBoundaries()
{
    // An empty list gives null here, and the boundaries then stay as they are.
    OvGenericRasterAxis *axis = rasterAxes(true).value(0);
    if (!axis)
        return;
    axis->setBoundaries(0.0, dynamic());
    axis->setDisplayPrecision(0);
}

#include "moc_ovgraphicshistogramlegendwidget.cpp"
