// Channel trees as XML range elements, and profiles as channel trees.

#include "data/channels/ovchannelinfo.h"

#include "core/sweep/profiles/ovprofile.h"
#include "core/values/ovsettings.h"
#include "core/values/ovxml.h"
#include "data/channels/ovchannelinfo_p.h"
#include "data/ovchildelements_p.h"
#include "data/ovdatalogging_p.h"

#include <QDomDocument>

#include <cmath>
#include <memory>
#include <optional>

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

// The mode assumed for a mirror without the attribute; any other value makes its frequency
// absolute.
const QLatin1String RelativeMode("relative");
const QLatin1String DefaultWidth("5 MHz");
const QLatin1String Zero("0");
const QLatin1String One("1");

bool hasTag(const QDomElement &element, QLatin1String tag)
{
    return element.tagName().compare(tag, Qt::CaseInsensitive) == 0;
}

// The document is a shared handle, so the copy passed by value still creates nodes in the caller's
// document. The caller has to insert the returned element.
QDomElement textElement(QDomDocument document, const QString &tag, const QString &text)
{
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(Ov::xmlSafeText(text)));
    return element;
}

/// Empty for the types that are written without the attribute.
QString typeToText(OvChannelInfo::RangeType type)
{
    // Switched as an int because the combination with Provider is no enumerator of its own.
    // Combined channel types are written as "channel" and so come back as plain Channel.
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

/// Logs that the frequency \a text of \a range cannot be held.
std::nullopt_t refuseFrequency(const QString &text, const OvChannelInfo &range)
{
    // The label is set when the range is constructed, so it is available here before any child
    // element is read. The text is cut to 40 characters to keep the log line short.
    qCWarning(lcOvData, "Frequency \"%s\" of the range \"%s\" refused: it is out of range",
              qUtf8Printable(text.left(40)), qUtf8Printable(range.label()));
    return std::nullopt;
}

/// \a frequency, read from \a text, if OvFrequency holds it.
std::optional<OvFrequency> heldFrequency(const OvFrequency &frequency, const QString &text, const OvChannelInfo &range)
{
    if (isHeldFrequency(frequency))
        return frequency;
    return refuseFrequency(text, range);
}

/// Unlike everywhere else in the format, a bare number means megahertz at the edges of a range.
std::optional<OvFrequency> edgeFromText(const QString &text, const OvChannelInfo &range)
{
    // "935 kHz" keeps its own unit, while "935" goes on to be read as 935 MHz.
    if (OvFrequency::unitForSuffix(text.toLatin1().constData()) != OvFrequency::NoUnit)
        return heldFrequency(OvFrequency(text), text, range);
    const double megahertz = text.toDouble();
    if (!std::isfinite(megahertz))
        return refuseFrequency(text, range);
    return heldFrequency(OvFrequency(megahertz, OvFrequency::MHz), text, range);
}

/// Whether the elements below \a element nest no deeper than \a maxDepth, counting \a element. Walks without
/// recursion, so that a deeper tree is measured safely before anything recursive touches it.
bool isWithinDepth(const QDomElement &element, int maxDepth)
{
    // The element itself counts as 1. With a limit of 2, a child is still accepted at depth 2, and
    // a grandchild raises the depth to 3 and ends the walk with false.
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
        // Reaching the starting element again means that everything below it was visited. Its own
        // siblings are not part of the measurement, so the walk ends with a null node.
        node = node == element ? QDomElement() : node.nextSiblingElement();
    }
    return true;
}

// Leaves out the attributes whose value definitionFromElement() would assume anyway. The two
// functions must agree on these implied values, or a definition changes when it is written and
// read back.
QDomElement definitionToElement(QDomDocument &document, const QVariantMap &definition, const OvChannelInfo &range)
{
    QDomElement element = document.createElement(Tag::Channels);
    const auto write = [&](const QString &key) { element.setAttribute(key, definition.value(key).toString()); };
    const auto writeUnless = [&](const QString &key, const QString &implied) {
        if (definition.value(key).toString() != implied)
            write(key);
    };
    // Compared as text, so a start in another notation than that of frequencyToText() is written
    // out even if it equals the begin of the range.
    writeUnless(DefinitionKey::Start, frequencyToText(range.beginFrequency()));
    write(DefinitionKey::Width);
    writeUnless(DefinitionKey::Space, frequencyToText(OvFrequency()));
    writeUnless(DefinitionKey::First, One);
    write(DefinitionKey::Count);
    writeUnless(DefinitionKey::Step, One);

    // A definition without a colour of its own takes that of the range when read, so only a
    // differing one is written.
    const auto color = definition.value(DefinitionKey::Color).value<QColor>();
    if (color.isValid() && color != range.color())
        element.setAttribute(DefinitionKey::Color, color.name());
    return element;
}

