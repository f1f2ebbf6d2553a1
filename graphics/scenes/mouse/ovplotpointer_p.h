#pragma once

#include "core/values/ovfrequency.h"

#include <QPointF>

class OvGraphicsRasterWidget;

/// What lies under the pointer on a plot.
class OvPlotPointer
{
public:
    OvPlotPointer(const OvGraphicsRasterWidget *plot, const QPointF &scenePos);

    /// In the coordinates of the plot.
    QPointF pos() const { return m_pos; }

    /// Whether there is a frequency and a level to report: the pointer is inside a graph that has a device.
    bool isOverMeasurement() const;
    /// The frequency and the level that the axes show for the pointer.
    OvFrequency frequency() const;
    double level() const;

    bool isOverTraceLegend() const;
    bool isOverMarkerLegend() const;
    /// Whether the scroll bar or the trace legend is under the pointer, or is being dragged.
    bool isForControls() const;

private:
    bool isOverScrollBar() const;

    const OvGraphicsRasterWidget *const m_plot;
    const QPointF m_pos;
};
