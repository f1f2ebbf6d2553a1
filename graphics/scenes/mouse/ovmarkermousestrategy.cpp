/*
 * Lets the mouse add, drag and remove the markers of a spectrum widget. A press catches the
 * nearest marker, moves drag it along and the release lets it go; while none is held, moves
 * highlight the marker under the pointer. The caught and the hovered marker are plain pointers to
 * objects of the widget's marker list, so the handlers call forgetDeletedMarkers() before they use
 * markers kept from earlier events. Changes to markers end in showChange(), which has the plot
 * drawn anew.
 */
#include "graphics/scenes/mouse/ovmarkermousestrategy.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/mouse/ovplotpointer_p.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <utility>

namespace {

constexpr double CatchDistance = 30.0;
/// The share of the graph's height, at its top and at its bottom, that stands for the held traces.
constexpr double HoldZone = 0.2;

void showLine(OvSpectrumMarker *marker, bool shown)
{
    marker->setDisplayOptions(marker->displayOptions().setFlag(OvSpectrumMarker::ShowLine, shown));
}

} // namespace

OvMarkerMouseStrategy::OvMarkerMouseStrategy(OvGraphicsScene *, OvGraphicsSpectrumWidget *widget, QObject *parent)
    : OvMouseStrategy(parent)
    , m_widget(widget)
{
}

