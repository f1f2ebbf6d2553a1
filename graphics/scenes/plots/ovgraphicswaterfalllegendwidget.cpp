/*
 * Labels and scales the axis of a waterfall's colour legend, so that its unit and range match the
 * current reference and dynamic.
 */
#include "graphics/scenes/plots/ovgraphicswaterfalllegendwidget.h"

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

OvGraphicsWaterfallLegendWidget::OvGraphicsWaterfallLegendWidget(QGraphicsItem *parent, Qt::WindowFlags flags,
                                                                 Qt::Orientation orientation)
    : OvGraphicsColorTableWidget(parent, flags, orientation)
{
    // A virtual call from the base constructor cannot reach this override, so the axis is first
    // filled here.
    OvGraphicsWaterfallLegendWidget::updateAxisBoundaries();
}

void OvGraphicsWaterfallLegendWidget::updateAxisBoundaries()
{
    OvGenericRasterAxis *axis = rasterAxes(true).value(0);
    if (!axis)
        return;
    axis->setLabel(unitLabel());
    // A reference of -80 with a dynamic of 60 gives an axis from -80 to -20.
    axis->setBoundaries(reference(), reference() + dynamic());
    axis->setScalingMode(OvGenericRasterAxis::LinearRoundedScaling);
}

#include "moc_ovgraphicswaterfalllegendwidget.cpp"
