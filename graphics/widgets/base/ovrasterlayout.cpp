/*
 * Places the tick texts, grid lines and titles of axes around a graph rectangle, in two passes.
 * layOutRaster() takes the axes in turn, measures their texts, drops those that collide and sums
 * up the padding that texts and titles need. layOutTitles() takes a graph with its padding and
 * sets the titles on the outer rim. Both measure with one shared text document and a cache of
 * sizes that holds for one font, so setFont() belongs before the layout.
 */
#include "graphics/widgets/base/ovrasterlayout_p.h"

#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"

#include <QFontMetricsF>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

/// The blank rim of a text item, which may reach beyond the graph or overlap it.
constexpr double labelInset = 4.5;
// Labels change with levels and frequencies, so the cache needs a bound; measure() empties it
// whole when this is reached.
constexpr int MaxRememberedSizes = 512;

enum class Edge { None, Left, Right, Top, Bottom };

Edge edgeOf(const OvGenericRasterAxis &axis)
{
    // The flags are tested in a fixed order, so an axis with two edges set counts for the first
    // that matches.
    const Qt::Alignment alignment = axis.alignment();
    if (alignment & Qt::AlignLeft)
        return Edge::Left;
    if (alignment & Qt::AlignRight)
        return Edge::Right;
    if (alignment & Qt::AlignTop)
        return Edge::Top;
    return alignment & Qt::AlignBottom ? Edge::Bottom : Edge::None;
}

bool standsInside(const OvGenericRasterAxis &axis)
{
    // AlignCenter consists of two flags, one horizontal and one vertical; either of them is
    // enough, and the edge flag still tells the side.
    return axis.alignment() & Qt::AlignCenter;
}

double roomAt(const QMarginsF &padding, Edge edge)
{
    switch (edge) {
    case Edge::Left:
        return padding.left();
    case Edge::Right:
        return padding.right();
    case Edge::Top:
        return padding.top();
    case Edge::Bottom:
        return padding.bottom();
    case Edge::None:
        break;
    }
    return 0.0;
}

void addRoom(QMarginsF &padding, Edge edge, double room)
{
    const auto at = [=](Edge side) { return side == edge ? room : 0.0; };
    // Edge::None matches no side and so adds nothing.
    padding += QMarginsF(at(Edge::Left), at(Edge::Top), at(Edge::Right), at(Edge::Bottom));
}

/// Most side paddings come out the same, so that plots line up and keep still when levels change.
double steadySidePadding(double needed)
{
    constexpr double Narrow = 25.0;
    constexpr double Standard = 80.0;
    // A need of 20 stays 20, needs of 30 and 60 both become 80, and 95 stays 95.
    return needed > Narrow ? std::max(needed, Standard) : needed;
}

QPointF placeBeside(const OvGenericRasterAxis &axis, const QRectF &graph, double position, const QSizeF &size)
{
    const bool inside = standsInside(axis);
    // Position 0 is the bottom of the graph, and y grows downwards. Half the height centres the
    // text on its tick: in a graph from 0 to 200, a text 20 high outside it at position 0.25 gets
    // 200 - 50 - 10 = 140.
    double y = graph.bottom() - position * graph.height() - (size.height() - (inside ? labelInset : 0.0)) * 0.5;
    // A justified axis keeps its end texts within the graph, except for their blank rim. The upper
    // limit is applied last, so a text taller than the graph is aligned at its top.
    if (axis.alignment() & Qt::AlignJustify)
        y = std::max(std::min(y, graph.bottom() - size.height() + labelInset), graph.top() - labelInset);

    if (edgeOf(axis) == Edge::Left)
        return {inside ? graph.left() : graph.left() - size.width(), y};
    return {inside ? graph.right() - size.width() : graph.right(), y};
}

QPointF placeAboveOrBelow(const OvGenericRasterAxis &axis, const QRectF &graph, double position, const QSizeF &size)
{
    double x = graph.left() + position * graph.width() - size.width() * 0.5;
    if (axis.alignment() & Qt::AlignJustify)
        x = std::max(std::min(x, graph.right() - size.width() + labelInset), graph.left() - labelInset);

    const bool inside = standsInside(axis);
    // Leaves out one blank rim, so that a text above the graph overlaps it by 4.5 and one inside
    // at the bottom reaches 4.5 below it.
    const double height = size.height() - labelInset;
    if (edgeOf(axis) == Edge::Top)
        return {x, inside ? graph.top() : graph.top() - height};
    return {x, inside ? graph.bottom() - height : graph.bottom()};
}

