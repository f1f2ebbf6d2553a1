/*
 * Keeps a tree of frequency ranges and generates channels in it from compact definitions. A node
 * owns its children and knows its row in the parent's list, so whatever changes that list must
 * also put the rows right, because the destructor uses the row to remove the node. Definitions are
 * stored by setData() or setChannelDefinitions() and do not touch the children until
 * processChannelDefinitions() turns them into AutoChannel nodes. Comparison does the same on
 * copies, so a definition can equal the channels it stands for. channels() and stackedChannels()
 * flatten the tree into pairs of node and level.
 */
#include "data/channels/ovchannelinfo.h"

#include "data/channels/ovchannelinfo_p.h"
#include "data/ovdatalogging_p.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Bounds the rows stackInto() opens below a node; children that find no place in them are left
// out.
constexpr int MaximumStackedRows = 49;
/// Holds every 64-bit number, so that padded frequencies sort by value.
constexpr int SortKeyWidth = 20;

// The type decides the unit: 100.0 means 100 MHz, the integer 100 means 100 Hz, and anything else
// is parsed as text.
OvFrequency frequencyFromVariant(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double:
        return OvFrequency(value.toDouble(), OvFrequency::MHz);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return OvFrequency(value.toLongLong(), OvFrequency::Hz);
    default:
        return OvFrequency(value.toByteArray().constData());
    }
}

OvChannelInfo::RangeType rangeTypeFromNumber(int number)
{
    switch (number) {
    case OvChannelInfo::Direction:
    case OvChannelInfo::Provider:
    case OvChannelInfo::Channel:
    case OvChannelInfo::AutoChannel:
    case OvChannelInfo::AnyChannel:
        return OvChannelInfo::RangeType(number);
    default:
        return OvChannelInfo::Generic;
    }
}

// Keys are compared as text, in which "1000" would come before "900". Padding on the left with
// spaces, which sort before digits, puts 900 first.
QString sortKey(const OvChannelInfo &node, int column)
{
    const QString text = node.data(column).toString();
    const bool byValue = column == OvChannelInfo::StartFrequencyColumn || column == OvChannelInfo::StopFrequencyColumn;
    return byValue ? text.rightJustified(SortKeyWidth) : text;
}

template<typename Node>
void flatten(Node *node, int level, QList<QPair<Node *, int>> &nodes)
{
    nodes.append({node, level});
    for (int row = 0; row < node->childCount(); ++row)
        flatten(node->child(row), level + 1, nodes);
}

/// Whether the lists are equally long and each element of \a a has an equal in \a b.
template<typename T, typename Equal>
bool matchInAnyOrder(const QList<T> &a, const QList<T> &b, Equal equal)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i) {
        // Starting at the same position keeps the usual case, an unchanged order, linear.
        int offset = 0;
        while (offset < b.count() && !equal(a.at(i), b.at((i + offset) % b.count())))
            ++offset;
        if (offset == b.count())
            return false;
    }
    return true;
}

/// Of \a wanted channels placed from \a start at \a pitch, those that begin below \a end: all without an end.
qint64 channelsBeginningBefore(const OvFrequency &end, const OvFrequency &start, const OvFrequency &pitch,
                               qint64 wanted)
{
    // Without a positive pitch the division below gives no usable limit, so the wanted number
    // stands.
    if (end.isNull() || pitch <= OvFrequency())
        return wanted;
    if (start >= end)
        return 0;
    // From 100 to 101 at a pitch of 0.3, ceil(3.33) = 4 channels begin, the last at 100.9. One
    // that would begin exactly at the end does not count.
    const double room = std::ceil((end - start).floatValue() / pitch.floatValue());
    qint64 count = qint64(std::min(room, double(wanted)));
    // Channels are placed as start + pitch * i, whose rounding decides at the edge.
    while (count > 0 && start + pitch * double(count - 1) >= end)
        --count;
    while (count < wanted && start + pitch * double(count) < end)
        ++count;
    return count;
}

/// A copy of \a node with its definitions turned into channels; null if it has no definitions.
std::unique_ptr<OvChannelInfo> expandedCopy(const OvChannelInfo &node)
{
    if (node.channelDefinitions().isEmpty())
        return nullptr;
    auto copy = std::make_unique<OvChannelInfo>(node);
    // Drops channels generated earlier, which would otherwise appear twice, and leaves no
    // definitions behind, so comparing the copies needs no further expansion.
    copy->processChannelDefinitions(true, true);
    return copy;
}

} // namespace

OvChannelInfo::OvChannelInfo(OvChannelInfo *parent, RangeType type, const OvFrequency &begin, const OvFrequency &end,
                             const QString &label, bool selectable)
    : m_parent(parent)
    , m_begin(begin)
    , m_end(end)
    , m_type(type)
    , m_selectable(selectable)
    , m_label(label)
{
}