// Finds the marker that is horizontally nearest to the position; the height does not matter. Null
// without a ready processor or if none is close enough.
OvSpectrumMarker *OvMarkerMouseStrategy::markerAtScenePos(QPointF scenePos, bool stdOnly) const
{
    if (!m_widget->isProcessorReady())
        return nullptr;

    const double x = m_widget->mapFromScene(scenePos).x() - m_widget->graphRect().x();
    OvSpectrumMarker *nearest = nullptr;
    double nearestDistance = CatchDistance;
    for (OvSpectrumMarker *marker : m_widget->markerList()->all()) {
        const bool isStd = marker->type() == OvSpectrumMarker::Std;
        // A marker on a hidden trace cannot be seen, so it cannot be caught either.
        if ((stdOnly && !isStd) || !m_widget->isTraceEnabled(marker->trace()))
            continue;

        // A Std marker stands where it was put, any other type where its value was found.
        const OvFrequency frequency = isStd ? marker->targetFrequency() : marker->value().frequency;
        const double distance = std::abs(m_widget->getFrequencyPosition(frequency, false) - x);
        // Of markers 12 and 7 away, the one at 7 wins; at equal distance the first in the list
        // stays. The second condition lets a marker at exactly 30 be caught while there is no
        // other candidate.
        if (distance < nearestDistance || (!nearest && distance == nearestDistance)) {
            nearest = marker;
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool OvMarkerMouseStrategy::consumesEvent(QGraphicsSceneMouseEvent *)
{
    return true;
}

void OvMarkerMouseStrategy::pressEvent(QGraphicsSceneMouseEvent *event)
{
    m_activeMarker = markerAtScenePos(event->scenePos());
    // Set anew by each press, so a flag left over from an earlier removal cannot swallow a later
    // menu.
    m_removalTakesMenu = m_activeMarker && event->button() == Qt::RightButton;
    if (m_removalTakesMenu) {
        m_widget->markerList()->removeMarker(m_activeMarker);
        // The removed marker is the active one and may be the hovered one too; both pointers are
        // cleared before anything uses them.
        forgetDeletedMarkers();
        showChange();
    }
}

bool OvMarkerMouseStrategy::consumesContextMenu(QGraphicsSceneContextMenuEvent *event)
{
    // Some window systems send it after the press, others after the release.
    return event->reason() == QGraphicsSceneContextMenuEvent::Mouse && std::exchange(m_removalTakesMenu, false);
}

// While a marker is held, it follows the pointer in frequency and may change its trace; otherwise
// only the highlight is brought up to date.
void OvMarkerMouseStrategy::moveEvent(QGraphicsSceneMouseEvent *event)
{
    forgetDeletedMarkers();
    if (!m_activeMarker) {
        highlight(markerAtScenePos(event->scenePos()));
        m_widget->update();
    } else if (m_widget->isProcessorReady()) {
        const OvPlotPointer pointer(m_widget, event->scenePos());
        m_activeMarker->setTargetFrequency(pointer.frequency());
        moveActiveMarkerToTrace(traceAt(pointer.pos(), OvSweepProcessor::HeadTrace));
    }
}

void OvMarkerMouseStrategy::releaseEvent(QGraphicsSceneMouseEvent *event)
{
    forgetDeletedMarkers();
    if (m_activeMarker && m_widget->isProcessorReady()) {
        const OvPlotPointer pointer(m_widget, event->scenePos());
        if (m_activeMarker->type() == OvSpectrumMarker::Std)
            m_activeMarker->setTargetFrequency(pointer.frequency());

        // If the average is shown without the head trace, a marker dropped in the middle goes to
        // the average instead of a trace that is not visible.
        const bool onlyAverage = !m_widget->isTraceEnabled(OvSweepProcessor::HeadTrace)
                                 && m_widget->isTraceEnabled(OvSweepProcessor::AverageTrace);
        moveActiveMarkerToTrace(
            traceAt(pointer.pos(), onlyAverage ? OvSweepProcessor::AverageTrace : OvSweepProcessor::HeadTrace));
    }
    // Cleared before the call of moveEvent(), which then takes its hovering branch and highlights
    // what now lies under the pointer instead of dragging on.
    m_activeMarker = nullptr;
    moveEvent(event);
}

void OvMarkerMouseStrategy::doubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_widget->isProcessorReady())
        return;

    const OvPlotPointer pointer(m_widget, event->scenePos());
    m_widget->markerList()->addMarker(OvSpectrumMarker::Std, traceAt(pointer.pos(), OvSweepProcessor::HeadTrace),
                                      pointer.frequency());
    showChange();
}

void OvMarkerMouseStrategy::wheelEvent(QGraphicsSceneWheelEvent *) {}

/// The host may delete markers at any time, and the list does not announce it.
void OvMarkerMouseStrategy::forgetDeletedMarkers()
{
    for (OvSpectrumMarker **marker : {&m_activeMarker, &m_hoverMarker}) {
        if (*marker && !m_widget->markerList()->containsMarker(*marker))
            *marker = nullptr;
    }
}

/// Shows the line of \a marker, which may be null, for as long as it is under the pointer.
void OvMarkerMouseStrategy::highlight(OvSpectrumMarker *marker)
{
    if (marker == m_hoverMarker)
        return;
    // Takes back only a line that was switched on here; one that the marker already had stays.
    if (m_hoverMarker && m_hoverHighlightSet)
        showLine(m_hoverMarker, false);

    m_hoverMarker = marker;
    // Has to be read before showLine() sets the flag.
    m_hoverHighlightSet = marker && !marker->displayOptions().testFlag(OvSpectrumMarker::ShowLine);
    if (m_hoverHighlightSet)
        showLine(marker, true);
}

// Chooses the trace by height, with y growing downwards. For a graph from y 10 to 310 the zones
// are 60 high: above 70 it is the maximum trace, below 250 on the screen the minimum trace, and
// between them \a baseTrace. A zone whose trace is disabled gives \a baseTrace too.
int OvMarkerMouseStrategy::traceAt(QPointF pos, int baseTrace) const
{
    const QRectF graph = m_widget->graphRect();
    const double zone = HoldZone * graph.height();
    if (pos.y() < graph.top() + zone && m_widget->isTraceEnabled(OvSweepProcessor::MaximumTrace))
        return OvSweepProcessor::MaximumTrace;
    if (pos.y() > graph.bottom() - zone && m_widget->isTraceEnabled(OvSweepProcessor::MinimumTrace))
        return OvSweepProcessor::MinimumTrace;
    return baseTrace;
}

// Needs an active marker. The list is asked to move it only if the trace differs, but the plot is
// refreshed in either case, since the frequency may have changed.
void OvMarkerMouseStrategy::moveActiveMarkerToTrace(int trace)
{
    if (trace != m_activeMarker->trace())
        m_widget->markerList()->changeMarkerTrace(m_activeMarker, trace);
    showChange();
}

/// Has the next advance find the markers' levels, also while no new points arrive.
void OvMarkerMouseStrategy::showChange()
{
    m_widget->wrapSweep();
    m_widget->update();
}

#include "moc_ovmarkermousestrategy.cpp"
