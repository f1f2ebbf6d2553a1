// The raster widget's zoom, and the axes that follow it, the processor and the levels.

#include "graphics/widgets/base/ovgraphicsrasterwidget_p.h"

#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"
#include "graphics/widgets/axes/ovmeasurementrasteraxis.h"

#include <algorithm>
#include <cmath>

namespace {

// Windows are given as fractions of the graph, with the origin at the top left and y growing
// downward.
constexpr QRectF UnitSquare(0.0, 0.0, 1.0, 1.0);

/// What the frequency axes show while there is no device to ask.
OvFrequencyScale placeholderScale()
{
    return {OvFrequency(), OvFrequency(100, OvFrequency::Hz), OvFrequencyScale::Linear};
}

/// The direction in which \a axis runs. Its edge decides, not the flags that put its texts inside the graph.
Qt::Orientations directionOf(const OvGenericRasterAxis &axis)
{
    const Qt::Alignment alignment = axis.alignment();
    if (alignment & (Qt::AlignTop | Qt::AlignBottom))
        return Qt::Horizontal;
    if (alignment & (Qt::AlignLeft | Qt::AlignRight))
        return Qt::Vertical;
    // Without an edge the centering decides: Qt::AlignVCenter alone makes a horizontal axis,
    // Qt::AlignHCenter alone a vertical one.
    if (alignment & Qt::AlignVertical_Mask)
        return Qt::Horizontal;
    return alignment & Qt::AlignHorizontal_Mask ? Qt::Vertical : Qt::Orientations();
}

/// The stretch of \a axis, as fractions from its lower boundary, that a \a window in the unit square covers.
QPair<double, double> stretchOn(const OvGenericRasterAxis &axis, const QRectF &window)
{
    const Qt::Orientations direction = directionOf(axis);
    if (direction & Qt::Horizontal)
        return {window.left(), window.right()};
    // Levels grow upward while y grows downward, so the window is flipped: top 0.2 and bottom 0.5
    // cover the stretch from 0.5 to 0.8.
    if (direction & Qt::Vertical)
        return {1.0 - window.bottom(), 1.0 - window.top()};
    return {0.0, 1.0};
}

/// Enough decimals to tell the ticks of a linear frequency axis apart.
int frequencyDecimals(const OvGenericRasterAxis &axis)
{
    constexpr double WholeNumberStep = 2.5;
    const double span = float(axis.upperBoundary() - axis.lowerBoundary());
    // A span of zero has no logarithm to derive decimals from.
    if (span == 0.0)
        return OvRasterItem::DefaultDisplayPrecision;
    if (span > axis.tickCount() * WholeNumberStep)
        return 0;
    // With 10 ticks, a span of 30 exceeds 25 and has already returned 0. A span of 5 gives 3 -
    // 0.7, cut to 2 decimals, or 1 decimal with centered scaling.
    const int digits = axis.scalingMode() == OvGenericRasterAxis::LinearCenteredScaling ? 2 : 3;
    return std::max(0, int(digits - std::log10(span)));
}

int levelDecimals(double dynamic)
{
    // A dynamic of 5 gets two decimals, 80 gets one and 100 none.
    return dynamic < 10.0 ? 2 : dynamic < 100.0 ? 1 : 0;
}

} // namespace

bool OvGraphicsRasterWidgetPrivate::nearlyEqual(const QRectF &a, const QRectF &b)
{
    // The tolerance is relative to the values, so a coordinate of 0 matches only an exact 0.
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
           && qFuzzyCompare(a.height(), b.height());
}

QRectF OvGraphicsRasterWidgetPrivate::rescaled(const QRectF &part, const QRectF &from, const QRectF &to)
{
    // Equal rectangles give the part back without rounding. Otherwise from needs a width and a
    // height other than zero, as both are divisors. A part at x 100 with width 50, in a rectangle
    // at x 50 with width 200, starts at 0.25 of the unit square and is 0.25 wide.
    if (from == to)
        return part;
    return {to.x() + (part.x() - from.x()) / from.width() * to.width(),
            to.y() + (part.y() - from.y()) / from.height() * to.height(), part.width() / from.width() * to.width(),
            part.height() / from.height() * to.height()};
}