// Copies the whole subtree. Parent, row and guard are not taken over, as they belong to the place
// and identity of the original.
OvChannelInfo::OvChannelInfo(const OvChannelInfo &other)
    : m_begin(other.m_begin)
    , m_end(other.m_end)
    , m_mirrorBegin(other.m_mirrorBegin)
    , m_type(other.m_type)
    , m_selectable(other.m_selectable)
    , m_label(other.m_label)
    , m_comment(other.m_comment)
    , m_profileId(other.m_profileId)
    , m_color(other.m_color)
    , m_definitions(other.m_definitions)
{
    for (const OvChannelInfo *child : other.m_children)
        appendChild(new OvChannelInfo(*child));
}

OvChannelInfo::~OvChannelInfo()
{
    // A row of 0 or more means that the parent lists this node. It leaves the list here, so the
    // parent keeps no pointer to a deleted child, and the siblings behind it move up.
    if (m_row >= 0) {
        m_parent->m_children.removeAt(m_row);
        m_parent->renumberChildren(m_row);
    }
    // With the list emptied first, the children have nothing to renumber as they leave.
    const QList<OvChannelInfo *> children = std::exchange(m_children, {});
    for (OvChannelInfo *child : children) {
        // Tells the child's destructor not to remove itself from the list, which is already empty.
        child->m_row = -1;
        delete child;
    }
}

OvChannelInfo::Guard OvChannelInfo::guard(const OvChannelInfo *node)
{
    if (!node)
        return {};
    // The deleter does nothing, as the pointer must not own the node. It is made on first use and
    // kept, so later calls share the same count.
    if (!node->m_guarded)
        node->m_guarded.reset(node, [](const OvChannelInfo *) {});
    return node->m_guarded;
}

// Selectability, profile id and parent do not count.
bool OvChannelInfo::operator==(const OvChannelInfo &other) const
{
    if (m_begin != other.m_begin || m_end != other.m_end || m_type != other.m_type || m_label != other.m_label
        || m_comment != other.m_comment || m_color != other.m_color || m_mirrorBegin != other.m_mirrorBegin)
        return false;

    // The sides may hold the same channels in different forms: one a definition with a count of 3,
    // the other the 3 generated channels. Expansion makes them comparable. If the numbers of
    // definitions agree and neither side has generated channels, the cheaper direct comparison
    // will do.
    const bool mustExpand =
        m_definitions.count() != other.m_definitions.count()
        || (!m_definitions.isEmpty() && (hasChildsWithType(AutoChannel) || other.hasChildsWithType(AutoChannel)));
    if (!mustExpand)
        return hasEqualContents(other);

    const auto left = expandedCopy(*this);
    const auto right = expandedCopy(other);
    return (left ? *left : *this).hasEqualContents(right ? *right : other);
}

// Compares children recursively through operator==; the order of children and of definitions does
// not matter.
bool OvChannelInfo::hasEqualContents(const OvChannelInfo &other) const
{
    const auto equalNodes = [](const OvChannelInfo *a, const OvChannelInfo *b) { return *a == *b; };
    return matchInAnyOrder(m_children, other.m_children, equalNodes)
           && matchInAnyOrder(m_definitions, other.m_definitions, std::equal_to<>());
}

// From here on this node deletes the child. A child already in the list keeps its place.
void OvChannelInfo::appendChild(OvChannelInfo *child)
{
    if (child->m_row >= 0 && child->m_parent == this)
        return;
    child->m_parent = this;
    child->m_row = m_children.count();
    m_children.append(child);
}

void OvChannelInfo::renumberChildren(int first)
{
    for (int row = first; row < m_children.count(); ++row)
        m_children.at(row)->m_row = row;
}

// Searches the whole subtree below the node, but not the node itself.
bool OvChannelInfo::hasChildsWithType(RangeType type) const
{
    return std::any_of(m_children.cbegin(), m_children.cend(), [type](const OvChannelInfo *child) {
        return (child->m_type & type) || child->hasChildsWithType(type);
    });
}

void OvChannelInfo::sortChildren(int column, Qt::SortOrder order)
{
    std::vector<std::pair<QString, OvChannelInfo *>> keyed;
    keyed.reserve(m_children.count());
    for (OvChannelInfo *child : qAsConst(m_children)) {
        child->sortChildren(column, order);
        keyed.emplace_back(sortKey(*child, column), child);
    }
    // Stable, so children with equal keys keep their order; a descending sort then reverses them
    // too.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (order == Qt::DescendingOrder)
        std::reverse(keyed.begin(), keyed.end());
    std::transform(keyed.cbegin(), keyed.cend(), m_children.begin(), [](const auto &entry) { return entry.second; });
    renumberChildren();
}

