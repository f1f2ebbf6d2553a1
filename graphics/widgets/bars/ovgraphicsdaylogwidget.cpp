/*
 * Keeps at most one level for each second in which sweeps start and paints those inside a movable
 * window. sweepFinished() hands the sweep's maximum to log(), which files it under the seconds
 * since baseTime. windowEnd counts on the same scale; updateGrid() turns it into axis dates and
 * keyPosition() into pixels, so a change of it must be followed by updateGrid(), or axis and curve
 * drift apart. Of the two maps, which share their keys, dataPoints is drawn and sources is what
 * convertPoints() rebuilds it from.
 */
#include "graphics/widgets/bars/ovgraphicsdaylogwidget.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/ovlocalclock.h"
#include "graphics/widgets/axes/ovmeasurementrasteraxis.h"
#include "graphics/widgets/axes/ovtimerasteraxis.h"
#include "graphics/widgets/bars/ovconvertible_p.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int TimeDivisions = 6;
constexpr int LevelDivisions = 5;
constexpr int FillAlpha = 80;

} // namespace

class OvGraphicsDaylogWidgetPrivate
{
public:
    void log(unsigned int key, const OvMeasurementValue &point, int unitId);
    /// Converts all points; false, with the points untouched, when there is no such conversion.
    bool convertPoints(int unitId);

    QMap<unsigned int, OvMeasurementValue> dataPoints;
    /// What a change of unit starts from: the points at their measured frequencies. Probe readings
    /// stay as measured, since a conversion drops their probe factor.
    QMap<unsigned int, OvMeasurementValue> sources;
    /// The moment of key 0, in seconds since 1970.
    qint64 baseTime = QDateTime::currentSecsSinceEpoch();
    OvLocalClock clock;

    // At least 1, as setSeconds() sees to, because keyPosition() divides by it.
    int seconds = 3600;
    /// The key at the right edge. Kept in seconds, so that the window stays put when the size changes.
    double windowEnd = 0.0;
    bool dragging = false;
    QPointF pressPos;

    QPen dataPen = QPen(QColor(Qt::green));
    bool filledGraph = true;
    bool dirty = true;
    /// Belongs to the raster widget.
    OvTimeRasterAxis *const timeAxis = new OvTimeRasterAxis(Qt::AlignTop | Qt::AlignJustify);
};

void OvGraphicsDaylogWidgetPrivate::log(unsigned int key, const OvMeasurementValue &point, int unitId)
{
    OvMeasurementValue logged = point.convertTo(unitId);
    // A day log is read for its peaks: of the sweeps that start in one second, the highest stays.
    const auto kept = dataPoints.constFind(key);
    if (kept != dataPoints.cend() && kept->value >= logged.value)
        return;
    // Must come before the frequency is overwritten with the key, since a later conversion starts
    // from the measured one. Both maps are filled in this method alone, which keeps their keys the
    // same.
    sources.insert(key, point.isProbeReading() ? point : logged);
    logged.timestamp = key;
    logged.frequency.setValue(key, OvFrequency::Hz);
    dataPoints.insert(key, logged);
}

bool OvGraphicsDaylogWidgetPrivate::convertPoints(int unitId)
{
    // The last source answers for all of them; an empty log can take on any unit.
    if (!sources.isEmpty() && !ovIsConvertible(sources.last(), unitId))
        return false;
    // log() refills both maps, so they are emptied first. An old level left in dataPoints would be
    // compared with one in the new unit.
    const QMap<unsigned int, OvMeasurementValue> points = std::exchange(sources, {});
    dataPoints.clear();
    for (auto point = points.cbegin(); point != points.cend(); ++point)
        log(point.key(), point.value(), unitId);
    return true;
}

OvGraphicsDaylogWidget::OvGraphicsDaylogWidget(QGraphicsItem *parent)
    : OvGraphicsRasterWidget(parent)
    , d(std::make_unique<OvGraphicsDaylogWidgetPrivate>())
{
    d->timeAxis->setPrecision(TimeDivisions);
    d->timeAxis->setDisplayRasterLines(true);
    d->timeAxis->setRasterLinePen(QPen(QColor(Qt::gray)));
    d->timeAxis->setAutoScalingEnabled(false);
    addRasterAxis(d->timeAxis);

    auto *measurementAxis = new OvMeasurementRasterAxis(Qt::AlignLeft | Qt::AlignJustify);
    measurementAxis->setDisplayRasterLines(false);
    addRasterAxis(measurementAxis);
    syncMeasurementAxis();
    measurementAxis->setScalingMode(OvGenericRasterAxis::LinearRoundedScaling);
    measurementAxis->setPrecision(LevelDivisions);

    connect(this, &OvGraphicsWidget::measureUnitChanged, this, &OvGraphicsDaylogWidget::updateSceneTitle);
    connect(this, &OvGraphicsWidget::referenceChanged, this, &OvGraphicsDaylogWidget::updateScrollValue);
    setSeconds(d->seconds);
}