void OvGraphicsRasterWidgetPrivate::showWindowOnAxes(const QRectF &window)
{
    const OvFrequencyScale scale = q->isProcessorReady() ? q->frequencyScale() : placeholderScale();
    const QList<OvGenericRasterAxis *> axes = shownAxes;
    for (OvGenericRasterAxis *axis : axes) {
        const auto [from, to] = stretchOn(*axis, window);
        if (const auto *frequencyAxis = qobject_cast<OvFrequencyRasterAxis *>(axis)) {
            // The scale is asked with a width of 1, so the fractions serve as positions. The
            // boundaries have to be in the axis's own unit, not in hertz.
            const OvFrequency::Unit unit = frequencyAxis->frequencyUnit();
            axis->setBoundaries(scale.frequencyAt(from, 1.0).floatValue(unit),
                                scale.frequencyAt(to, 1.0).floatValue(unit));
        } else if (qobject_cast<OvMeasurementRasterAxis *>(axis)) {
            // The reference is the level at the lower edge. With a reference of -100 and a dynamic
            // of 80, the stretch from 0.5 to 0.8 shows -60 to -36.
            axis->setBoundaries(q->reference() + from * q->dynamic(), q->reference() + to * q->dynamic());
        }
    }
}

void OvGraphicsRasterWidgetPrivate::reapplyZoom(Qt::Orientations directions)
{
    // Directions that are reset get the full extent of the graph. If both are, the area equals the
    // graph and setZoomRect() takes that as no zoom. With none, the call still passes the current
    // levels and frequencies on to the axes.
    QRectF area = q->zoomedGraphRect();
    if (directions & Qt::Horizontal)
        area = QRectF(graphRect.x(), area.y(), graphRect.width(), area.height());
    if (directions & Qt::Vertical)
        area = QRectF(area.x(), graphRect.y(), area.width(), graphRect.height());
    q->setZoomRect(area);
}

bool OvGraphicsRasterWidget::isZoomed() const
{
    return d->zoomRect.isValid();
}

QRectF OvGraphicsRasterWidget::zoomedGraphRect() const
{
    return isZoomed() ? d->zoomRect : d->graphRect;
}

void OvGraphicsRasterWidget::setZoomRect(const QRectF &zoomArea)
{
    // Copied, because new axis boundaries can move the graph while this method runs. The area
    // refers to the old rectangle: at x 140 with width 200, in a graph at x 40 with width 400, it
    // starts at 0.25. If the graph becomes 390 wide at x 50, the zoom ends up at x 147.5 with
    // width 195.
    const QRectF graph = d->graphRect;
    const QRectF area = zoomArea.isValid() && graph.isValid() ? zoomArea & graph : QRectF();
    // An area that covers the whole graph ends the zoom, just like an empty one.
    const bool zoomed = area.isValid() && !d->nearlyEqual(area, graph);

    const QRectF oldZoom = d->zoomRect;
    d->showWindowOnAxes(zoomed ? d->rescaled(area, graph, UnitSquare) : UnitSquare);

    // The new tick texts may have needed other paddings, and so have moved the graph.
    const QRectF newZoom = zoomed ? d->rescaled(area, graph, d->graphRect) : QRectF();
    Q_EMIT zoomRectChanged(oldZoom, zoomed ? newZoom : QRectF(d->graphRect));
    // Setting the same zoom again sends zoomRectChanged() but not zoomApplied().
    if (std::exchange(d->zoomRect, newZoom) != newZoom)
        Q_EMIT zoomApplied();
}

QTransform OvGraphicsRasterWidget::traceTransform() const
{
    const QRectF &graph = d->graphRect;
    QTransform transform = QTransform::fromTranslate(graph.x(), graph.y());
    if (isZoomed()) {
        // QTransform applies the step added last first: shift the zoom's corner to the origin,
        // magnify, then move to the graph. For a graph at x 40 with width 400 and a zoom at x 140
        // with width 200, the trace point 100 goes to 0 and lands on the graph's left edge at 40.
        const QRectF &zoom = d->zoomRect;
        transform.scale(graph.width() / zoom.width(), graph.height() / zoom.height());
        transform.translate(graph.x() - zoom.x(), graph.y() - zoom.y());
    }
    return transform;
}

