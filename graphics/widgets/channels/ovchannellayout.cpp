/*
 * Turns a tree of channel definitions into rows of coloured, labelled bands. setDefinition() keeps
 * one copy as given, to recognise the same input later, and a second one that it may expand.
 * stack() flattens the expanded tree into a list sorted by row, from which bands() picks the nodes
 * within a frequency range. The list and the bands point into the expanded tree, so they hold only
 * until setDefinition() accepts another one.
 */
#include "graphics/widgets/channels/ovchannellayout.h"

#include "data/channels/ovchannelinfo.h"

#include <algorithm>

namespace {

constexpr int BandAlpha = 120;
constexpr double TextInset = 2.0;
constexpr int NominalCharacterWidth = 10;
constexpr double TwoLineHeight = 30.0;

// OvChannelInfo::operator==() ignores the order of children, which decides the rows, and takes
// quadratic time to do so. This comparison runs whenever a plot's levels change.
bool isSameTree(const OvChannelInfo &a, const OvChannelInfo &b)
{
    // Equal child counts are part of the test, so the loop below finds each row in both trees.
    const bool sameNode = a.childCount() == b.childCount() && a.type() == b.type()
                          && a.beginFrequency() == b.beginFrequency() && a.endFrequency() == b.endFrequency()
                          && a.label() == b.label() && a.comment() == b.comment() && a.color() == b.color()
                          && a.channelDefinitions() == b.channelDefinitions()
                          && a.data(OvChannelInfo::ProfileIdColumn) == b.data(OvChannelInfo::ProfileIdColumn);
    if (!sameNode)
        return false;

    for (int row = 0; row < a.childCount(); ++row) {
        if (!isSameTree(*a.child(row), *b.child(row)))
            return false;
    }
    return true;
}

/// Neighbours get clearly different colours, none of them dark.
QColor generatedColor(int index)
{
    // Products are taken before remainders: index 4 gives red 240 % 225 + 30 = 45, green 250 - 300
    // % 255 = 205 and blue 360 % 215 + 40 = 185.
    return QColor(60 * index % 225 + 30, 250 - 75 * index % 255, 90 * index % 215 + 40, BandAlpha);
}

/// Blue, more opaque from row to row.
QColor levelColor(int level, int levelCount)
{
    // With three rows the alpha is 60, 90 and 120. The division is an integer one and needs at
    // least one row.
    return QColor(0, 0, 255, int((250 + 150 / levelCount * (level - levelCount)) * 0.6));
}

QString bandText(const OvChannelInfo &node, int level)
{
    const QString name = level > 0 ? node.label() : node.name(false);
    return node.comment().isEmpty() ? name : name + QStringLiteral(" (%1)").arg(node.comment());
}

} // namespace

bool compareByLevelLessThan(QPair<OvChannelInfo *, int> a, QPair<OvChannelInfo *, int> b)
{
    return a.second < b.second;
}

OvChannelLayout::OvChannelLayout() = default;

OvChannelLayout::~OvChannelLayout() = default;

bool OvChannelLayout::setDefinition(const OvChannelInfo *definition)
{
    // Nodes and pointers to them survive when the same tree is set again; false tells the caller
    // that nothing changed.
    if (holds(definition))
        return false;

    m_given = definition ? std::make_unique<OvChannelInfo>(*definition) : nullptr;
    m_expanded = m_given ? std::make_unique<OvChannelInfo>(*m_given) : nullptr;
    // A tree that already contains AutoChannel nodes is taken as it is.
    if (m_expanded && !m_expanded->hasChildsWithType(OvChannelInfo::AutoChannel))
        m_expanded->processChannelDefinitions(true, true);
    stack();
    return true;
}

bool OvChannelLayout::holds(const OvChannelInfo *definition) const
{
    // The pointer test covers null on an empty layout and also definition() handed back, which may
    // differ from m_given after the expansion.
    return definition == m_expanded.get() || (definition && m_given && isSameTree(*definition, *m_given));
}

