#pragma once

#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"
#include "graphics/widgets/axes/ovmeasurementrasteraxis.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

namespace OvTest {

/// The least that a raster widget needs to be a plot: a frequency axis and a level axis.
class Plot : public OvGraphicsRasterWidget
{
public:
    Plot()
    {
        addRasterAxis(frequencyAxis);
        addRasterAxis(levelAxis);
        syncFrequencyAxis();
        syncMeasurementAxis();
    }

    /// Resizes the widget so that the graph gets this size.
    void resizeGraph(double width, double height)
    {
        // The second round makes up for the paddings of the new ticks.
        for (int round = 0; round < 2; ++round)
            resize(width + padding(Left) + padding(Right), height + padding(Top) + padding(Bottom));
    }

    /// Zooms to \a area, measured from the graph's top-left corner.
    void zoom(const QRectF &area) { setZoomRect(area.translated(graphRect().topLeft())); }

    using OvGraphicsRasterWidget::syncFrequencyAxis;
    using OvGraphicsRasterWidget::updateSceneTitle;

    OvFrequencyRasterAxis *const frequencyAxis = new OvFrequencyRasterAxis(Qt::AlignBottom | Qt::AlignJustify);
    OvMeasurementRasterAxis *const levelAxis = new OvMeasurementRasterAxis(Qt::AlignLeft | Qt::AlignJustify);
};

} // namespace OvTest
