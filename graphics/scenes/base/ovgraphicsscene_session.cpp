// Keeping the properties of a scene and its widgets in a settings store.

#include "graphics/scenes/base/ovgraphicsscene_p.h"

#include "graphics/widgets/base/ovgraphicswidget.h"

#include <QMetaProperty>
#include <QSettings>

namespace {

QString classNameOf(const QObject &object)
{
    return QString::fromLatin1(object.metaObject()->className());
}

/// Topmost first.
QList<QGraphicsWidget *> widgetsOf(const QGraphicsScene &scene)
{
    // QGraphicsScene::items() sorts by descending stacking order, and this order decides under
    // which index a widget is saved.
    QList<QGraphicsWidget *> widgets;
    const QList<QGraphicsItem *> items = scene.items();
    for (QGraphicsItem *item : items) {
        if (item->isWidget())
            widgets.append(static_cast<QGraphicsWidget *>(item));
    }
    return widgets;
}

// A key that is not stored leaves the property as it is, so older or partial settings do no harm
// to other values.
void restoreProperty(const QSettings &settings, QObject &object, const QString &key)
{
    if (settings.contains(key))
        object.setProperty(key.toLatin1().constData(), settings.value(key));
}

// Tries every property of the object, inherited ones included, in the group named after its class.
void applyClassGroup(QSettings &settings, QObject &object)
{
    settings.beginGroup(classNameOf(object));
    const QMetaObject *metaObject = object.metaObject();
    for (int i = 0; i < metaObject->propertyCount(); ++i)
        restoreProperty(settings, object, QString::fromLatin1(metaObject->property(i).name()));
    settings.endGroup();
}

} // namespace

void OvGraphicsScene::registerSessionProperty(const QString &className, const QString &key)
{
    QStringList &keys = d->sessionProperties[className];
    if (!keys.contains(key))
        keys.append(key);
}

const QMap<QString, QStringList> &OvGraphicsScene::sessionProperties() const
{
    return d->sessionProperties;
}

// Groups the objects by the name under which they are stored. Within a class only the position
// tells widgets apart, so a session fits again only if the same widgets are stacked in the same
// order.
QMap<QString, QList<QObject *>> OvGraphicsScene::sessionObjects()
{
    QMap<QString, QList<QObject *>> objects;
    objects[d->sessionClassName()].append(this);
    const QList<QGraphicsWidget *> widgets = widgetsOf(*this);
    for (QGraphicsWidget *widget : widgets) {
        if (qobject_cast<OvGraphicsWidget *>(widget))
            objects[classNameOf(*widget)].append(widget);
    }
    return objects;
}

// Writes one array per class that has registered keys. QSettings counts array entries from 1, so
// the key "x" of two widgets of class W ends up as W/1/x and W/2/x.
void OvGraphicsScene::saveSession(QSettings *settings)
{
    const QMap<QString, QList<QObject *>> objects = sessionObjects();
    for (auto ofClass = objects.cbegin(); ofClass != objects.cend(); ++ofClass) {
        const QStringList keys = d->sessionProperties.value(ofClass.key());
        if (keys.isEmpty())
            continue;
        settings->beginWriteArray(ofClass.key());
        for (int i = 0; i < ofClass->size(); ++i) {
            settings->setArrayIndex(i);
            for (const QString &key : keys)
                settings->setValue(key, ofClass->at(i)->property(key.toLatin1().constData()));
        }
        settings->endArray();
    }
}

// Runs over the objects that exist now, not over the stored entries: surplus entries are ignored,
// and objects without an entry keep their values.
void OvGraphicsScene::restoreSession(QSettings *settings)
{
    const QMap<QString, QList<QObject *>> objects = sessionObjects();
    for (auto ofClass = objects.cbegin(); ofClass != objects.cend(); ++ofClass) {
        const QStringList keys = d->sessionProperties.value(ofClass.key());
        settings->beginReadArray(ofClass.key());
        for (int i = 0; i < ofClass->size(); ++i) {
            settings->setArrayIndex(i);
            for (const QString &key : keys)
                restoreProperty(*settings, *ofClass->at(i), key);
        }
        settings->endArray();
    }
    // Without this, the defaults set for the next processor would overwrite what has just been
    // restored.
    d->skipNextRestoreDefaults = true;
    // A restored unit may have requested an adjustment, which would change the restored levels at
    // the next sweep.
    d->autoAdjustOnce = false;
}

// Unlike restoreSession(), this uses one group per class and no registered keys, so all widgets of
// a class receive the same values.
void OvGraphicsScene::applyProperties(QSettings *settings)
{
    applyClassGroup(*settings, *this);
    const QList<QGraphicsWidget *> widgets = widgetsOf(*this);
    for (QGraphicsWidget *widget : widgets)
        applyClassGroup(*settings, *widget);
}
