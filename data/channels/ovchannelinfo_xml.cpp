// Channel trees as XML range elements, and profiles as channel trees.

#include "data/channels/ovchannelinfo.h"

#include "core/sweep/profiles/ovprofile.h"
#include "core/values/ovsettings.h"
#include "core/values/ovxml.h"
#include "data/channels/ovchannelinfo_p.h"
#include "data/ovchildelements_p.h"
#include "data/ovdatalogging_p.h"

#include <QDomDocument>

#include <memory>

namespace {

/// Element names are read in any letter case.
namespace Tag {
const QLatin1String Range("Range");
const QLatin1String Begin("begin");
const QLatin1String End("end");
const QLatin1String Color("color");
const QLatin1String Comment("comment");
const QLatin1String Mirror("mirror");
const QLatin1String Channels("channels");
} // namespace Tag

namespace Attribute {
const QLatin1String Label("label");
const QLatin1String Type("type");
const QLatin1String Selectable("selectable");
const QLatin1String Mode("mode");
} // namespace Attribute

const QLatin1String RelativeMode("relative");
const QLatin1String DefaultWidth("5 MHz");
const QLatin1String Zero("0");
const QLatin1String One("1");

bool hasTag(const QDomElement &element, QLatin1String tag)
{
    return element.tagName().compare(tag, Qt::CaseInsensitive) == 0;
}

QDomElement textElement(QDomDocument document, const QString &tag, const QString &text)
{
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(text));
    return element;
}

/// Empty for the types that are written without the attribute.
QString typeToText(OvChannelInfo::RangeType type)
{
    switch (int(type)) {
    case OvChannelInfo::Direction:
        return QStringLiteral("direction");
    case OvChannelInfo::Provider:
        return QStringLiteral("provider");
    case OvChannelInfo::Channel:
    case OvChannelInfo::AnyChannel:
    case OvChannelInfo::AnyChannel | OvChannelInfo::Provider:
        return QStringLiteral("channel");
    case OvChannelInfo::AutoChannel:
        return QStringLiteral("autochannel");
    default:
        return QString();
    }
}

/// Generated channels come back as Generic, so that the next expansion does not delete them.
OvChannelInfo::RangeType typeFromText(const QString &text)
{
    for (const auto type : {OvChannelInfo::Direction, OvChannelInfo::Provider, OvChannelInfo::Channel}) {
        if (text.compare(typeToText(type), Qt::CaseInsensitive) == 0)
            return type;
    }
    return OvChannelInfo::Generic;
}

/// Unlike everywhere else in the format, a bare number means megahertz at the edges of a range.
OvFrequency edgeFromText(const QString &text)
{
    if (OvFrequency::unitForSuffix(text.toLatin1().constData()) != OvFrequency::NoUnit)
        return OvFrequency(text);
    return OvFrequency(text.toDouble(), OvFrequency::MHz);
}

/// Whether the elements below \a element nest no deeper than \a maxDepth, counting \a element. Walks without
/// recursion, so that a deeper tree is measured safely before anything recursive touches it.
bool isWithinDepth(const QDomElement &element, int maxDepth)
{
    int depth = 1;
    QDomElement node = element;
    while (!node.isNull()) {
        if (const QDomElement child = node.firstChildElement(); !child.isNull()) {
            if (++depth > maxDepth)
                return false;
            node = child;
            continue;
        }
        // Up to the next element in document order, without leaving \a element.
        while (node != element && node.nextSiblingElement().isNull()) {
            node = node.parentNode().toElement();
            --depth;
        }
        node = node == element ? QDomElement() : node.nextSiblingElement();
    }
    return true;
}

QDomElement definitionToElement(QDomDocument &document, const QVariantMap &definition, const OvChannelInfo &range)
{
    QDomElement element = document.createElement(Tag::Channels);
    const auto write = [&](const QString &key) { element.setAttribute(key, definition.value(key).toString()); };
    const auto writeUnless = [&](const QString &key, const QString &implied) {
        if (definition.value(key).toString() != implied)
            write(key);
    };
    writeUnless(DefinitionKey::Start, frequencyToText(range.beginFrequency()));
    write(DefinitionKey::Width);
    writeUnless(DefinitionKey::Space, frequencyToText(OvFrequency()));
    writeUnless(DefinitionKey::First, One);
    write(DefinitionKey::Count);
    writeUnless(DefinitionKey::Step, One);

    const auto color = definition.value(DefinitionKey::Color).value<QColor>();
    if (color.isValid() && color != range.color())
        element.setAttribute(DefinitionKey::Color, color.name());
    return element;
}

