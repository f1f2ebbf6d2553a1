#pragma once

#include "graphics/ovgraphics_export.h"
#include "graphics/scenes/mouse/ovmousestrategy.h"

#include <QPointF>

class OvGraphicsScene;
class OvGraphicsSpectrumWidget;
class OvSpectrumMarker;

/// Edits the markers of a spectrum plot with the mouse, without undo.
///
/// A double click adds a marker, a right click removes one and a drag moves one. A right click that
/// removes a marker brings no context menu; elsewhere the scene shows its menu. The top fifth of
/// the graph puts it on the maximum trace and the bottom fifth on the minimum trace, if those are
/// on. The marker under the pointer shows its line.
class OVGRAPHICS_EXPORT OvMarkerMouseStrategy : public OvMouseStrategy
{
    Q_OBJECT

public:
    OvMarkerMouseStrategy(OvGraphicsScene *scene, OvGraphicsSpectrumWidget *widget, QObject *parent = nullptr);

    /// The marker on an active trace that is horizontally nearest to \a scenePos and at most 30
    /// pixels away, or null. With \a stdOnly, only markers of the type Std count.
    OvSpectrumMarker *markerAtScenePos(QPointF scenePos, bool stdOnly = false) const;

    bool consumesEvent(QGraphicsSceneMouseEvent *event) override;
    /// Takes the context menu of a right click that removed a marker.
    bool consumesContextMenu(QGraphicsSceneContextMenuEvent *event) override;
    void pressEvent(QGraphicsSceneMouseEvent *event) override;
    void moveEvent(QGraphicsSceneMouseEvent *event) override;
    void releaseEvent(QGraphicsSceneMouseEvent *event) override;
    void doubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    void forgetDeletedMarkers();
    void highlight(OvSpectrumMarker *marker);
    int traceAt(QPointF pos, int baseTrace) const;
    void moveActiveMarkerToTrace(int trace);
    void showChange();

    OvGraphicsSpectrumWidget *const m_widget;
    OvSpectrumMarker *m_activeMarker = nullptr;
    OvSpectrumMarker *m_hoverMarker = nullptr;
    bool m_hoverHighlightSet = false;
    /// A right press removed a marker: the context menu event that comes with it is the removal's.
    bool m_removalTakesMenu = false;
};