OvGraphicsDaylogWidget::~OvGraphicsDaylogWidget() = default;

void OvGraphicsDaylogWidget::processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (current) {
        connect(current, &OvSweepProcessor::boundaryChanged, this, &OvGraphicsDaylogWidget::updateSceneTitle);
        connect(current, &OvSweepProcessor::sweepFinished, this, &OvGraphicsDaylogWidget::sweepFinished);
        connect(current, &OvSweepProcessor::reset, this, &OvGraphicsDaylogWidget::reset);
    }
    reset();
    updateSceneTitle();
}

int OvGraphicsDaylogWidget::seconds() const
{
    return d->seconds;
}

void OvGraphicsDaylogWidget::setSeconds(int s)
{
    d->seconds = std::max(s, 1);
    // Brings a dragged window back to the newest point, even when the width stays the same.
    d->windowEnd = d->dataPoints.isEmpty() ? 0 : d->dataPoints.lastKey();
    d->timeAxis->setDateFormat(QStringLiteral("hh:mm:ss"));
    // Ticks fall on multiples of a sixth of the window: 3600 seconds give steps of 600, and
    // windows under 12 seconds give 1.
    d->timeAxis->setDisplayPrecision(std::max(d->seconds / TimeDivisions, 1));
    updateGrid();
}

QPen OvGraphicsDaylogWidget::dataPen() const
{
    return d->dataPen;
}

void OvGraphicsDaylogWidget::setDataPen(QPen pen)
{
    d->dataPen = pen;
    update();
}

bool OvGraphicsDaylogWidget::filledGraph() const
{
    return d->filledGraph;
}

void OvGraphicsDaylogWidget::setFilledGraph(bool filled)
{
    if (filled == d->filledGraph)
        return;
    d->filledGraph = filled;
    update();
}

const QMap<unsigned int, OvMeasurementValue> &OvGraphicsDaylogWidget::dataPoints() const
{
    return d->dataPoints;
}

void OvGraphicsDaylogWidget::setMeasureUnit(const emu_entry *unit)
{
    if (unit && !d->convertPoints(unit->id))
        reset();
    OvGraphicsRasterWidget::setMeasureUnit(unit);
    updateGrid();
}

void OvGraphicsDaylogWidget::reset()
{
    d->dataPoints.clear();
    d->sources.clear();
    // baseTime stays until sweepFinished() finds the log empty and sets it to the next sweep's
    // start.
    d->windowEnd = 0.0;
    updateGrid();
}

void OvGraphicsDaylogWidget::sweepFinished(OvSweep &sweep)
{
    const OvMeasurementValue maximum = sweep.maximum();
    if (maximum.isEmpty())
        return;

    const qint64 start = d->clock.toSecsSinceEpoch(sweep.startTime());
    // The first sweep defines key 0; one that starts 90 seconds later gets key 90.
    if (d->dataPoints.isEmpty())
        d->baseTime = start;
    const auto key = uint(start - d->baseTime);
    if (!d->dragging && !d->dataPoints.isEmpty())
        d->windowEnd = key;

    d->log(key, maximum, displayUnitId());
    d->dirty = true;
    if (hasView())
        updateGrid();
}

void OvGraphicsDaylogWidget::advance(int phase)
{
    if (phase != 1 || !d->dirty)
        return;
    // Without a view sweepFinished() leaves the axis alone, so it catches up here, once for all
    // sweeps since the last advance.
    if (!hasView())
        updateGrid();
    update();
    d->dirty = false;
}

void OvGraphicsDaylogWidget::updateGrid()
{
    // With baseTime 1000, windowEnd 5000 and 3600 seconds the axis runs from 2400 to 6000, the
    // time of key 5000. Early in a log the difference is negative, and the axis starts before the
    // first sweep.
    const qint64 start = d->baseTime + Ov::saturatingCast<qint64>(d->windowEnd - d->seconds);
    d->timeAxis->setReferenceDateOffset(QDateTime::fromSecsSinceEpoch(start), d->seconds);
    update();
}

void OvGraphicsDaylogWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    OvGraphicsRasterWidget::resizeEvent(event);
    updateGrid();
}

void OvGraphicsDaylogWidget::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The base handler is not called, so the event stays accepted and Qt sends the following moves
    // and the release to this widget.
    d->dragging = true;
    d->pressPos = event->pos();
}

void OvGraphicsDaylogWidget::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!d->dragging || graphRect().isEmpty())
        return;
    // The curve follows the pointer: 50 pixels to the right, in a graph 600 wide that spans 3600
    // seconds, move the window 300 seconds back. pressPos moves along, so each event adds just its
    // own distance.
    d->windowEnd -= (event->pos().x() - d->pressPos.x()) * d->seconds / graphRect().width();
    d->pressPos = event->pos();
    updateGrid();
}

void OvGraphicsDaylogWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        d->dragging = false;
}

double OvGraphicsDaylogWidget::keyPosition(unsigned int key) const
{
    // windowEnd is a double, so a key left of the edge gives a negative difference instead of an
    // unsigned wrap. Key 0 with windowEnd 1800 and 3600 seconds stands in the middle.
    return graphRect().right() + (key - d->windowEnd) * graphRect().width() / d->seconds;
}

// Needs a graph that is not empty, since it divides by the width; paint() checks that first.
QPainterPath OvGraphicsDaylogWidget::curve() const
{
    const QRectF &graph = graphRect();
    const double prefixFactor = hasLinearUnit() ? unitScalingFactor() : 1.0;
    const double pixelsPerLevel = graph.height() / dynamic();
    // 3600 seconds on 600 pixels give 3. Below 2 seconds to a pixel the step is 0, and each point
    // is a run of its own.
    const int leastStep = Ov::saturatingCast<int>(d->seconds / graph.width()) / 2; // about two points to a pixel
    const auto yOf = [&](const OvMeasurementValue &point) {
        return graph.bottom() - pixelsPerLevel * (point.value / prefixFactor - reference());
    };

    // Points closer than leastStep seconds make one run, drawn at its highest point, so that
    // thinning never hides a peak.
    QPainterPath path;
    const auto &points = dataPoints();
    auto highest = points.cend();
    unsigned int runKey = 0;
    const auto join = [&] {
        if (highest == points.cend())
            return;
        const QPointF at(keyPosition(highest.key()), yOf(*highest));
        if (path.elementCount() == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    };
    // The difference is negative while the log is shorter than the window; the cast then starts at
    // key 0.
    const auto leftKey = Ov::saturatingCast<unsigned int>(std::ceil(d->windowEnd - d->seconds));
    for (auto it = points.lowerBound(leftKey); it != points.cend() && it.key() <= d->windowEnd; ++it) {
        // A level without a finite height has no place on the path, so it neither joins nor starts
        // a run.
        if (!std::isfinite(yOf(*it)))
            continue;
        // runKey is the run's first key, not that of its highest point, so a run cannot stretch
        // on: with a step of 3, keys 10 to 12 make one run and 13 starts the next.
        if (highest != points.cend() && int(it.key() - runKey) < leastStep) {
            if (it->value > highest->value)
                highest = it;
            continue;
        }
        join();
        highest = it;
        runKey = it.key();
    }
    join();
    return path;
}

void OvGraphicsDaylogWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsRasterWidget::paint(painter, option, widget);
    const QRectF &graph = graphRect();
    QPainterPath path = graph.isEmpty() ? QPainterPath() : curve();
    // A path that holds just its starting point counts as empty in Qt, so a curve appears from the
    // second run on.
    if (path.isEmpty())
        return;

    painter->save();
    painter->setClipRect(rect(), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(d->dataPen);
    if (d->filledGraph) {
        // Holds the last level up to the right edge, then goes down and back along the bottom to
        // the first logged key, or to the left edge if that key lies further left. firstKey()
        // needs a point in the log, which a path that is not empty proves.
        path.lineTo(graph.right(), path.currentPosition().y());
        path.lineTo(graph.bottomRight());
        path.lineTo(std::max(keyPosition(d->dataPoints.firstKey()), graph.left()), graph.bottom());

        QColor fill = d->dataPen.color();
        fill.setAlpha(FillAlpha);
        painter->setBrush(QBrush(fill, Qt::Dense4Pattern));
        painter->drawPolygon(path.toFillPolygon(QTransform()), Qt::WindingFill);
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    painter->restore();
}

#include "moc_ovgraphicsdaylogwidget.cpp"