/// Null, with a warning, if a frequency of the definition is out of range.
std::optional<QVariantMap> definitionFromElement(const QDomElement &element, const OvChannelInfo &range)
{
    QVariantMap definition;
    // Stores the frequency in the notation of frequencyToText(), whatever the file used, and
    // reports whether it could be held.
    const auto frequency = [&](const QString &key, const QString &implied) {
        const QString text = element.attribute(key, implied);
        const auto held = heldFrequency(OvFrequency(text), text, range);
        if (held)
            definition.insert(key, frequencyToText(*held));
        return held.has_value();
    };
    // In a range from 935 MHz, an element with only a width of "200 kHz" and a count of 3 gets the
    // start 935 MHz, no space, and 1 for first and step. The start is the begin read so far, so
    // the begin element has to come earlier. The first refused frequency ends the chain, which
    // leaves one warning per definition.
    if (!frequency(DefinitionKey::Start, frequencyToText(range.beginFrequency()))
        || !frequency(DefinitionKey::Width, DefaultWidth) || !frequency(DefinitionKey::Space, Zero))
        return std::nullopt;

    // A missing attribute counts as 1, but one that is present and not an integer becomes 0, the
    // result of a failed toInt().
    for (const QString &key : {DefinitionKey::First, DefinitionKey::Count, DefinitionKey::Step})
        definition.insert(key, element.attribute(key, One).toInt());
    const QColor ownColor(element.attribute(DefinitionKey::Color));
    definition.insert(DefinitionKey::Color,
                      ownColor.isValid() ? QVariant(ownColor) : range.data(OvChannelInfo::ColorColumn));
    return definition;
}

