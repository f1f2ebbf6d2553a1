/*
 * Keeps the list of plot scene types and makes scenes from it by id. The queries first call
 * registerDefaultScenes(), which fills the list only while it is empty, and then search it or copy
 * from it. Built-in types use their class name as id, which lets findLabel() get from a scene
 * object back to its entry. The list is shared by the whole process and has no lock.
 */
#include "graphics/scenes/base/ovgraphicsscenefactory.h"

#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"
#include "graphics/scenes/plots/ovgraphicshistogramscene.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/scenes/plots/ovgraphicswaterfallscene.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

struct SceneType
{
    OvGraphicsSceneInfo info;
    OvGraphicsSceneFactory::Creator create;
};

// A local static is built on first use, so types can be registered even from the initialisers of
// other static objects.
std::vector<SceneType> &registry()
{
    static std::vector<SceneType> types;
    return types;
}

// Null if the id is unknown. The pointer leads into the vector and must not be kept, as the next
// registration may move the entries.
const SceneType *findType(const QString &id)
{
    const std::vector<SceneType> &types = registry();
    const auto found =
        std::find_if(types.begin(), types.end(), [&](const SceneType &type) { return type.info.id == id; });
    return found != types.end() ? &*found : nullptr;
}

// Takes the id from the scene's meta-object. A class without Q_OBJECT would inherit its base's
// name, and the registration would fail if that is already taken. The texts are read as Latin-1.
template<typename Scene>
void registerBuiltIn(const char *label, const char *description, const char *iconName)
{
    const QIcon icon = iconName ? QIcon(QStringLiteral(":/icons/32x32/%1.png").arg(QLatin1String(iconName))) : QIcon();
    OvGraphicsSceneFactory::registerScene(QLatin1String(Scene::staticMetaObject.className()), QLatin1String(label),
                                          QLatin1String(description), icon,
                                          [](QObject *parent) -> OvGraphicsScene * { return new Scene(parent); });
}

} // namespace

bool OvGraphicsSceneFactory::registerScene(const QString &id, const QString &label, const QString &description,
                                           const QIcon &icon, Creator creator)
{
    if (findType(id))
        return false;
    // Appended, so that the list keeps the order of registration.
    registry().push_back({{id, label, description, icon}, creator});
    return true;
}

void OvGraphicsSceneFactory::registerDefaultScenes()
{
    if (!registry().empty())
        return;
    // The macro only marks the label for translation, with the class name as context. The label is
    // stored untranslated, and findLabel() translates it later with the same context.
    registerBuiltIn<OvGraphicsSpectrumScene>(QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Spectrum"),
                                             "A Spectrum Graphic", "chart_line");
    registerBuiltIn<OvGraphicsWaterfallScene>(QT_TRANSLATE_NOOP("OvGraphicsWaterfallScene", "Waterfall"),
                                              "A Waterfall Graphic", "chart_area");
    registerBuiltIn<OvGraphicsLimitScene>(QT_TRANSLATE_NOOP("OvGraphicsLimitScene", "Limits"), "A Limits Graphic",
                                          "chart_gantt");
    registerBuiltIn<OvGraphicsDaylogScene>(QT_TRANSLATE_NOOP("OvGraphicsDaylogScene", "Daylog"), "A Daylog Graphic",
                                           "chart_gantt");
    registerBuiltIn<OvGraphicsHistogramScene>(QT_TRANSLATE_NOOP("OvGraphicsHistogramScene", "Histogram"),
                                              "A Spectrum Histogram", "chart_gantt");
    registerBuiltIn<OvGraphicsChannelPowerScene>(QT_TRANSLATE_NOOP("OvGraphicsChannelPowerScene", "ChannelPower"),
                                                 "A ChannelPower Graphic", nullptr);
}

QList<OvGraphicsSceneInfo> OvGraphicsSceneFactory::sceneInfoList()
{
    registerDefaultScenes();
    QList<OvGraphicsSceneInfo> infos;
    for (const SceneType &type : registry())
        infos.append(type.info);
    return infos;
}

OvGraphicsScene *OvGraphicsSceneFactory::create(const QString &id, QObject *parent)
{
    registerDefaultScenes();
    const SceneType *type = findType(id);
    // A type may have been registered with a null creator; it is treated like an unknown one.
    return type && type->create ? type->create(parent) : nullptr;
}

// For an OvGraphicsWaterfallScene this finds the entry with that id, takes its label "Waterfall"
// and translates it in the context of the class name. A subclass without an entry of its own gets
// an empty string, since only the exact class name is compared.
QString OvGraphicsSceneFactory::findLabel(const OvGraphicsScene &scene)
{
    registerDefaultScenes();
    const char *className = scene.metaObject()->className();
    const SceneType *type = findType(QLatin1String(className));
    return type ? QCoreApplication::translate(className, type->info.label.toLatin1().constData()) : QString();
}
