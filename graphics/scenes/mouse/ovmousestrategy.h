#pragma once

#include "core/values/ovfrequency.h"
#include "graphics/ovgraphics_export.h"

#include <QObject>

class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;

/// Decides what the mouse does in a plot scene. The scene it is installed on owns it.
class OVGRAPHICS_EXPORT OvMouseStrategy : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void doubleClickEvent(QGraphicsSceneMouseEvent *event) = 0;
    /// Also called while the scene's mouse handling is disabled.
    virtual void moveEvent(QGraphicsSceneMouseEvent *event) = 0;
    virtual void pressEvent(QGraphicsSceneMouseEvent *event) = 0;
    virtual void releaseEvent(QGraphicsSceneMouseEvent *event) = 0;
    /// An \a event that is left not accepted goes on to the scene's items.
    virtual void wheelEvent(QGraphicsSceneWheelEvent *event) = 0;
    /// False leaves \a event to the scene's items. Not asked for wheel events.
    virtual bool consumesEvent(QGraphicsSceneMouseEvent *event) = 0;
    /// True when \a event, which a window system sends beside a right press or release, belongs to a
    /// gesture of the strategy; the scene then shows no menu. The default leaves every menu to the scene.
    virtual bool consumesContextMenu(QGraphicsSceneContextMenuEvent *event);

Q_SIGNALS:
    /// The pointer is over \a frequency and \a level, the latter in the plot's display unit.
    void mouseOverFrequency(const OvFrequency &frequency, double level);
};