// Adds the offset to each explicit start: with 45 MHz, "935.2 MHz" becomes 980.2 MHz. Definitions
// without a start are left alone, since they take the begin of their range when read. The
// recursion relies on the depth check in processXmlElement().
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
    // A range of 890 - 915 MHz mirrored to 935 MHz has an offset of 45 MHz, and its copy ends at
    // 960 MHz.
    const OvFrequency offset = begin - range.beginFrequency();
    const auto edge = [&](QLatin1String tag, const OvFrequency &frequency) {
        return textElement(element.ownerDocument(), tag, frequencyToText(frequency));
    };

    // DOM handles share their nodes, so the edits need a deep clone; otherwise they would change
    // the element that readRange() is still going through.
    QDomElement copy = element.cloneNode(true).toElement();
    bool hasBegin = false;
    for (const QDomElement &child : childElements(copy)) {
        if (hasTag(child, Tag::Begin)) {
            copy.replaceChild(edge(Tag::Begin, begin), child);
            hasBegin = true;
        } else if (hasTag(child, Tag::End)) {
            copy.replaceChild(edge(Tag::End, range.endFrequency() + offset), child);
        } else if (hasTag(child, Tag::Mirror)) {
            // If the copy kept its mirror, reading it would mirror it again, and so on.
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
    // A node belongs to its document, so the channel data is imported as a deep copy, and the
    // profile's own data stays unchanged. Without channel data, an empty range is filled from the
    // profile alone.
    const QDomElement channelData = profile.channelData();
    QDomElement range =
        channelData.isNull() ? document.createElement(Tag::Range) : document.importNode(channelData, true).toElement();
    // The root of the channel data may have another name, but readRange() accepts nothing but a
    // range element.
    range.setTagName(Tag::Range);

    // The last element of a name wins: the edges of the channel data, but the profile's description.
    range.insertBefore(textElement(document, Tag::End, frequencyToText(profile.end())), QDomNode());
    range.insertBefore(textElement(document, Tag::Begin, frequencyToText(profile.begin())), QDomNode());
    const QString language = OvSettings::language();
    range.setAttribute(Attribute::Label, profile.label(language));
    // Appended last, so it replaces a comment from the channel data; an empty description leaves
    // that comment in place.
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

    QList<OvChannelInfo *> readRange(const QDomElement &element, OvChannelInfo *parent, bool selectable);

private:
    QList<OvChannelInfo *> readMirror(const QDomElement &mirror, const QDomElement &element, OvChannelInfo &range);
    /// False for an edge that the range cannot have.
    static bool readProperty(const QDomElement &element, OvChannelInfo &range);

    bool m_expandMirrors;
    bool m_processDefinitions;
    // Each call of processXmlElement() makes a new reader and so starts with the full budget.
    // Nested ranges and mirrored copies draw on the same one.
    qint64 m_channelBudget = MaximumGeneratedChannels; ///< shared by all ranges of one read
};

// Builds the range apart from the tree and appends it only after all its child elements were read.
// When it is dropped midway, mirrored copies made before that stay in the parent and are still
// returned.
QList<OvChannelInfo *> OvChannelInfo::XmlReader::readRange(const QDomElement &element, OvChannelInfo *parent,
                                                           bool selectable)
{
    if (!parent || !hasTag(element, Tag::Range))
        return {};

    // The node knows its parent from the start, for the checks below, but is not yet its child.
    // Until it is appended the unique_ptr owns it, so an early return destroys it together with
    // the nested ranges read so far.
    auto range =
        std::make_unique<OvChannelInfo>(parent, typeFromText(element.attribute(Attribute::Type)), OvFrequency(),
                                        OvFrequency(), element.attribute(Attribute::Label), selectable);
    QList<OvChannelInfo *> created;
    for (const QDomElement &child : childElements(element)) {
        // Nested ranges become children of this node and are not reported to the caller. Their
        // selectable flag comes from their own attribute, whereas that of the outermost range is
        // given by the caller.
        if (hasTag(child, Tag::Range))
            readRange(child, range.get(), child.attribute(Attribute::Selectable, Zero) != Zero);
        else if (hasTag(child, Tag::Mirror))
            created += readMirror(child, element, *range);
        else if (!readProperty(child, *range))
            return created;

        // In a parent of 900 - 960 MHz, a begin of 960 MHz or an end of 900 MHz drops the range,
        // while one that only partly overlaps stays. A null edge of the parent sets no limit. Each
        // edge is compared as soon as it is read, with what the parent has by then.
        const bool aboveParent =
            hasTag(child, Tag::Begin) && !parent->m_end.isNull() && range->m_begin >= parent->m_end;
        const bool belowParent =
            hasTag(child, Tag::End) && !parent->m_begin.isNull() && range->m_end <= parent->m_begin;
        if (aboveParent || belowParent)
            return created;
    }

    // Waits for the whole element, because the end of the range limits the channels and may come
    // after their definition. Nested ranges have already expanded and dropped their own
    // definitions in their own call, so this one does not generate their channels twice. Nothing
    // generated earlier has to be cleared in a new node.
    if (m_processDefinitions)
        range->expandDefinitions(true, false, m_channelBudget);
    parent->appendChild(range.get());
    // The parent owns the node from here on; release() keeps the unique_ptr from destroying it on
    // return.
    created.append(range.release());
    return created;
}

/// Returns the mirrored copy of \a range, whose own element is \a element, if one is made.
QList<OvChannelInfo *> OvChannelInfo::XmlReader::readMirror(const QDomElement &mirror, const QDomElement &element,
                                                            OvChannelInfo &range)
{
    const QString text = mirror.text();
    auto begin = heldFrequency(OvFrequency(text), text, range);
    // In relative mode the text is a distance: "45 MHz" in a range from 890 MHz gives a copy from
    // 935 MHz. The sum is checked again, as two frequencies that can be held may add up to one
    // that cannot.
    if (begin && mirror.attribute(Attribute::Mode, RelativeMode) == RelativeMode)
        begin = heldFrequency(*begin + range.m_begin, text, range);
    // The end moves by the same distance and has to be held too. Both edges are those read so far,
    // so a mirror belongs after them in the element.
    if (!begin || !heldFrequency(range.m_end + (*begin - range.m_begin), text, range))
        return {};

    // The copy becomes a sibling of the range, appended before it, and goes through the full
    // reading with its own nested ranges and definitions.
    if (m_expandMirrors)
        return readRange(mirroredElement(element, range, *begin), range.m_parent, range.m_selectable);
    // Kept as an absolute frequency, whichever mode it was read in. If a range has several
    // mirrors, the last one counts.
    range.m_mirrorBegin = *begin;
    return {};
}

// Unknown elements are ignored and leave the range valid. A repeated edge, colour or comment
// replaces the earlier one, while definitions add up.
bool OvChannelInfo::XmlReader::readProperty(const QDomElement &element, OvChannelInfo &range)
{
    const bool isBegin = hasTag(element, Tag::Begin);
    if (isBegin || hasTag(element, Tag::End)) {
        const auto edge = edgeFromText(element.text(), range);
        if (edge)
            (isBegin ? range.m_begin : range.m_end) = *edge;
        return edge.has_value();
    }
    if (hasTag(element, Tag::Color)) {
        range.m_color = element.text();
    } else if (hasTag(element, Tag::Comment)) {
        range.m_comment = element.text();
    } else if (hasTag(element, Tag::Channels)) {
        // A refused definition is left out without failing the range; only a refused edge returns
        // false.
        if (auto definition = definitionFromElement(element, range))
            range.m_definitions.append(*definition);
    }
    return true;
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

    // Needed only while reading: the resulting nodes keep no reference to the document.
    QDomDocument document;
    QDomElement range = profileToRange(document, *profile);
    const QList<OvChannelInfo *> nodes =
        processXmlElement(&range, parent, profile->showInChannelList(), expandMirrors, processDefinitions);
    // Only the nodes directly below the parent get the id, that is the range and its mirrored
    // copies, not the ranges nested in them.
    for (OvChannelInfo *node : nodes)
        node->m_profileId = profile->id();
    // True means that the profile was usable; the list of nodes may still be empty if its range
    // was dropped.
    return true;
}

// Writes the edges and the colour first, because readRange() goes by document order: the mirror,
// nested ranges and definitions that follow are interpreted by them.
QDomElement OvChannelInfo::toDomNode(QDomDocument *document) const
{
    QDomElement element = document->createElement(Tag::Range);
    if (m_selectable)
        element.setAttribute(Attribute::Selectable, One);
    if (!m_label.isEmpty())
        element.setAttribute(Attribute::Label, Ov::xmlSafeText(m_label));
    if (const QString type = typeToText(m_type); !type.isEmpty())
        element.setAttribute(Attribute::Type, type);

    const auto appendText = [&](QLatin1String tag, const QString &text) {
        element.appendChild(textElement(*document, tag, text));
    };
    // An edge at 0 Hz is left out, as a newly read range starts with that value.
    if (m_begin > OvFrequency())
        appendText(Tag::Begin, frequencyToText(m_begin));
    if (m_end > OvFrequency())
        appendText(Tag::End, frequencyToText(m_end));
    // Tests the interpreted colour but writes the stored value, so text that names no colour is
    // not written.
    if (color().isValid())
        appendText(Tag::Color, m_color.toString());
    if (!m_comment.isEmpty())
        appendText(Tag::Comment, m_comment);
    // Written as a distance, 45 MHz for a range from 890 MHz mirrored to 935 MHz. That is the
    // relative mode, which is implied and needs no attribute.
    if (!m_mirrorBegin.isNull())
        appendText(Tag::Mirror, frequencyToText(m_mirrorBegin - m_begin));

    // Generated channels that are still in the tree are written like other children, next to any
    // definitions that were kept.
    for (const OvChannelInfo *child : m_children)
        element.appendChild(child->toDomNode(document));
    for (const QVariantMap &definition : m_definitions)
        element.appendChild(definitionToElement(*document, definition, *this));
    return element;
}
