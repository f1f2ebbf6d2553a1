#include "graphics/scenes/base/ovgraphicsscene_p.h"

#include "graphics/ovconnections_p.h"

#include <QCursor>
#include <QGraphicsObject>
#include <QGraphicsSceneWheelEvent>

QList<OvGraphicsScene *> OvGraphicsScene::scenes;

OvGraphicsScene::OvGraphicsScene(QObject *parent)
    : QGraphicsScene(parent)
    , d(std::make_unique<OvGraphicsScenePrivate>())
{
    connect(addAction(tr("Auto-Adjust")), &QAction::triggered, this, [this] { adjustLevel(); });
    connect(addAction(tr("Save Image")), &QAction::triggered, this, &OvGraphicsScene::screenShot);
    connect(addAction(tr("Print")), &QAction::triggered, this, &OvGraphicsScene::printScreen);

    for (const char *key : {"reference", "dynamic", "noise", "autoAdjustLevel", "sessionData", "measureUnitId",
                            "unitScaleId", "freqLogScaling"})
        registerSessionProperty(d->sessionClassName(), QLatin1String(key));

    scenes.append(this);
    OvGraphicsScenePrivate::outdateLockMenus();
}

OvGraphicsScene::~OvGraphicsScene()
{
    OvGraphicsScene::setMouseStrategy(nullptr);
    Ov::disconnectAll(d->processorConnections);
    Ov::disconnectAll(d->masterConnections);

    scenes.removeAll(this);
    const QList<OvGraphicsScene *> remaining = scenes;
    for (OvGraphicsScene *scene : remaining) {
        if (scene->masterScene() == this)
            scene->setMasterScene(nullptr);
    }
    if (!scenes.isEmpty())
        scenes.constFirst()->updateMasterSceneMenu();

    // The items outlive this part of the scene, and must not reach its slots when they go.
    const QList<QGraphicsItem *> sceneItems = items();
    for (QGraphicsItem *item : sceneItems) {
        if (const QGraphicsObject *object = item->toGraphicsObject())
            object->disconnect(this);
    }
}

QColor OvGraphicsScene::backgroundColor() const
{
    return backgroundBrush().color();
}

void OvGraphicsScene::setBackgroundColor(const QColor &color)
{
    setBackgroundBrush(color);
}

QMenu *OvGraphicsScene::contextMenu() const
{
    // What a caller reads of the lock menu must be as current as what a user is shown.
    const_cast<OvGraphicsScene *>(this)->refreshLockMenu();
    return &d->contextMenu;
}

QAction *OvGraphicsScene::addAction(const QString &text)
{
    return d->contextMenu.addAction(text);
}

QAction *OvGraphicsScene::addAction(const QIcon &icon, const QString &text)
{
    return d->contextMenu.addAction(icon, text);
}

QMenu *OvGraphicsScene::addMenu(const QString &title)
{
    return d->contextMenu.addMenu(title);
}

QMenu *OvGraphicsScene::addMenu(const QIcon &icon, const QString &title)
{
    return d->contextMenu.addMenu(icon, title);
}

QAction *OvGraphicsScene::addSeparator()
{
    return d->contextMenu.addSeparator();
}

void OvGraphicsScene::setContextMenuEnabled(bool enabled)
{
    d->contextMenu.setEnabled(enabled);
}

void OvGraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // The menu would take the release that ends the strategy's gesture.
    if (d->mouseStrategy && d->mouseHandlingEnabled && d->mouseStrategy->consumesContextMenu(event)) {
        event->accept();
        return;
    }
    if (d->contextMenu.actions().isEmpty() || !d->contextMenu.isEnabled()) {
        QGraphicsScene::contextMenuEvent(event);
        return;
    }
    d->contextMenu.popup(QCursor::pos());
    event->accept();
}

OvMouseStrategy *OvGraphicsScene::mouseStrategy() const
{
    return d->mouseStrategy;
}

void OvGraphicsScene::setMouseStrategy(OvMouseStrategy *strategy)
{
    if (strategy == d->mouseStrategy)
        return;
    delete d->mouseStrategy;
    d->mouseStrategy = strategy;
}

bool OvGraphicsScene::mouseHandlingEnabled() const
{
    return d->mouseHandlingEnabled;
}

void OvGraphicsScene::setMouseHandlingEnabled(bool enabled)
{
    d->mouseHandlingEnabled = enabled;
}

void OvGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (d->strategyTakes(event))
        d->mouseStrategy->pressEvent(event);
    else
        QGraphicsScene::mousePressEvent(event);
}

void OvGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // A drag that an item began, such as the scroll bar's, must end there wherever the pointer is now.
    if (!mouseGrabberItem() && d->strategyTakes(event))
        d->mouseStrategy->releaseEvent(event);
    else
        QGraphicsScene::mouseReleaseEvent(event);
}

void OvGraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (d->strategyTakes(event))
        d->mouseStrategy->doubleClickEvent(event);
    else
        QGraphicsScene::mouseDoubleClickEvent(event);
}

void OvGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (d->mouseStrategy && d->mouseStrategy->consumesEvent(event))
        d->mouseStrategy->moveEvent(event);
    QGraphicsScene::mouseMoveEvent(event);
}

void OvGraphicsScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (d->mouseStrategy && d->mouseHandlingEnabled) {
        d->mouseStrategy->wheelEvent(event);
        if (event->isAccepted())
            return;
    }
    QGraphicsScene::wheelEvent(event);
}

#include "moc_ovgraphicsscene.cpp"