OvFrequency OvGraphicsRasterWidget::getFrequencyAtPosition(double position, bool ignoreZoom) const
{
    const QRectF &graph = d->graphRect;
    // Turns a position in the magnified picture into one in the whole graph. With that same zoom,
    // 200 becomes 100 + 200 / 400 * 200 = 200, the middle of both.
    if (isZoomed() && !ignoreZoom)
        position = d->zoomRect.x() - graph.x() + position / graph.width() * d->zoomRect.width();
    // The second argument is a double and so selects the base class overload that takes a width,
    // not this method.
    return getFrequencyAtPosition(position, graph.width());
}

double OvGraphicsRasterWidget::getFrequencyPosition(const OvFrequency &frequency, bool ignoreZoom) const
{
    const QRectF &graph = d->graphRect;
    const double position = getFrequencyPosition(frequency, graph.width());
    if (!isZoomed() || ignoreZoom)
        return position;
    const double offset = d->zoomRect.x() - graph.x();
    // Frequencies outside the zoom are placed on the nearer edge of the graph.
    return qBound(0.0, (position - offset) * graph.width() / d->zoomRect.width(), graph.width());
}

QPair<OvFrequency, OvFrequency> OvGraphicsRasterWidget::visibleFrequencyRange() const
{
    const OvFrequencyScale scale = frequencyScale();
    if (!isZoomed())
        return {scale.start(), scale.stop()};
    // Going through fractions of the graph lets the scale handle logarithmic ranges as well.
    const QRectF window = d->rescaled(d->zoomRect, d->graphRect, UnitSquare);
    return {scale.frequencyAt(window.left(), 1.0), scale.frequencyAt(window.right(), 1.0)};
}

void OvGraphicsRasterWidgetPrivate::fitFrequencyDecimals(OvGenericRasterAxis &axis) const
{
    if (qobject_cast<OvFrequencyRasterAxis *>(&axis))
        axis.setDisplayPrecision(q->isFrequencyScalingLogarithmic() ? 0 : frequencyDecimals(axis));
}

void OvGraphicsRasterWidget::syncFrequencyAxis()
{
    Qt::Orientations directions;
    const QList<OvGenericRasterAxis *> axes = d->shownAxes;
    for (OvGenericRasterAxis *shown : axes) {
        auto *axis = qobject_cast<OvFrequencyRasterAxis *>(shown);
        if (!axis)
            continue;
        // Axes without automatic scaling are set up from the processor too, but keep their scaling
        // mode and decimals and do not end the zoom.
        axis->setupFromProcessor(processor());
        if (!axis->isAutoScalingEnabled())
            continue;

        // On a linear scale, centered scaling is a choice that stays; other modes become rounded
        // scaling.
        if (isFrequencyScalingLogarithmic())
            axis->setScalingMode(OvGenericRasterAxis::LogarithmicRoundedScaling);
        else if (axis->scalingMode() != OvGenericRasterAxis::LinearCenteredScaling)
            axis->setScalingMode(OvGenericRasterAxis::LinearRoundedScaling);
        // Has to follow the scaling mode, which the number of decimals depends on.
        d->fitFrequencyDecimals(*axis);
        directions |= directionOf(*axis);
    }
    // Called once after the loop, so that the boundaries reflect what remains of the zoom. With a
    // frequency axis at the bottom, the level part of the zoom survives.
    d->reapplyZoom(directions);
}

void OvGraphicsRasterWidget::syncMeasurementAxis()
{
    Qt::Orientations directions;
    const QList<OvGenericRasterAxis *> axes = d->shownAxes;
    for (OvGenericRasterAxis *shown : axes) {
        auto *axis = qobject_cast<OvMeasurementRasterAxis *>(shown);
        if (!axis)
            continue;
        axis->setupFromScene(this);
        if (!axis->isAutoScalingEnabled())
            continue;

        axis->setDisplayPrecision(levelDecimals(dynamic()));
        directions |= directionOf(*axis);
    }
    // A new reference or dynamic thus ends the zoom along the levels, while a zoom along the
    // frequencies stays.
    d->reapplyZoom(directions);
}