/// Moves \a title, laid along the \a edge of \a outer, as little as it takes to lie within it.
void keepWithin(OvRasterText &title, Edge edge, const QRectF &outer)
{
    // Turned titles stand on their top-left corner: the left one reads upwards, the right one downwards.
    const double length = title.rect.width();
    // A left title covers top - length to top, a right one top to top + length. With an outer
    // rectangle from 0 to 300 and a length of 80, the left corner must lie within 80 to 300 and
    // the right one within 0 to 220.
    switch (edge) {
    case Edge::Left:
        title.rect.moveTop(std::max(std::min(title.rect.top(), outer.bottom()), outer.top() + length));
        break;
    case Edge::Right:
        title.rect.moveTop(std::max(std::min(title.rect.top(), outer.bottom() - length), outer.top()));
        break;
    case Edge::Top:
    case Edge::Bottom:
        title.rect.moveLeft(std::max(std::min(title.rect.left(), outer.right() - length), outer.left()));
        break;
    case Edge::None:
        break;
    }
}

QLineF gridLine(const OvGenericRasterAxis &axis, const QRectF &graph, double position)
{
    if (axis.alignment() & (Qt::AlignTop | Qt::AlignBottom)) {
        const double x = graph.left() + position * graph.width();
        return {x, graph.top(), x, graph.bottom()};
    }
    // With a range of 1 this meets the middle of a text that placeBeside() puts outside the graph,
    // unless justifying moved it: position 0.25 lies three quarters of the way down.
    const double y = graph.top() + (axis.positionRange() - position) * graph.height();
    return {graph.left(), y, graph.right(), y};
}

/// Whether the text at \a position pushes aside the one before it. A resting axis keeps the text at
/// its end; a moving one keeps the texts that are about to leave it.
bool outranksPredecessor(const OvGenericRasterAxis &axis, double position)
{
    // With ten ticks and a range of 1, only positions below 0.1 win. The division is sound because
    // this is asked only for a tick of the axis, so there is at least one item.
    if (axis.isMovingRaster())
        return position < axis.positionRange() / axis.items().size();
    return position == axis.positionRange();
}

bool marksCentreFrequency(const OvGenericRasterAxis &axis, const OvRasterText &text)
{
    // Rounding to float lets a computed position that misses the middle by a tiny error still
    // count.
    return qobject_cast<const OvFrequencyRasterAxis *>(&axis)
           && float(text.axisPosition) == float(axis.positionRange() * 0.5);
}

} // namespace

void OvRasterLayout::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    // The keys hold text and emphasis but not the font, so the old sizes would be found again.
    m_sizes.clear();
}

QFont OvRasterLayout::font(bool emphasized) const
{
    QFont font = m_font;
    if (emphasized) {
        font.setItalic(true);
        font.setWeight(QFont::Bold);
    }
    return font;
}

OvRasterLayout::Raster OvRasterLayout::layOutRaster(const QList<OvGenericRasterAxis *> &axes, const QRectF &graph,
                                                    const QColor &fontColor)
{
    Raster raster;
    for (const OvGenericRasterAxis *axis : axes) {
        layOutAxis(*axis, graph, fontColor, raster);
        // The title's room comes on top of that of the texts. Its height counts at the sides too,
        // because titles there are turned by a quarter.
        if (!axis->label().isEmpty())
            addRoom(raster.padding, edgeOf(*axis), measure(axis->label()).height() - labelInset);
    }
    // Done after the loop, since later axes and titles would add to a side already widened: 60 for
    // texts and 20 for a title make 80, not 100.
    raster.padding.setLeft(steadySidePadding(raster.padding.left()));
    raster.padding.setRight(steadySidePadding(raster.padding.right()));
    return raster;
}

void OvRasterLayout::layOutAxis(const OvGenericRasterAxis &axis, const QRectF &graph, const QColor &fontColor,
                                Raster &raster)
{
    const Edge edge = edgeOf(axis);
    const bool beside = edge == Edge::Left || edge == Edge::Right;
    const bool inside = standsInside(axis);
    const QColor color = inside && axis.rasterItemColor().isValid() ? axis.rasterItemColor() : fontColor;

    // A graph squeezed to nothing has no place for a tick. The room that the texts need is measured all the same,
    // so that the graph keeps its size and the texts come back with room for it.
    const bool graphHasRoom = !graph.isEmpty();
    QVector<OvRasterText> accepted;
    double room = roomAt(raster.padding, edge);
    const QList<OvRasterItem *> ticks = axis.items();
    for (const OvRasterItem *tick : ticks) {
        const double position = tick->position();
        QString html = tick->label();
        QSizeF size = measure(html);
        if (!inside)
            room = std::max(room, beside ? size.width() : size.height() - labelInset);
        if (!graphHasRoom)
            continue;
        // A text that stands on the graph, such as the caption of a bar, is cut rather than run out of it.
        if (inside && beside && size.width() > graph.width()) {
            // elided() returns plain text, so it is escaped before it serves as HTML again. The
            // new size matters for the placing and for the collision test.
            html = elided(html, font(false), graph.width()).toHtmlEscaped();
            size = measure(html);
        }
        QPointF corner;
        if (edge != Edge::None)
            corner = beside ? placeBeside(axis, graph, position, size) : placeAboveOrBelow(axis, graph, position, size);
        // The line is added before the text is judged, so a tick whose text is dropped keeps its
        // grid line.
        if (axis.isDisplayRasterLines())
            raster.lines.append(gridLine(axis, graph, position));
        acceptUnlessCrowded(axis, {html, color, QRectF(corner, size), position}, accepted);
    }
    // Adds only the growth: an edge that has 40 and needs 55 gets 15 more. An axis that fits into
    // the room already claimed on its edge adds nothing.
    addRoom(raster.padding, edge, room - roomAt(raster.padding, edge));
    raster.texts += accepted;
}

