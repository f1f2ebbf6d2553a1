/*
 * Maps a scene position into plot coordinates once and answers from there what lies under it. The
 * mouse strategies build one for a single event, to decide who handles it and which values to
 * report. Ask isOverMeasurement() before level(), which divides by the height of the graph.
 */
#include "graphics/scenes/mouse/ovplotpointer_p.h"

#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QScrollBar>

OvPlotPointer::OvPlotPointer(const OvGraphicsRasterWidget *plot, const QPointF &scenePos)
    : m_plot(plot)
    , m_pos(plot->mapFromScene(scenePos))
{
}

bool OvPlotPointer::isOverMeasurement() const
{
    return m_plot->isProcessorReady() && !m_plot->graphRect().isEmpty() && m_plot->graphRect().contains(m_pos);
}

OvFrequency OvPlotPointer::frequency() const
{
    return m_plot->getFrequencyAtPosition(m_pos.x() - m_plot->graphRect().x(), false);
}

double OvPlotPointer::level() const
{
    const QRectF graph = m_plot->graphRect();
    const QRectF zoom = m_plot->zoomedGraphRect();
    // The reference is the level at the bottom of the unzoomed graph. With a graph from y 0 to
    // 400, a zoom from 100 to 300 and the pointer at 200, this gives 100 + 200 * 200 / 400 = 200,
    // half the dynamic range.
    const double aboveBottom =
        graph.bottom() - zoom.bottom() + (graph.bottom() - m_pos.y()) * zoom.height() / graph.height();
    return m_plot->reference() + m_plot->dynamic() * aboveBottom / graph.height();
}

bool OvPlotPointer::isOverTraceLegend() const
{
    const auto *spectrum = qobject_cast<const OvGraphicsSpectrumWidget *>(m_plot);
    return spectrum && spectrum->isTraceControlsVisible() && spectrum->traceLegendRect().contains(m_pos);
}

bool OvPlotPointer::isOverMarkerLegend() const
{
    const auto *spectrum = qobject_cast<const OvGraphicsSpectrumWidget *>(m_plot);
    // The marker legend's rectangle is relative to the graph, the trace legend's to the plot.
    return spectrum && spectrum->markerLegendRect().contains(m_pos - m_plot->graphRect().topLeft());
}

bool OvPlotPointer::isOverScrollBar() const
{
    const QGraphicsProxyWidget *proxy =
        m_plot->isScrollBarEnabled() ? m_plot->scrollBar()->graphicsProxyWidget() : nullptr;
    return proxy && proxy->rect().contains(proxy->mapFromItem(m_plot, m_pos));
}

bool OvPlotPointer::isForControls() const
{
    // A slider that is let go over the graph must still get its release.
    const bool dragging = m_plot->scene() && m_plot->scene()->mouseGrabberItem();
    return dragging || isOverScrollBar() || isOverTraceLegend();
}