QColor OvChannelInfo::color() const
{
    return m_color.value<QColor>();
}

QString OvChannelInfo::name(bool withRange) const
{
    QStringList labels;
    // Climbs to the root or to the first node whose profile id starts with "default"; the label of
    // that node and those above it are left out.
    for (const OvChannelInfo *node = this; node && !node->m_profileId.startsWith(QLatin1String("default"));
         node = node->m_parent)
        labels.prepend(node->m_label);

    const QString name = labels.join(QLatin1Char(' ')).trimmed();
    if (!withRange)
        return name;
    // All three texts go into one arg() call, so a "%2" inside a label is not replaced.
    return QStringLiteral("%1 (%2 - %3)").arg(name, frequencyToText(m_begin), frequencyToText(m_end)).trimmed();
}

QString OvChannelInfo::mapTypeToString(int type)
{
    switch (type) {
    case Generic:
        return QStringLiteral("Generic");
    case Direction:
        return QStringLiteral("Direction");
    case Provider:
        return QStringLiteral("Provider");
    case Channel:
    case AnyChannel:
        return QStringLiteral("Channel");
    case AutoChannel:
        return QStringLiteral("AutoChannel");
    default:
        return QStringLiteral("unknown");
    }
}

QVariant OvChannelInfo::data(int column) const
{
    switch (column) {
    case NameColumn:
        return m_label;
    case QualifiedNameColumn:
        return name(false);
    case StartFrequencyColumn:
        return m_begin.intValue();
    case StopFrequencyColumn:
        return m_end.intValue();
    case TypeColumn:
        return int(m_type);
    case SelectableColumn:
        return m_selectable;
    case ColorColumn:
        return m_color;
    case ProfileIdColumn:
        return m_profileId;
    case CommentColumn:
        return m_comment;
    case ChannelDefinitionsColumn:
        return QVariantList(m_definitions.cbegin(), m_definitions.cend());
    case MirrorFrequencyColumn:
        return m_mirrorBegin.intValue();
    default:
        return QVariant();
    }
}

// Columns without a case are ignored, among them QualifiedNameColumn, whose text is derived from
// the labels. New definitions generate nothing yet, and a changed frequency does not re-sort the
// siblings.
void OvChannelInfo::setData(Columns column, QVariant value)
{
    switch (column) {
    case NameColumn:
        m_label = value.toString();
        break;
    case StartFrequencyColumn:
        m_begin = frequencyFromVariant(value);
        break;
    case StopFrequencyColumn:
        m_end = frequencyFromVariant(value);
        break;
    case TypeColumn:
        m_type = rangeTypeFromNumber(value.toInt());
        break;
    case SelectableColumn:
        m_selectable = value.toBool();
        break;
    case ColorColumn:
        m_color = std::move(value);
        break;
    case ProfileIdColumn:
        m_profileId = value.toString();
        break;
    case CommentColumn:
        m_comment = value.toString();
        break;
    case ChannelDefinitionsColumn:
        m_definitions.clear();
        for (const QVariant &definition : value.toList())
            m_definitions.append(definition.toMap());
        break;
    case MirrorFrequencyColumn:
        m_mirrorBegin = frequencyFromVariant(value);
        break;
    default:
        break;
    }
}

void OvChannelInfo::setChannelDefinitions(QList<QVariantMap> definitions)
{
    m_definitions = std::move(definitions);
}

void OvChannelInfo::processChannelDefinitions(bool clearDefinitions, bool clearExpanded)
{
    // One budget serves the whole subtree, so the bound holds for the total and not per node.
    qint64 budget = MaximumGeneratedChannels;
    expandDefinitions(clearDefinitions, clearExpanded, budget);
}

// Old channels go first, and a node's own definitions follow its children, so newly generated
// channels are not visited. Without clearExpanded, definitions that were kept add their channels
// again on the next call.
void OvChannelInfo::expandDefinitions(bool clearDefinitions, bool clearExpanded, qint64 &budget)
{
    if (clearExpanded)
        clearExpandedAutoChannels();
    for (OvChannelInfo *child : qAsConst(m_children))
        child->expandDefinitions(clearDefinitions, clearExpanded, budget);
    for (const QVariantMap &definition : qAsConst(m_definitions))
        expandDefinition(definition, budget);
    if (clearDefinitions)
        m_definitions.clear();
}