void OvRasterLayout::acceptUnlessCrowded(const OvGenericRasterAxis &axis, OvRasterText text,
                                         QVector<OvRasterText> &accepted)
{
    // Rests on ticks that come in order along the axis, so the last accepted text is the nearest.
    // A wide text may overlap several, hence the loop; each pass either removes one or gives up
    // the new text.
    while (!accepted.isEmpty() && accepted.last().rect.intersects(text.rect)) {
        if (marksCentreFrequency(axis, text)) {
            // The centre frequency wins against its neighbours, but is emphasized only when it
            // collides. Its larger rectangle is then tested against the next text before it.
            emphasize(text);
        } else if (marksCentreFrequency(axis, accepted.last())) {
            emphasize(accepted.last());
            return;
        } else if (!outranksPredecessor(axis, text.axisPosition)) {
            return;
        }
        accepted.removeLast();
    }
    accepted.append(text);
}

void OvRasterLayout::emphasize(OvRasterText &text)
{
    text.emphasized = true;
    // Bold italic text has another size, and later collision tests go by this rectangle; its
    // top-left corner stays.
    text.rect.setSize(measure(text.html, true));
}

QVector<OvRasterText> OvRasterLayout::layOutTitles(const QList<OvGenericRasterAxis *> &axes, const QRectF &graph,
                                                   const QMarginsF &padding, const QColor &fontColor)
{
    constexpr double QuarterTurn = 90.0;
    // Each side moves out by its padding: a graph that starts at x = 100 with a left padding of 80
    // has its left titles at x = 20.
    const QRectF outer = graph + padding;

    QVector<OvRasterText> titles;
    for (const OvGenericRasterAxis *axis : axes) {
        if (axis->label().isEmpty())
            continue;
        OvRasterText title;
        title.html = QStringLiteral("<b>%1</b>").arg(axis->label());
        title.color = fontColor;
        title.rect.setSize(measure(title.html));
        // A title longer than its side is cut. One that has no graph yet has not been given its size.
        const Edge edge = edgeOf(*axis);
        const bool upright = edge == Edge::Left || edge == Edge::Right;
        const double room = upright ? outer.height() : outer.width();
        if (!graph.isEmpty() && title.rect.width() > room)
            shorten(title, room);

        // Taken after the shortening, which changes the width.
        const double halfLength = title.rect.width() * 0.5;
        switch (edge) {
        case Edge::Left:
            // The turned title runs upwards from its corner, so the corner goes half a length
            // below the centre: centre 150 and length 80 give 190, and the title spans 110 to 190.
            title.rotation = -QuarterTurn;
            title.rect.moveTo(outer.left(), graph.center().y() + halfLength);
            break;
        case Edge::Right:
            // Turned this way, the title runs down from its corner and its height extends to the
            // left, which keeps it inside the right rim.
            title.rotation = QuarterTurn;
            title.rect.moveTo(outer.right(), graph.center().y() - halfLength);
            break;
        case Edge::Top:
            title.rect.moveTo(graph.center().x() - halfLength, outer.top());
            break;
        case Edge::Bottom:
            title.rect.moveTo(graph.center().x() - halfLength, outer.bottom() - title.rect.height());
            break;
        case Edge::None:
            break;
        }
        if (!graph.isEmpty())
            keepWithin(title, edge, outer);
        titles.append(title);
    }
    return titles;
}

void OvRasterLayout::shorten(OvRasterText &title, double width)
{
    // The title is shown bold, so it must be cut by bold metrics. Eliding strips the tags, which
    // is why they are put back around the result.
    QFont bold = font(false);
    bold.setBold(true);
    title.html = QStringLiteral("<b>%1</b>").arg(elided(title.html, bold, width).toHtmlEscaped());
    title.rect.setSize(measure(title.html));
}

QString OvRasterLayout::elided(const QString &html, const QFont &font, double width) const
{
    // The document keeps a margin on both sides of its text: with 4 each, a width of 100 leaves 92
    // for the letters.
    const double margins = 2.0 * m_document.documentMargin();
    const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(width - margins, 0.0));
}

QSizeF OvRasterLayout::measure(const QString &html, bool emphasized)
{
    const QPair<QString, bool> key(html, emphasized);
    const auto known = m_sizes.constFind(key);
    if (known != m_sizes.constEnd())
        return *known;

    // Callers receive sizes by value, so emptying the cache costs nothing but new measurements.
    if (m_sizes.size() >= MaxRememberedSizes)
        m_sizes.clear();
    // No text width is set on the document, so lines do not wrap and the size is the natural one.
    m_document.setDefaultFont(font(emphasized));
    m_document.setHtml(html);
    return *m_sizes.insert(key, m_document.size());
}
