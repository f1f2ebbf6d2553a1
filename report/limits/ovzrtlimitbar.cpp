/*
 * Ties each "check" element of a limit template to one bar of the limit scene, through a table
 * that holds a keyword, a getter and a setter per bar type. Reading an element turns its keyword
 * into a type by way of a map built from that table, and apply() then calls the setter of that
 * type. In the other direction, createTemplateFromScene() asks every getter and writes one element
 * per bar.
 */
#include "report/limits/ovzrtlimitbar.h"

#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <iterator>

using namespace OvZrt;

namespace {

using Scene = OvGraphicsLimitScene;

/// By OvZrtLimitBar::Type.
constexpr struct
{
    // Must be lower case, because setTemplate() lowers the attribute before it looks it up. The
    // position of a row is its Type value, so rows and enumerators have to change together.
    const char *keyword;
    bool (Scene::*isEnabled)() const;
    void (Scene::*setEnabled)(bool);
} Bars[] = {
    {"end", &Scene::isEnabledCurrent, &Scene::setEnableCurrent},
    {"timeavg", &Scene::isEnabledAverage, &Scene::setEnableAverage},
    {"timemax", &Scene::isEnabledMaximum, &Scene::setEnableMaximum},
    {"absavg", &Scene::isEnabledMaximumAverage, &Scene::setEnableMaximumAverage},
    {"absmax", &Scene::isEnabledMaximumAbsolute, &Scene::setEnableMaximumAbsolute},
};

Attributes checkAttributes(OvZrtLimitBar::Type type, bool enabled)
{
    return {{QStringLiteral("type"), QLatin1String(Bars[type].keyword)},
            {QStringLiteral("enabled"), flagText(enabled)}};
}

} // namespace

QMap<QString, OvZrtLimitBar::Type> OvZrtLimitBar::typeMap;

void OvZrtLimitBar::setupTypeMap()
{
    if (!typeMap.isEmpty())
        return;
    for (size_t type = 0; type < std::size(Bars); ++type)
        typeMap.insert(QLatin1String(Bars[type].keyword), Type(type));
}

OvZrtLimitBar::OvZrtLimitBar(QObject *parent)
    : OvZrtObject(parent)
{
    setupTypeMap();
}

OvZrtLimitBar::Type OvZrtLimitBar::type() const
{
    return m_type;
}

bool OvZrtLimitBar::isEnabled() const
{
    return m_enabled;
}

void OvZrtLimitBar::reset()
{
    OvZrtObject::reset();
    m_type = Average;
    m_enabled = true;
    m_tokens = OvZrtTokenAttributes();
}

bool OvZrtLimitBar::isNull() const
{
    return false;
}

void OvZrtLimitBar::setTemplate(const QDomElement &element)
{
    if (element.isNull())
        return;
    m_enabled = testBoolean(element, QStringLiteral("enabled"), true);
    // An unknown or missing type leaves the type as it was.
    m_type = typeMap.value(element.attribute(QStringLiteral("type")).toLower(), m_type);
    m_tokens = OvZrtTokenAttributes(element);
}

QDomNode OvZrtLimitBar::rewriteTemplateNode(QDomElement element)
{
    setAttributes(element, checkAttributes(m_type, m_enabled));
    m_tokens.restore(element);
    return element;
}

void OvZrtLimitBar::apply(OvGraphicsLimitScene *scene) const
{
    (scene->*Bars[m_type].setEnabled)(m_enabled);
}

void OvZrtLimitBar::createTemplateFromScene(OvGraphicsLimitScene *scene, QDomElement &limit)
{
    // Static, so it may run before any bar has been constructed and filled the map.
    setupTypeMap();
    // QMap iterates by key, so the elements come in the order of the keywords: absavg, absmax,
    // end, timeavg, timemax.
    for (const Type type : qAsConst(typeMap))
        appendEmptyElement(limit, QStringLiteral("check"), checkAttributes(type, (scene->*Bars[type].isEnabled)()));
}

#include "moc_ovzrtlimitbar.cpp"
