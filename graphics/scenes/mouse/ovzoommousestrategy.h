#pragma once

#include "graphics/ovgraphics_export.h"
#include "graphics/scenes/mouse/ovmousestrategy.h"

#include <QRectF>

#include <memory>

class OvGraphicsRasterWidget;
class OvGraphicsScene;
class OvZoomMouseStrategyPrivate;

/// Zooms the display of a plot and leaves the device alone.
///
/// A drag of more than 50 pixels each way, the wheel and a double click zoom; a middle click, and a
/// right click while the plot is zoomed, show the whole plot again. A right click on the whole plot
/// brings the scene's context menu, so both stay within reach. A press ends a run of wheel steps,
/// so these rules hold also right after the wheel.
class OVGRAPHICS_EXPORT OvZoomMouseStrategy : public OvMouseStrategy
{
    Q_OBJECT

public:
    OvZoomMouseStrategy(OvGraphicsScene *scene, OvGraphicsRasterWidget *widget, QObject *parent = nullptr);
    ~OvZoomMouseStrategy() override;

    /// Where \a rect, drawn on a plot that is zoomed to \a zoom, lies on the unzoomed plot.
    QRectF adjustZoomRect(QRectF rect, QRectF zoom) const;
    /// Magnifies the present view by \a factor and brings \a pos, in widget coordinates, to its centre.
    void zoomAtPosition(QPointF pos, float factor);

    /// Leaves the scroll bar and the trace legend their events, except the release of a gesture.
    bool consumesEvent(QGraphicsSceneMouseEvent *event) override;
    /// Takes the context menu of a right click that resets the zoom.
    bool consumesContextMenu(QGraphicsSceneContextMenuEvent *event) override;
    void pressEvent(QGraphicsSceneMouseEvent *event) override;
    void moveEvent(QGraphicsSceneMouseEvent *event) override;
    void releaseEvent(QGraphicsSceneMouseEvent *event) override;
    void doubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

public Q_SLOTS:
    /// Ends the gesture in progress.
    void resetMode();

private:
    const std::unique_ptr<OvZoomMouseStrategyPrivate> d;
};