QVariantMap definitionFromElement(const QDomElement &element, const OvChannelInfo &range)
{
    const auto frequency = [&](const QString &key, const QString &implied) {
        return frequencyToText(OvFrequency(element.attribute(key, implied)));
    };
    const auto number = [&](const QString &key) { return element.attribute(key, One).toInt(); };
    const QColor ownColor(element.attribute(DefinitionKey::Color));
    return {
        {DefinitionKey::Start, frequency(DefinitionKey::Start, frequencyToText(range.beginFrequency()))},
        {DefinitionKey::Width, frequency(DefinitionKey::Width, DefaultWidth)},
        {DefinitionKey::Space, frequency(DefinitionKey::Space, Zero)},
        {DefinitionKey::First, number(DefinitionKey::First)},
        {DefinitionKey::Count, number(DefinitionKey::Count)},
        {DefinitionKey::Step, number(DefinitionKey::Step)},
        {DefinitionKey::Color, ownColor.isValid() ? QVariant(ownColor) : range.data(OvChannelInfo::ColorColumn)},
    };
}

void shiftChannelStarts(const QDomElement &parent, const OvFrequency &offset)
{
    for (QDomElement &child : childElements(parent)) {
        if (hasTag(child, Tag::Channels) && child.hasAttribute(DefinitionKey::Start)) {
            const OvFrequency start(child.attribute(DefinitionKey::Start));
            child.setAttribute(DefinitionKey::Start, frequencyToText(start + offset));
        }
        shiftChannelStarts(child, offset);
    }
}

/// A copy of \a element, from which \a range is being read, moved so that it begins at \a begin.
QDomElement mirroredElement(const QDomElement &element, const OvChannelInfo &range, const OvFrequency &begin)
{
    const OvFrequency offset = begin - range.beginFrequency();
    const auto edge = [&](QLatin1String tag, const OvFrequency &frequency) {
        return textElement(element.ownerDocument(), tag, frequencyToText(frequency));
    };

    QDomElement copy = element.cloneNode(true).toElement();
    bool hasBegin = false;
    for (const QDomElement &child : childElements(copy)) {
        if (hasTag(child, Tag::Begin)) {
            copy.replaceChild(edge(Tag::Begin, begin), child);
            hasBegin = true;
        } else if (hasTag(child, Tag::End)) {
            copy.replaceChild(edge(Tag::End, range.endFrequency() + offset), child);
        } else if (hasTag(child, Tag::Mirror)) {
            copy.removeChild(child);
        }
    }
    // A range that begins at 0 Hz is written without the element.
    if (!hasBegin)
        copy.insertBefore(edge(Tag::Begin, begin), QDomNode());
    shiftChannelStarts(copy, offset);
    return copy;
}

QDomElement profileToRange(QDomDocument &document, const OvProfile &profile)
{
    const QDomElement channelData = profile.channelData();
    QDomElement range =
        channelData.isNull() ? document.createElement(Tag::Range) : document.importNode(channelData, true).toElement();
    range.setTagName(Tag::Range);

    // The last element of a name wins: the edges of the channel data, but the profile's description.
    range.insertBefore(textElement(document, Tag::End, frequencyToText(profile.end())), QDomNode());
    range.insertBefore(textElement(document, Tag::Begin, frequencyToText(profile.begin())), QDomNode());
    const QString language = OvSettings::language();
    range.setAttribute(Attribute::Label, profile.label(language));
    if (const QString description = profile.description(language); !description.isEmpty())
        range.appendChild(textElement(document, Tag::Comment, description));
    return range;
}

} // namespace

/// Reads range elements. Their children count in document order: each sees only what came before it.
class OvChannelInfo::XmlReader
{
public:
    XmlReader(bool expandMirrors, bool processDefinitions)
        : m_expandMirrors(expandMirrors)
        , m_processDefinitions(processDefinitions)
    {
    }

    QList<OvChannelInfo *> readRange(const QDomElement &element, OvChannelInfo *parent, bool selectable) const;

private:
    QList<OvChannelInfo *> readMirror(const QDomElement &mirror, const QDomElement &element,
                                      OvChannelInfo &range) const;
    static void readProperty(const QDomElement &element, OvChannelInfo &range);

    bool m_expandMirrors;
    bool m_processDefinitions;
};

