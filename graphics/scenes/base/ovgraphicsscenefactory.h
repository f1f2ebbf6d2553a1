#pragma once

#include "graphics/ovgraphics_export.h"

#include <QIcon>
#include <QList>
#include <QString>

class OvGraphicsScene;
class QObject;

/// Describes one type of plot scene.
struct OvGraphicsSceneInfo
{
    QString id;    ///< unique; for the built-in types the class name of the scene
    QString label; ///< a short name, not translated
    QString description;
    QIcon icon; ///< may be null
};

/// The process-wide catalogue of plot scene types. For the GUI thread only.
class OVGRAPHICS_EXPORT OvGraphicsSceneFactory
{
public:
    /// Returns a new scene that belongs to \a parent.
    using Creator = OvGraphicsScene *(*)(QObject *parent);

    OvGraphicsSceneFactory() = delete;

    /// Adds a type; false if \a id is taken. A type that is added before the catalogue is first
    /// asked keeps the built-in ones out: call registerDefaultScenes() first to have both.
    static bool registerScene(const QString &id, const QString &label, const QString &description, const QIcon &icon,
                              Creator creator);
    /// Fills an empty catalogue with the six built-in types, as the operations below do by themselves.
    static void registerDefaultScenes();

    /// All types, in the order of their registration.
    static QList<OvGraphicsSceneInfo> sceneInfoList();
    /// A new scene of the type \a id, or null if there is no such type.
    static OvGraphicsScene *create(const QString &id, QObject *parent = nullptr);
    /// The translated label of the type that is named after the very class of \a scene, if there is one.
    static QString findLabel(const OvGraphicsScene &scene);
};