void OvChannelLayout::stack()
{
    m_stacked = m_expanded ? m_expanded->stackedChannels(0) : OvChannelInfo::NodeList();
    // The stable sort keeps the order of nodes within a row.
    std::stable_sort(m_stacked.begin(), m_stacked.end(), compareByLevelLessThan);

    m_firstOfRow.clear();
    m_noColorsDefined = true;
    for (const auto &[node, level] : qAsConst(m_stacked)) {
        // Works only on the sorted list, where a new row's level equals the number of rows seen:
        // levels 0, 1, 1, 2 append the first, second and fourth node.
        if (level >= m_firstOfRow.size())
            m_firstOfRow.append(node);
        if (node->color().isValid())
            m_noColorsDefined = false;
    }
}

OvChannelInfo *OvChannelLayout::definition() const
{
    return m_expanded.get();
}

const QList<QPair<OvChannelInfo *, int>> &OvChannelLayout::stacked() const
{
    return m_stacked;
}

int OvChannelLayout::levelCount() const
{
    return m_firstOfRow.size();
}

int OvChannelLayout::matchingLevelCount(int types) const
{
    // A row is judged by its first node alone; types is a bit mask, and one common bit is enough.
    return int(std::count_if(m_firstOfRow.cbegin(), m_firstOfRow.cend(),
                             [types](const OvChannelInfo *node) { return (node->type() & types) != 0; }));
}

bool OvChannelLayout::dynamicColors() const
{
    return m_dynamicColors;
}

void OvChannelLayout::setDynamicColors(bool enabled)
{
    m_dynamicColors = enabled;
}

QList<OvChannelInfoDisplay> OvChannelLayout::bands(const OvFrequency &start, const OvFrequency &stop) const
{
    QList<OvChannelInfoDisplay> bands;
    for (int index = 0; index < m_stacked.size(); ++index) {
        const auto &[node, level] = m_stacked.at(index);
        // Nodes that merely touch the range at either end are kept.
        if (node->beginFrequency() > stop || node->endFrequency() < start)
            continue;

        // The rectangle stays empty here; textRect() and textFlags() need the caller to set it
        // first.
        OvChannelInfoDisplay band;
        band.text = bandText(*node, level);
        band.color = bandColor(index);
        band.beginFrequency = node->beginFrequency();
        band.endFrequency = node->endFrequency();
        band.channelInfo = node;
        band.level = level;
        band.index = index;
        bands.append(band);
    }
    return bands;
}

QColor OvChannelLayout::bandColor(int index) const
{
    const auto &[node, level] = m_stacked.at(index);
    QColor color = node->color();
    if (color.isValid()) {
        // Replaces the alpha of the defined colour, so that even an opaque one lets the plot show
        // through.
        color.setAlpha(BandAlpha);
        return color;
    }
    // A single defined colour in the tree switches the generated ones off for all nodes.
    return m_dynamicColors && m_noColorsDefined ? generatedColor(index) : levelColor(level, levelCount());
}

QRectF OvChannelLayout::textRect(const OvChannelInfoDisplay &band)
{
    return band.rect.adjusted(TextInset, TextInset, -TextInset, -TextInset);
}

int OvChannelLayout::textFlags(const OvChannelInfoDisplay &band)
{
    // A text that does not fit shows its beginning rather than its middle.
    const int lineCount = band.text.count(QLatin1Char('\n')) + 1;
    // A rough estimate without font metrics, averaged over the lines: 24 characters in two lines
    // fit when the band is wider than 120.
    const bool fits = band.rect.width() > band.text.size() * NominalCharacterWidth / lineCount;
    const int alignment = fits ? Qt::AlignHCenter : Qt::AlignLeft;
    return alignment | (band.rect.height() < TwoLineHeight ? Qt::TextSingleLine : Qt::TextWordWrap);
}

QString OvChannelLayout::toolTip(const OvChannelInfo &node, const QString &footer)
{
    QString comment = node.comment();
    // HTML would fold line breaks into blanks. The comment and the footer are inserted as markup.
    if (!comment.isEmpty())
        comment = QStringLiteral("<p><i>%1</i></p>").arg(comment.replace(QLatin1Char('\n'), QLatin1String("<br/>")));
    return QStringLiteral("<html><p style='white-space: pre'>%1</p>%2%3</html>").arg(node.name(true), comment, footer);
}
