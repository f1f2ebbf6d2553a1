/*
 * Zooms a plot by rubber band, wheel or double click and resets the zoom with the right or middle
 * button, without touching the device. One mode at a time says which gesture is running; a new
 * gesture starts only from Idle, and a release or the timer leads back there. The gestures work in
 * pixels of the plot as displayed, and adjustZoomRect() converts their result into the unzoomed
 * graph before the widget gets it.
 */
#include "graphics/scenes/mouse/ovzoommousestrategy.h"

#include "graphics/scenes/mouse/ovplotpointer_p.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"
#include "graphics/widgets/base/ovgraphicsrubberbanditem.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QTimer>

#include <utility>

namespace {

/// Wheel steps less than this many milliseconds apart zoom around one point.
constexpr int GestureTimeout = 2000;
// Both sides must be longer than this many pixels on the screen, so a plain click does not zoom.
constexpr double MinimumSelection = 50.0;

// Factors divide the size of the view: on a graph 900 wide, 1.5 asks for 600 pixels of what is now
// shown, and a factor below one asks for more than is shown.
constexpr float WheelInFactor = 1.5f;
constexpr float WheelOutFactor = 0.7f;
constexpr float DoubleClickFactor = 2.0f;

bool resetsZoom(Qt::MouseButton button)
{
    return button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace

class OvZoomMouseStrategyPrivate
{
public:
    // RubberBandZoom and ResetPending last until a release, WheelZoom until a press or the
    // timeout, and DoubleClickZoom until a release or the timeout.
    enum Mode { Idle, RubberBandZoom, WheelZoom, DoubleClickZoom, ResetPending };

    void begin(Mode gesture, const QPointF &scenePos)
    {
        mode = gesture;
        // Kept in plot coordinates for the whole gesture, as a corner of the band or the point to
        // zoom at.
        anchor = widget->mapFromScene(scenePos);
    }

    QRectF selection(const QPointF &scenePos) const
    {
        // Normalized, because a drag to the left or upwards would give negative sizes.
        return QRectF(anchor, widget->mapFromScene(scenePos)).normalized();
    }

    OvGraphicsRasterWidget *widget = nullptr;
    Mode mode = Idle;
    QPointF anchor;
    QTimer modeTimer;
    /// A right press began a reset: the context menu event that comes with it is the reset's.
    bool resetTakesMenu = false;
};

using Private = OvZoomMouseStrategyPrivate;

OvZoomMouseStrategy::OvZoomMouseStrategy(OvGraphicsScene *, OvGraphicsRasterWidget *widget, QObject *parent)
    : OvMouseStrategy(parent)
    , d(std::make_unique<Private>())
{
    d->widget = widget;
    // The timer is destroyed with d, before the QObject base deletes its children, so having a
    // parent does not delete it twice.
    d->modeTimer.setParent(this);
    d->modeTimer.setSingleShot(true);
    d->modeTimer.setInterval(GestureTimeout);
    connect(&d->modeTimer, &QTimer::timeout, this, &OvZoomMouseStrategy::resetMode);
}

OvZoomMouseStrategy::~OvZoomMouseStrategy() = default;

void OvZoomMouseStrategy::resetMode()
{
    // resetTakesMenu stays as it is, since the menu event may come only after the release that
    // calls this.
    d->mode = Private::Idle;
    // A timer left running would cut the next gesture short.
    d->modeTimer.stop();
}

QRectF OvZoomMouseStrategy::adjustZoomRect(QRectF rect, QRectF zoom) const
{
    const QRectF graph = d->widget->graphRect();
    // An unzoomed view needs no conversion, and an empty graph would mean a division by zero.
    if (zoom == graph || graph.isEmpty())
        return rect;

    // With a graph 800 wide at x 50 and a zoom 400 wide at x 250, the scale is 0.5. A rectangle
    // 200 wide at x 450 then becomes one 100 wide at 250 + 400 * 0.5 = 450.
    const double scaleX = zoom.width() / graph.width();
    const double scaleY = zoom.height() / graph.height();
    return QRectF(zoom.x() + (rect.x() - graph.x()) * scaleX, zoom.y() + (rect.y() - graph.y()) * scaleY,
                  rect.width() * scaleX, rect.height() * scaleY);
}

void OvZoomMouseStrategy::zoomAtPosition(QPointF pos, float factor)
{
    QRectF view(QPointF(), d->widget->graphRect().size() / factor);
    // What lies at the position moves to the centre of the new view.
    view.moveCenter(pos);
    d->widget->setZoomRect(adjustZoomRect(view, d->widget->zoomedGraphRect()));
}

bool OvZoomMouseStrategy::consumesEvent(QGraphicsSceneMouseEvent *event)
{
    // A wheel gesture has no button that could be released.
    const bool buttonHeld = d->mode != Private::Idle && d->mode != Private::WheelZoom;
    // The release must arrive even over the scroll bar, or a rubber band or pending reset would
    // never end.
    if (event->type() == QEvent::GraphicsSceneMouseRelease && buttonHeld)
        return true;
    return !OvPlotPointer(d->widget, event->scenePos()).isForControls();
}

void OvZoomMouseStrategy::pressEvent(QGraphicsSceneMouseEvent *event)
{
    // A menu event that never came must not cost a later right click its menu.
    d->resetTakesMenu = false;
    // A click ends a wheel gesture at once, so that it counts as it would on a plot left alone.
    if (d->mode == Private::WheelZoom)
        resetMode();
    // A second button pressed during a gesture does not replace it.
    if (d->mode != Private::Idle)
        return;

    if (event->button() == Qt::LeftButton) {
        d->begin(Private::RubberBandZoom, event->scenePos());
        d->widget->rubberBand()->setRect(d->selection(event->scenePos()));
        d->widget->rubberBand()->show();
    } else if (event->button() == Qt::MiddleButton || (event->button() == Qt::RightButton && d->widget->isZoomed())) {
        // A right click on the whole plot is left to the scene's context menu.
        d->begin(Private::ResetPending, event->scenePos());
        // Only a right press brings a menu event; the middle button must not claim one.
        d->resetTakesMenu = event->button() == Qt::RightButton;
    }
}

bool OvZoomMouseStrategy::consumesContextMenu(QGraphicsSceneContextMenuEvent *event)
{
    // Some window systems send it after the press, others after the release.
    return event->reason() == QGraphicsSceneContextMenuEvent::Mouse && std::exchange(d->resetTakesMenu, false);
}

void OvZoomMouseStrategy::moveEvent(QGraphicsSceneMouseEvent *event)
{
    if (d->mode == Private::RubberBandZoom)
        d->widget->rubberBand()->setRect(d->selection(event->scenePos()));

    const OvPlotPointer pointer(d->widget, event->scenePos());
    if (pointer.isOverMeasurement())
        Q_EMIT mouseOverFrequency(pointer.frequency(), pointer.level());
}

void OvZoomMouseStrategy::releaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (d->mode == Private::RubberBandZoom) {
        // The band is shared with other strategies, which must not mistake it for a selection of theirs.
        d->widget->rubberBand()->setRect(QRectF());
        d->widget->rubberBand()->hide();
        // Taken from the release point, which may lie beyond the last move.
        const QRectF selected = d->selection(event->scenePos());
        if (selected.width() > MinimumSelection && selected.height() > MinimumSelection)
            d->widget->setZoomRect(adjustZoomRect(selected, d->widget->zoomedGraphRect()));
    } else if (d->mode == Private::ResetPending && resetsZoom(event->button())) {
        d->widget->setZoomRect(QRectF());
    }
    // Ends the gesture whichever button was released, so letting go of the left one drops a
    // pending reset.
    resetMode();
}

void OvZoomMouseStrategy::doubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The first click's release has already led back to Idle, so this stops only a double click
    // within another gesture.
    if (d->mode != Private::Idle)
        return;

    d->begin(Private::DoubleClickZoom, event->scenePos());
    // Ends the mode if no release follows; until then the wheel would be ignored.
    d->modeTimer.start();
    zoomAtPosition(d->anchor, DoubleClickFactor);
}

void OvZoomMouseStrategy::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (d->mode == Private::Idle)
        d->begin(Private::WheelZoom, event->scenePos());
    // The wheel does nothing while a button gesture is running.
    if (d->mode != Private::WheelZoom)
        return;

    // Restarted by each step, so the timeout counts from the last one.
    d->modeTimer.start();
    // Zooming out keeps the middle of the view in place instead of moving to the pointer.
    zoomAtPosition(event->delta() < 0 ? d->widget->graphRect().center() : d->anchor,
                   event->delta() > 0 ? WheelInFactor : WheelOutFactor);
}

#include "moc_ovzoommousestrategy.cpp"
