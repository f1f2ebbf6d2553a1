/*
 * Lays out the bands of a channel definition, renders them into an image and paints that image
 * with the selected band outlined on top. Data runs from the layout through placeBands(), which
 * gives each band its rectangle, into a stored list that painting, hovering and displayRect()
 * read. updateChannels() replaces that list and drops the image when a band looks different; the
 * next paint() renders it again through drawChannels(). Setters whose effect the list does not
 * show drop the image themselves. The selection is no part of the image, so changing it costs just
 * a repaint.
 */
#include "graphics/widgets/channels/ovgraphicschannelwidget.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/channels/ovchannelinfo.h"
#include "data/display/ovcolorcontrast.h"
#include "graphics/widgets/channels/ovchannellayout.h"

#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

// Lies outside the positions in the stacked list, which count from 0.
constexpr int NoSelection = -1;
// Also the margin that updateChannels() adds on both sides of a changed area, so that a moved
// highlight leaves no remains.
constexpr double SelectionPenWidth = 5.0;
constexpr double MinimumWidthForEdgeLines = 40.0;
constexpr double MinimumWidthForText = 15.0;

// Compares what the cached image shows of a band itself. Level, index and channel type are left
// out, so a change in those alone does not count as a difference.
bool looksTheSame(const OvChannelInfoDisplay &a, const OvChannelInfoDisplay &b)
{
    return a.rect == b.rect && a.text == b.text && a.color == b.color;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// The widget owns this object, so q outlives each use of it here.
class OvGraphicsChannelWidgetPrivate
{
public:
    explicit OvGraphicsChannelWidgetPrivate(OvGraphicsChannelWidget *widget)
        : q(widget)
    {
    }

    QList<OvChannelInfoDisplay> placeBands() const;
    double position(const OvFrequency &frequency) const;
    QRectF edgeLineRect(const OvChannelInfoDisplay &band) const;
    void renderCache();
    void drawSelection(QPainter *painter) const;

    OvGraphicsChannelWidget *const q;
    OvChannelLayout layout;
    // The result of the last placeBands(). Its rectangles are in item coordinates, already zoomed
    // and clipped to the width.
    QList<OvChannelInfoDisplay> displays;
    OvGraphicsChannelWidget::ChannelOrderPolicy channelOrder = OvGraphicsChannelWidget::StackFromBottom;
    OvGraphicsChannelWidget::ChannelHeightPolicy channelHeight = OvGraphicsChannelWidget::LimitedHeight;
    QColor edgeLineColor = withAlpha(Qt::gray, 0.6);
    QColor limitLineColor = Qt::gray;
    QColor textColor = Qt::white;
    // Invalid until set, which makes drawChannels() use textColor for all texts.
    QColor backdropColor;
    // setZoomWindow() keeps zoomFrom below zoomTo, since position() divides by their difference.
    double zoomFrom = 0.0;
    double zoomTo = 1.0;
    // A position in layout.stacked(), matched against the index of a band and not against its
    // place in displays.
    int selectedIndex = NoSelection;

    /// The bands as drawn at the present size; null until the next paint renders them.
    QImage cache;
};

// Returns the bands with their rectangles filled in and changes no state, so that updateChannels()
// can compare the result with the bands before it. Without a definition there are none.
QList<OvChannelInfoDisplay> OvGraphicsChannelWidgetPrivate::placeBands() const
{
    const OvChannelInfo *definition = layout.definition();
    if (!definition)
        return {};

    // With no ready processor, or none with a cache, the definition's own range decides which
    // bands the layout returns.
    const OvVorantixVariablesCache *variables = q->isProcessorReady() ? q->processor()->cache() : nullptr;
    QList<OvChannelInfoDisplay> bands =
        variables
            ? layout.bands(variables->frequency(OvVar::StartFrequency), variables->frequency(OvVar::StopFrequency))
            : layout.bands(definition->beginFrequency(), definition->endFrequency());

    const double height = q->size().height();
    double rowHeight = height / layout.levelCount();
    // In a height of 200 with 4 levels a row would get 50 pixels; the limit cuts that to
    // MaximumRowHeight and leaves the rest of the height to the plot.
    if (channelHeight == OvGraphicsChannelWidget::LimitedHeight)
        rowHeight = std::min(rowHeight, OvChannelLayout::MaximumRowHeight);

    for (OvChannelInfoDisplay &band : bands) {
        const double left = position(band.beginFrequency);
        // Level 0 touches the chosen edge. With a height of 200 and rows of 20, level 1 starts at
        // 200 - 2 * 20 = 160 when stacked from the bottom and at 20 when stacked from the top.
        const double top = channelOrder == OvGraphicsChannelWidget::StackFromBottom
                               ? height - (band.level + 1) * rowHeight
                               : band.level * rowHeight;
        band.rect = QRectF(left, top, position(band.endFrequency) - left, rowHeight);
    }
    return bands;
}

// Maps a frequency to an x coordinate, first on the whole axis and then within the zoom window. It
// needs a definition when no processor is ready, which the early return of placeBands() ensures.
double OvGraphicsChannelWidgetPrivate::position(const OvFrequency &frequency) const
{
    const double width = q->size().width();
    double unzoomed = 0.0;
    if (q->isProcessorReady()) {
        unzoomed = q->getFrequencyPosition(frequency, width);
    } else {
        const OvFrequency begin = layout.definition()->beginFrequency();
        const double span = (layout.definition()->endFrequency() - begin).floatValue();
        // A definition without extent would divide by zero; its frequencies all stay at 0 instead.
        if (span > 0.0)
            unzoomed = (frequency - begin).floatValue() * width / span;
    }
    // With a width of 800 and a zoom from 0.25 to 0.75, an unzoomed 300 becomes (300 - 200) / 0.5
    // = 200. An unzoomed 100 gives -200 and is held at 0. A band wholly outside the window thus
    // ends up with no width, and drawChannels() skips it.
    return qBound(0.0, (unzoomed - zoomFrom * width) / (zoomTo - zoomFrom), width);
}

/// From the band across the plot to the far edge of the widget.
QRectF OvGraphicsChannelWidgetPrivate::edgeLineRect(const OvChannelInfoDisplay &band) const
{
    const QRectF &rect = band.rect;
    if (channelOrder == OvGraphicsChannelWidget::StackFromBottom)
        return QRectF(rect.x(), 0.0, rect.width(), rect.bottom());
    // Empty when the band already reaches the bottom of the widget; drawChannels() tests for that.
    return QRectF(rect.x(), rect.bottom(), rect.width(), q->size().height() - rect.bottom());
}

// Draws all bands, whatever part is exposed, because later paints reuse the image for other parts.
void OvGraphicsChannelWidgetPrivate::renderCache()
{
    // The image stays null for an empty size or when memory is short; paint() then draws directly.
    cache = QImage(q->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    if (cache.isNull())
        return;

    // A new QImage holds undefined pixels, and the plot below has to show through between the
    // bands.
    cache.fill(Qt::transparent);
    QPainter painter(&cache);
    q->drawChannels(&painter, q->rect());
}

// Looks the band up at each paint, since the list may have been laid out anew after the selection
// was made.
void OvGraphicsChannelWidgetPrivate::drawSelection(QPainter *painter) const
{
    const auto band = std::find_if(displays.cbegin(), displays.cend(), [this](const OvChannelInfoDisplay &display) {
        return display.index == selectedIndex;
    });
    // Reached without a selection, and also when the selected band is not among those laid out for
    // the present range.
    if (band == displays.cend())
        return;

    QRectF outline = band->rect;
    // Extends the outline over all rows. Stacked from the bottom in a height of 200, with 4 rows
    // of 20, a band at 160 to 180 is outlined from 120 to 180.
    outline.setTop(q->displayRect().bottom() - layout.levelCount() * band->rect.height());
    painter->setPen(QPen(Qt::cyan, SelectionPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(outline);
}

OvGraphicsChannelWidget::OvGraphicsChannelWidget(QGraphicsItem *parent)
    : OvGraphicsWidget(parent, Qt::WindowFlags())
    , d(std::make_unique<OvGraphicsChannelWidgetPrivate>(this))
{
    // Without this, hoverMoveEvent() would not be called and no tool tip would appear.
    setAcceptHoverEvents(true);
}

OvGraphicsChannelWidget::~OvGraphicsChannelWidget() = default;

OvChannelInfo *OvGraphicsChannelWidget::channelInfo() const
{
    return d->layout.definition();
}

void OvGraphicsChannelWidget::setChannelInfo(const OvChannelInfo *ci)
{
    // On false the bands, the image and the selection stay as they are.
    if (!d->layout.setDefinition(ci))
        return;

    // Bands that look alike may still differ in their types, and with those in their edge lines.
    d->cache = QImage();
    updateChannels();
    update();
}

// Compares old and new bands pair by pair, so a call that moves nothing costs neither a rendering
// nor a repaint.
void OvGraphicsChannelWidget::updateChannels()
{
    const QList<OvChannelInfoDisplay> previous = std::exchange(d->displays, d->placeBands());
    // With another number of bands the pairs no longer correspond, and the selected index may mean
    // another band, so everything starts afresh.
    if (previous.size() != d->displays.size()) {
        d->selectedIndex = NoSelection;
        d->cache = QImage();
        update();
        return;
    }

    QRectF changed;
    for (int i = 0; i < previous.size(); ++i) {
        if (!looksTheSame(previous.at(i), d->displays.at(i)))
            changed |= previous.at(i).rect | d->displays.at(i).rect;
    }
    if (changed.isNull())
        return;

    // The edge lines of a band run across the whole height, and the highlight is wider than it.
    d->cache = QImage();
    // A change from x 100 to 150 repaints 95 to 155.
    update(changed.x() - SelectionPenWidth, 0.0, changed.width() + 2 * SelectionPenWidth, size().height());
}

void OvGraphicsChannelWidget::setZoomWindow(double from, double to)
{
    // Also false when either value is NaN, so the whole axis is shown then too.
    const bool valid = from < to;
    d->zoomFrom = valid ? from : 0.0;
    d->zoomTo = valid ? to : 1.0;
}

// Compares values instead of pointers, because the layout works on its own copy of the definition.
void OvGraphicsChannelWidget::selectChannelInfo(const OvChannelInfo *ci)
{
    const auto &stacked = d->layout.stacked();
    const auto match = std::find_if(stacked.cbegin(), stacked.cend(), [ci](const auto &entry) {
        const OvChannelInfo *node = entry.first;
        return ci && node->beginFrequency() == ci->beginFrequency() && node->endFrequency() == ci->endFrequency()
               && node->label() == ci->label();
    });
    // With a null ci nothing matches, which clears the selection.
    d->selectedIndex = match == stacked.cend() ? NoSelection : int(match - stacked.cbegin());
    update();
}

QRectF OvGraphicsChannelWidget::displayRect() const
{
    const auto highest = std::min_element(d->displays.cbegin(), d->displays.cend(),
                                          [](const auto &a, const auto &b) { return a.rect.y() < b.rect.y(); });
    // Without bands the area starts one pixel above the widget and so covers all of it. The bottom
    // is the widget's height in either case.
    const double top = highest == d->displays.cend() ? -1.0 : highest->rect.y();
    return QRectF(0.0, top, size().width(), size().height() - top);
}

OvGraphicsChannelWidget::ChannelOrderPolicy OvGraphicsChannelWidget::channelOrder() const
{
    return d->channelOrder;
}

void OvGraphicsChannelWidget::setChannelOrder(ChannelOrderPolicy newOrder)
{
    d->channelOrder = newOrder;
    // A single row of full height has the same rectangle in both orders, so updateChannels() would
    // keep the image although the edge lines depend on the order.
    d->cache = QImage();
    updateChannels();
}

OvGraphicsChannelWidget::ChannelHeightPolicy OvGraphicsChannelWidget::channelHeight() const
{
    return d->channelHeight;
}

void OvGraphicsChannelWidget::setChannelHeight(ChannelHeightPolicy newHeight)
{
    d->channelHeight = newHeight;
    updateChannels();
}

bool OvGraphicsChannelWidget::dynamicColors() const
{
    return d->layout.dynamicColors();
}

void OvGraphicsChannelWidget::setDynamicColors(bool enabled)
{
    d->layout.setDynamicColors(enabled);
    // New colours show up in the comparison there, which then drops the image.
    updateChannels();
}

QColor OvGraphicsChannelWidget::textColor() const
{
    return d->textColor;
}

void OvGraphicsChannelWidget::setTextColor(const QColor &newColor)
{
    d->textColor = newColor;
    d->cache = QImage();
    // Texts lie within their bands, so nothing above the highest band needs a repaint.
    update(displayRect());
}

QColor OvGraphicsChannelWidget::backdropColor() const
{
    return d->backdropColor;
}

void OvGraphicsChannelWidget::setBackdropColor(const QColor &color)
{
    d->backdropColor = color;
    d->cache = QImage();
    update();
}

QColor OvGraphicsChannelWidget::limitLineColor() const
{
    return d->limitLineColor;
}

void OvGraphicsChannelWidget::setLimitLineColor(const QColor &newColor)
{
    d->limitLineColor = newColor;
    // An opacity of 0.8 gives edge lines of 0.4. The initial colours do not follow this ratio:
    // there the edge lines have 0.6 beside an opaque gray.
    d->edgeLineColor = withAlpha(newColor, newColor.alphaF() * 0.5);
    d->cache = QImage();
    update();
}

// Paints in passes over all bands: fills, edge lines, outlines, texts. Done band by band, the fill
// of one could cover the outline or text of its neighbour.
void OvGraphicsChannelWidget::drawChannels(QPainter *p, QRectF updateRect)
{
    // The pointers stay valid because nothing here alters the list, and qAsConst keeps the loops
    // from detaching it.
    QVector<const OvChannelInfoDisplay *> bands;
    for (const OvChannelInfoDisplay &band : qAsConst(d->displays)) {
        if (!band.rect.isEmpty() && band.rect.intersects(updateRect))
            bands.append(&band);
    }

    for (const OvChannelInfoDisplay *band : qAsConst(bands))
        p->fillRect(band->rect, band->color);

    // Where channels overlap in several rows, a line for each would hide the plot.
    const bool channelsOverlap = d->layout.matchingLevelCount(OvChannelInfo::AnyChannel) > 1;
    // A mask of 0 matches no type, so without overlap just the width decides who gets lines.
    const int typesWithoutLines = channelsOverlap ? OvChannelInfo::Provider | OvChannelInfo::AnyChannel : 0;
    p->setPen(d->edgeLineColor);
    p->setBrush(Qt::NoBrush);
    for (const OvChannelInfoDisplay *band : qAsConst(bands)) {
        if (band->rect.width() <= MinimumWidthForEdgeLines || (band->channelInfo->type() & typesWithoutLines))
            continue;
        const QRectF lines = d->edgeLineRect(*band);
        if (!lines.isEmpty() && lines.intersects(updateRect))
            p->drawRect(lines);
    }

    p->setPen(d->limitLineColor);
    for (const OvChannelInfoDisplay *band : qAsConst(bands))
        p->drawRect(band->rect);

    p->setPen(d->textColor);
    for (const OvChannelInfoDisplay *band : qAsConst(bands)) {
        // The pen is chosen anew for each band here, as the contrast depends on the band's colour;
        // otherwise the pen set before the loop stays.
        if (d->backdropColor.isValid())
            p->setPen(OvColorContrast::textColorOn(OvColorContrast::shownOver(band->color, d->backdropColor)));
        if (band->rect.width() > MinimumWidthForText)
            p->drawText(OvChannelLayout::textRect(*band), OvChannelLayout::textFlags(*band), band->text);
    }
}

void OvGraphicsChannelWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsWidget::paint(painter, option, widget);
    if (d->displays.isEmpty())
        return;

    // Comparing the sizes catches a resize even before updateChannels() has run.
    if (d->cache.isNull() || d->cache.size() != size().toSize())
        d->renderCache();
    if (d->cache.isNull())
        drawChannels(painter, option->rect);
    else
        painter->drawImage(QPointF(0.0, 0.0), d->cache);
    d->drawSelection(painter);
}

void OvGraphicsChannelWidget::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    // The first band in the list that contains the cursor wins.
    for (const OvChannelInfoDisplay &band : qAsConst(d->displays)) {
        if (band.rect.contains(event->pos())) {
            const QString hint = QStringLiteral("</br>%1").arg(tr("You can use rubberband selection to zoom in"));
            setToolTip(OvChannelLayout::toolTip(*band.channelInfo, hint));
            return;
        }
    }
    // Otherwise the tip of the last band would remain over empty parts of the plot.
    setToolTip(QString());
}

#include "moc_ovgraphicschannelwidget.cpp"