void OvChannelInfo::expandDefinition(const QVariantMap &definition, qint64 &budget)
{
    const OvFrequency start(definition.value(DefinitionKey::Start).toString());
    const OvFrequency width(definition.value(DefinitionKey::Width).toString());
    const OvFrequency space(definition.value(DefinitionKey::Space).toString());
    // Tested below like its parts, as the sum can leave the range though both of them are within
    // it.
    const OvFrequency pitch = width + space;
    if (!isHeldFrequency(start) || !isHeldFrequency(width) || !isHeldFrequency(space) || !isHeldFrequency(pitch)) {
        qCWarning(lcOvData, "Channels of %s not generated: a frequency of their definition is out of range",
                  qUtf8Printable(name()));
        return;
    }

    const qint64 wanted = qMax<qint64>(0, definition.value(DefinitionKey::Count).toLongLong());
    const qint64 count = qMin(channelsBeginningBefore(m_end, start, pitch, wanted), budget);
    // A first number of 10 and a step of 2 label the channels 10, 12, 14. The 64 bits leave room
    // for the product with the index.
    const qint64 first = definition.value(DefinitionKey::First).toInt();
    const qint64 step = definition.value(DefinitionKey::Step).toInt();
    const auto ownColor = definition.value(DefinitionKey::Color).value<QColor>();
    const QVariant color = ownColor.isValid() ? QVariant(ownColor) : m_color;

    qint64 generated = 0;
    for (; generated < count; ++generated) {
        // Multiplying from the start keeps rounding errors from adding up and matches the test in
        // channelsBeginningBefore(). With start 100, width 0.2 and space 0.05, the third channel
        // runs from 100.5 to 100.7.
        const OvFrequency begin = start + pitch * double(generated);
        const OvFrequency end = begin + width;
        if (!isHeldFrequency(begin) || !isHeldFrequency(end))
            break;
        auto *channel =
            new OvChannelInfo(this, AutoChannel, begin, end, QString::number(first + generated * step), false);
        channel->m_color = color;
        appendChild(channel);
    }
    budget -= generated;
    if (generated < wanted)
        qCWarning(lcOvData,
                  "Channels of %s: %lld of %lld generated; the rest lie beyond its range or the bound of %lld",
                  qUtf8Printable(name()), generated, wanted, MaximumGeneratedChannels);
}

// Rebuilds the list in one pass, where leaving the removal to the destructor would renumber the
// siblings each time. Looks at direct children; expandDefinitions() reaches the deeper ones by
// recursion. Returns how many direct children were deleted.
int OvChannelInfo::clearExpandedAutoChannels()
{
    int removed = 0;
    const QList<OvChannelInfo *> children = std::exchange(m_children, {});
    for (OvChannelInfo *child : children) {
        if (child->m_type & AutoChannel) {
            child->m_row = -1;
            delete child;
            ++removed;
        } else {
            child->m_row = m_children.count();
            m_children.append(child);
        }
    }
    return removed;
}

// Starts with the node itself at the given level. The pointers stay owned by the tree and must not
// be used after a change that deletes nodes.
OvChannelInfo::NodeList OvChannelInfo::channels(int level)
{
    NodeList nodes;
    flatten(this, level, nodes);
    return nodes;
}

QList<QPair<const OvChannelInfo *, int>> OvChannelInfo::channels(int level) const
{
    QList<QPair<const OvChannelInfo *, int>> nodes;
    flatten(this, level, nodes);
    return nodes;
}

OvChannelInfo::NodeList OvChannelInfo::stackedChannels(int level) const
{
    NodeList rows;
    stackInto(rows, level);
    return rows;
}

// Spreads overlapping children over rows. With children at 0-10, 5-15 and 10-20 below level 0, row
// 1 takes the first and the third, as a range may begin where the last one ended, and row 2 takes
// the second.
void OvChannelInfo::stackInto(NodeList &rows, int level) const
{
    rows.append({const_cast<OvChannelInfo *>(this), level});

    // Of children that begin together, the later one gets the upper row.
    std::vector<const OvChannelInfo *> waiting(m_children.crbegin(), m_children.crend());
    std::stable_sort(waiting.begin(), waiting.end(), [](const OvChannelInfo *a, const OvChannelInfo *b) {
        return a->m_begin.intValue() < b->m_begin.intValue();
    });

    for (int row = level + 1; row <= level + MaximumStackedRows && !waiting.empty(); ++row) {
        OvFrequency filledUpTo;
        // exchange() empties waiting while the loop walks the old list, so children that overlap
        // can be put back for the next row.
        for (const OvChannelInfo *child : std::exchange(waiting, {})) {
            if (child->m_begin < filledUpTo) {
                waiting.push_back(child);
                continue;
            }
            child->stackInto(rows, row);
            filledUpTo = child->m_end;
        }
    }
}
