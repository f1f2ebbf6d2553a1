// The raster widget's layout and painting: tick texts, titles, grid and graph rectangle.

#include "graphics/widgets/base/ovgraphicsrasterwidget_p.h"

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

#include <QGraphicsScene>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

constexpr int VerticalTickSpacing = 20;
constexpr int HorizontalTickSpacing = 50;

/// Gives \a axis about one division per \a spacing pixels: 2, 5 or a multiple of 10.
void fitDivisions(OvGenericRasterAxis &axis, double length, int spacing)
{
    // The spacing is compared in whole pixels, so 405 pixels with 20 ticks already count as 20
    // apart and keep their divisions.
    if (Ov::saturatingCast<int>(length / axis.tickCount()) == spacing)
        return;
    const int fitting = Ov::saturatingCast<int>(length / spacing);
    // At a spacing of 20, a length of 470 fits 23 divisions and gets 20, 130 fits 6 and gets 5,
    // and 90 fits 4 and gets 2.
    axis.setPrecision(fitting >= 10 ? fitting / 10 * 10 : fitting >= 5 ? 5 : 2);
}

/// Draws horizontal and vertical \a lines. Filling rows of pixels is several times quicker than
/// stroking them, and gives the same picture for a plain pen on an unscaled painter.
void drawGridLines(QPainter &painter, const QVector<QLineF> &lines)
{
    const QPen pen = painter.pen();
    const QTransform toDevice = painter.deviceTransform();
    if (pen.style() != Qt::SolidLine || pen.widthF() != 1.0 || toDevice.type() > QTransform::TxTranslate) {
        painter.drawLines(lines);
        return;
    }

    // Rounding has to happen in device pixels. With an offset of 0.4, a point at 10.7 falls into
    // device pixel 11 and is returned as 10.6, which the painter maps exactly onto that pixel.
    const QPointF offset(toDevice.dx(), toDevice.dy());
    const auto pixelAt = [&](const QPointF &point) {
        return QPointF(std::floor(point.x() + offset.x()), std::floor(point.y() + offset.y())) - offset;
    };
    // A line has no thickness as a rectangle, so one pixel is added to the right and at the
    // bottom. This also covers the end pixel: 10 to 60 fills 10 to 61. Normalizing first admits
    // lines that run backwards.
    for (const QLineF &line : lines)
        painter.fillRect(QRectF(pixelAt(line.p1()), pixelAt(line.p2())).normalized().adjusted(0, 0, 1, 1), pen.brush());
}

} // namespace