QList<OvChannelInfo *> OvChannelInfo::XmlReader::readRange(const QDomElement &element, OvChannelInfo *parent,
                                                           bool selectable) const
{
    if (!parent || !hasTag(element, Tag::Range))
        return {};

    auto range =
        std::make_unique<OvChannelInfo>(parent, typeFromText(element.attribute(Attribute::Type)), OvFrequency(),
                                        OvFrequency(), element.attribute(Attribute::Label), selectable);
    QList<OvChannelInfo *> created;
    for (const QDomElement &child : childElements(element)) {
        if (hasTag(child, Tag::Range))
            readRange(child, range.get(), child.attribute(Attribute::Selectable, Zero) != Zero);
        else if (hasTag(child, Tag::Mirror))
            created += readMirror(child, element, *range);
        else
            readProperty(child, *range);

        const bool aboveParent =
            hasTag(child, Tag::Begin) && !parent->m_end.isNull() && range->m_begin >= parent->m_end;
        const bool belowParent =
            hasTag(child, Tag::End) && !parent->m_begin.isNull() && range->m_end <= parent->m_begin;
        if (aboveParent || belowParent)
            return created;
    }

    if (m_processDefinitions)
        range->processChannelDefinitions(true, false);
    parent->appendChild(range.get());
    created.append(range.release());
    return created;
}

/// Returns the mirrored copy of \a range, whose own element is \a element, if one is made.
QList<OvChannelInfo *> OvChannelInfo::XmlReader::readMirror(const QDomElement &mirror, const QDomElement &element,
                                                            OvChannelInfo &range) const
{
    OvFrequency begin(mirror.text());
    if (mirror.attribute(Attribute::Mode, RelativeMode) == RelativeMode)
        begin += range.m_begin;

    if (m_expandMirrors)
        return readRange(mirroredElement(element, range, begin), range.m_parent, range.m_selectable);
    range.m_mirrorBegin = begin;
    return {};
}

void OvChannelInfo::XmlReader::readProperty(const QDomElement &element, OvChannelInfo &range)
{
    if (hasTag(element, Tag::Begin))
        range.m_begin = edgeFromText(element.text());
    else if (hasTag(element, Tag::End))
        range.m_end = edgeFromText(element.text());
    else if (hasTag(element, Tag::Color))
        range.m_color = element.text();
    else if (hasTag(element, Tag::Comment))
        range.m_comment = element.text();
    else if (hasTag(element, Tag::Channels))
        range.m_definitions.append(definitionFromElement(element, range));
}

QList<OvChannelInfo *> OvChannelInfo::processXmlElement(QDomElement *element, OvChannelInfo *parent, bool selectable,
                                                        bool expandMirrors, bool processDefinitions)
{
    if (!element)
        return {};
    // Reading recurses into nested ranges, and a mirror copies and walks the whole element.
    if (!isWithinDepth(*element, Ov::MaxXmlDepth)) {
        qCWarning(lcOvData, "Channel range \"%s\" refused: %s", qUtf8Printable(element->attribute(Attribute::Label)),
                  qUtf8Printable(Ov::xmlDepthMessage()));
        return {};
    }
    return XmlReader(expandMirrors, processDefinitions).readRange(*element, parent, selectable);
}

bool OvChannelInfo::fromProfile(OvProfile *profile, OvChannelInfo *parent, bool expandMirrors, bool processDefinitions)
{
    if (!profile || !profile->isValid())
        return false;

    QDomDocument document;
    QDomElement range = profileToRange(document, *profile);
    const QList<OvChannelInfo *> nodes =
        processXmlElement(&range, parent, profile->showInChannelList(), expandMirrors, processDefinitions);
    for (OvChannelInfo *node : nodes)
        node->m_profileId = profile->id();
    return true;
}

QDomElement OvChannelInfo::toDomNode(QDomDocument *document) const
{
    QDomElement element = document->createElement(Tag::Range);
    if (m_selectable)
        element.setAttribute(Attribute::Selectable, One);
    if (!m_label.isEmpty())
        element.setAttribute(Attribute::Label, m_label);
    if (const QString type = typeToText(m_type); !type.isEmpty())
        element.setAttribute(Attribute::Type, type);

    const auto appendText = [&](QLatin1String tag, const QString &text) {
        element.appendChild(textElement(*document, tag, text));
    };
    if (m_begin > OvFrequency())
        appendText(Tag::Begin, frequencyToText(m_begin));
    if (m_end > OvFrequency())
        appendText(Tag::End, frequencyToText(m_end));
    if (color().isValid())
        appendText(Tag::Color, m_color.toString());
    if (!m_comment.isEmpty())
        appendText(Tag::Comment, m_comment);
    if (!m_mirrorBegin.isNull())
        appendText(Tag::Mirror, frequencyToText(m_mirrorBegin - m_begin));

    for (const OvChannelInfo *child : m_children)
        element.appendChild(child->toDomNode(document));
    for (const QVariantMap &definition : m_definitions)
        element.appendChild(definitionToElement(*document, definition, *this));
    return element;
}
