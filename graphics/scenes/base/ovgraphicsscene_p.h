#pragma once

#include "graphics/scenes/base/ovgraphicsscene.h"
#include "graphics/scenes/mouse/ovmousestrategy.h"

#include <QMenu>
#include <QPointer>
#include <QVector>

class OvGraphicsScenePrivate
{
public:
    /// The name under which sessions keep a scene's own properties, whatever its class.
    static QString sessionClassName() { return QStringLiteral("OvGraphicsScene"); }

    bool strategyTakes(QGraphicsSceneMouseEvent *event) const
    {
        return mouseStrategy && mouseHandlingEnabled && mouseStrategy->consumesEvent(event);
    }

    double dynamic = OvSpectrogramInterface::DefaultDynamic;
    double reference = OvSpectrogramInterface::DefaultReference;
    double noise = OvSpectrogramInterface::DefaultNoise;
    const emu_entry *measureUnit = emu_find(EMU_DBM);
    const emsi_unit *unitScaling = nullptr;
    bool freqLogScaling = false;
    bool autoAdjustOnce = false;
    bool autoAdjustLevel = false;
    bool skipNextRestoreDefaults = false;
    QVector<QMetaObject::Connection> processorConnections;

    QString name;
    QString sceneTitle;
    OvGraphicsScene *master = nullptr;
    QVector<QMetaObject::Connection> masterConnections;

    /// Has every lock menu make its entries again before it is next shown or read. Scenes that are
    /// made, destroyed, renamed, locked or freed call this, which costs nothing however many there are.
    static void outdateLockMenus() { ++lockMenuChanges; }
    static inline quint64 lockMenuChanges = 0;

    QMenu contextMenu;
    QMenu *lockMenu = nullptr;
    /// The value of lockMenuChanges when the lock menu's entries were made; -1 before that.
    quint64 lockMenuMadeAt = quint64(-1);
    QMap<QString, QStringList> sessionProperties;

    QPointer<OvMouseStrategy> mouseStrategy; ///< owned, though it may have a parent that deletes it first
    bool mouseHandlingEnabled = true;
};
