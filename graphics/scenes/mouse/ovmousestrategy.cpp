/*
 * Supplies the one default answer among the otherwise pure virtual handlers.
 */
#include "graphics/scenes/mouse/ovmousestrategy.h"

bool OvMouseStrategy::consumesContextMenu(QGraphicsSceneContextMenuEvent *)
{
    return false;
}

#include "moc_ovmousestrategy.cpp"