void OvGraphicsRasterWidgetPrivate::showTexts(TextItems &items, const QVector<OvRasterText> &texts)
{
    // Items move from spare back into items as their words are found again. The hash allows
    // duplicates, so two axes can both show the same text with an item of their own.
    TextItems spare = std::exchange(items, {});
    for (const OvRasterText &text : texts) {
        QGraphicsTextItem *item = spare.take(text.html);
        if (!item) {
            item = q->createTextItem(text.html, text.color);
            // Blitting a picture of the text is quicker than drawing it for every frame.
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
        const QFont font = rasterLayout.font(text.emphasized);
        // Setting a font lays the text document out again, which an unchanged font can do without.
        if (item->font() != font)
            item->setFont(font);
        item->setDefaultTextColor(text.color);
        item->setRotation(text.rotation);
        item->setPos(text.rect.topLeft());
        // Compares addresses: tick labels carry their axis position, axis titles do not.
        if (&items == &tickLabels)
            item->setProperty("axisPosition", text.axisPosition);
        items.insert(text.html, item);
    }
    // What is still here has words that no longer occur.
    qDeleteAll(spare);
}

QGraphicsTextItem *OvGraphicsRasterWidget::createTextItem(const QString &text, const QColor &color, bool visible)
{
    auto *item = new QGraphicsTextItem(this);
    item->setVisible(visible);
    item->setFont(font());
    item->setHtml(text);
    item->setDefaultTextColor(color);
    return item;
}

const QRectF &OvGraphicsRasterWidget::graphRect() const
{
    return d->graphRect;
}

double OvGraphicsRasterWidget::padding(Orientation side) const
{
    // The order must match the values of Orientation, which index this array.
    const double bySide[] = {d->padding.left(), d->padding.top(), d->padding.right(), d->padding.bottom()};
    return std::abs(bySide[side]);
}

void OvGraphicsRasterWidget::updateRasterItems()
{
    // The texts are laid out against the current rectangle, and their paddings may then change it.
    // If a wider tick text raises the left padding from 40 to 46, the graph moves by 6 and a
    // second pass lays everything out for the new place. The titles need the new paddings, so
    // these are stored first.
    d->rasterLayout.setFont(font());
    const OvRasterLayout::Raster raster = d->rasterLayout.layOutRaster(d->shownAxes, d->graphRect, d->fontColor);
    d->padding = raster.padding;
    d->rasterLines = raster.lines;
    d->showTexts(d->tickLabels, raster.texts);

    updateAxisLabels();
    updateGraphRect(); // comes back here if the paddings have moved the graph
    update();
}

void OvGraphicsRasterWidget::updateAxisLabels()
{
    d->showTexts(d->axisTitles, d->rasterLayout.layOutTitles(d->shownAxes, d->graphRect, d->padding, d->fontColor));
}

void OvGraphicsRasterWidget::updateGraphRect()
{
    const QRectF oldRect = d->graphRect;
    const QRectF newRect = rect() - d->padding;
    // Ends the cycle of layout and rectangle: without a noticeable change no signal is sent, and
    // updateRasterItems() is not called again.
    if (d->nearlyEqual(oldRect, newRect))
        return;

    // The rectangle and the zoom are both brought up to date before the signal, so its receivers
    // see a matching pair. The zoom keeps covering the same fraction of the graph.
    d->graphRect = newRect;
    if (isZoomed())
        d->zoomRect = d->rescaled(d->zoomRect, oldRect, newRect);
    Q_EMIT graphRectChanged(oldRect, newRect);
}

void OvGraphicsRasterWidget::updateEverything()
{
    updateGraphRect();
    update();
}

void OvGraphicsRasterWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    OvGraphicsWidget::resizeEvent(event);
    setZoomRect(QRectF());

    const bool heightChanged = event->oldSize().height() != event->newSize().height();
    const bool widthChanged = event->oldSize().width() != event->newSize().width();
    // The copy keeps the loop valid if a receiver of an axis signal shows or hides an axis
    // meanwhile.
    const QList<OvGenericRasterAxis *> axes = d->shownAxes;
    for (OvGenericRasterAxis *axis : axes) {
        if (!axis->isAutoScalingEnabled())
            continue;
        if (heightChanged && (axis->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
            fitDivisions(*axis, boundingRect().height(), VerticalTickSpacing);
        else if (widthChanged && (axis->alignment() & (Qt::AlignTop | Qt::AlignBottom)))
            fitDivisions(*axis, boundingRect().width(), HorizontalTickSpacing);
        // Follows fitDivisions() because the decimals depend on the number of ticks.
        if (isProcessorReady())
            d->fitFrequencyDecimals(*axis);
    }
    updateEverything();
}

void OvGraphicsRasterWidget::changeEvent(QEvent *event)
{
    OvGraphicsWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateRasterItems();
}

void OvGraphicsRasterWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, false);

    // Without an option the whole widget counts as exposed.
    const QRectF exposed = option ? option->exposedRect : rect();
    if (scene() && scene()->backgroundBrush().style() != Qt::NoBrush)
        painter->fillRect(exposed, scene()->backgroundBrush());
    if (d->backgroundBrushGraph.style() != Qt::NoBrush)
        painter->fillRect(d->graphRect & exposed, d->backgroundBrushGraph);

    QPen pen = rasterLinePen();
    painter->setPen(pen);
    drawGridLines(*painter, d->rasterLines);

    // The frame is drawn over the grid and keeps its pen width, but is solid and gray whatever the
    // grid looks like.
    pen.setStyle(Qt::SolidLine);
    pen.setColor(Qt::gray);
    painter->setPen(pen);
    painter->drawRect(d->graphRect);

    // A derived plot draws after this method and gets its own render hint back.
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}
