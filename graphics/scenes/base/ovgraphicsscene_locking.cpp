// Locking a scene to a master scene, with the menu for it, and the scene's name and title.

#include "graphics/scenes/base/ovgraphicsscene_p.h"

#include "graphics/ovconnections_p.h"

namespace {

// The data of a lock menu entry is the name of a scene, or one of these.
constexpr int UnlockEntry = 0;
const QLatin1String LockAllEntry("*");

} // namespace

QString OvGraphicsScene::name() const
{
    return d->name;
}

void OvGraphicsScene::setName(const QString &name)
{
    d->name = name;
    updateMasterSceneMenu();
}

QString OvGraphicsScene::sceneTitle() const
{
    return d->sceneTitle;
}

void OvGraphicsScene::setSceneTitle(const QString &title)
{
    d->sceneTitle = title;
    if (!d->master) {
        Q_EMIT sceneTitleChanged(title);
        return;
    }
    const QString separator = title.isEmpty() ? QString() : QStringLiteral(" - ");
    Q_EMIT sceneTitleChanged(QStringLiteral("%1%2(%3)").arg(title, separator, d->master->name()));
}

OvGraphicsScene *OvGraphicsScene::masterScene() const
{
    return d->master;
}

/// Whether this scene is locked to \a scene, directly or through others.
bool OvGraphicsScene::follows(const OvGraphicsScene *scene) const
{
    for (const OvGraphicsScene *master = d->master; master; master = master->d->master) {
        if (master == scene)
            return true;
    }
    return false;
}

void OvGraphicsScene::setMasterScene(OvGraphicsScene *master)
{
    if (master == this || (master && master->follows(this)))
        return;

    Ov::disconnectAll(d->masterConnections);
    if (!master && d->master)
        setSceneTitle(d->master->sceneTitle());
    // Free while it takes over the new state, so that none of it reaches either master.
    d->master = nullptr;
    OvGraphicsScenePrivate::outdateLockMenus();
    if (master)
        lockTo(master);
}

void OvGraphicsScene::lockTo(OvGraphicsScene *master)
{
    // A new processor may make restoreDefaults() run the event loop.
    const QPointer<OvGraphicsScene> self(this);
    const QPointer<OvGraphicsScene> guardedMaster(master);
    setProcessor(master->processor());
    if (!self || !guardedMaster || d->master || master->follows(this))
        return;

    setDynamic(master->dynamic());
    setMeasureUnit(master->measureUnit());
    setNoise(master->noise());
    setReference(master->reference());
    setUnitScaling(master->unitScaling());
    setFrequencyScalingLogarithmic(master->isFrequencyScalingLogarithmic());
    setSceneTitle(master->sceneTitle());

    using Self = OvGraphicsScene;
    d->master = master;
    OvGraphicsScenePrivate::outdateLockMenus();
    d->masterConnections = {
        connect(master, &Self::dynamicChanged, this, &Self::setDynamic),
        connect(master, &Self::measureUnitChanged, this, &Self::setMeasureUnit),
        connect(master, &Self::noiseChanged, this, &Self::setNoise),
        connect(master, &Self::referenceChanged, this, &Self::setReference),
        connect(master, &Self::unitScalingChanged, this, &Self::setUnitScaling),
        connect(master, qOverload<OvSweepProcessor *>(&Self::processorChanged), this, &Self::setProcessor),
        connect(master, &Self::freqLogScalingChanged, this, &Self::setFrequencyScalingLogarithmic),
    };
}

void OvGraphicsScene::updateMasterSceneMenu(OvGraphicsScene *caller)
{
    makeLockMenu();
    if (!caller) {
        for (OvGraphicsScene *scene : qAsConst(scenes))
            scene->makeLockMenu();
    }
    OvGraphicsScenePrivate::outdateLockMenus();
}

void OvGraphicsScene::makeLockMenu()
{
    if (d->lockMenu)
        return;
    if (!d->contextMenu.actions().isEmpty())
        addSeparator();
    d->lockMenu = addMenu(tr("lock to scene"));
    connect(d->lockMenu, &QMenu::aboutToShow, this, &OvGraphicsScene::refreshLockMenu);
}

void OvGraphicsScene::refreshLockMenu()
{
    // Every scene lists every other, so that making the entries on each change would cost the
    // square of the number of scenes each time; they are made when someone looks instead.
    if (!d->lockMenu || d->lockMenuMadeAt == OvGraphicsScenePrivate::lockMenuChanges)
        return;
    d->lockMenuMadeAt = OvGraphicsScenePrivate::lockMenuChanges;

    // One of the entries may be the one that has just been triggered.
    const QList<QAction *> oldEntries = d->lockMenu->actions();
    for (QAction *entry : oldEntries) {
        d->lockMenu->removeAction(entry);
        entry->deleteLater();
    }

    const auto addEntry = [this](const QString &text, const QVariant &data) {
        QAction *entry = d->lockMenu->addAction(text);
        entry->setData(data);
        connect(entry, &QAction::triggered, this, &OvGraphicsScene::actionMasterSceneTriggered);
        return entry;
    };
    if (d->master)
        addEntry(tr("unlock scene from %1").arg(d->master->name()), UnlockEntry);
    else
        addEntry(tr("lock all free scenes to this"), QString(LockAllEntry));
    d->lockMenu->addSeparator();

    for (OvGraphicsScene *scene : qAsConst(scenes)) {
        if (scene != this)
            addEntry(scene->name(), scene->name())->setEnabled(!scene->follows(this));
    }
}

void OvGraphicsScene::actionMasterSceneTriggered()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;

    const QVariant entry = action->data();
    const QPointer<OvGraphicsScene> self(this);
    if (entry.userType() == QMetaType::Int)
        setMasterScene(nullptr);
    else if (entry.toString() == LockAllEntry)
        lockFreeScenes();
    else
        lockToSceneNamed(entry.toString());

    if (self)
        updateMasterSceneMenu();
}

void OvGraphicsScene::lockFreeScenes()
{
    // Locking may run the event loop, in which scenes may be closed.
    const QList<OvGraphicsScene *> candidates = scenes;
    for (OvGraphicsScene *scene : candidates) {
        if (scenes.contains(this) && scenes.contains(scene) && !scene->masterScene())
            scene->setMasterScene(this);
    }
}

void OvGraphicsScene::lockToSceneNamed(const QString &name)
{
    for (OvGraphicsScene *scene : qAsConst(scenes)) {
        if (scene != this && scene->name() == name) {
            setMasterScene(scene->follows(this) ? nullptr : scene);
            return;
        }
    }
}
