/*
 * Shows sweeps as coloured lines stacked by age, the newest at the top, and lets the user scroll
 * back through a cache of them. sweepFinished() stores a line with its values and puts off its
 * picture. advance() trims the cache and makes the pictures, and paint() places the lines by their
 * own frequencies. The cache holds the lines, while the display list holds keys into it and must
 * follow when lines go. Changed colours, levels or blur make the pictures anew from the stored
 * values.
 */
#include "graphics/widgets/images/ovgraphicswaterfallwidget.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/values/ovlocalclock.h"
#include "data/display/ovcolorlookuptable.h"
#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"
#include "graphics/widgets/axes/ovmanualrasteraxis.h"
#include "graphics/widgets/images/ovwaterfalllines_p.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ColorCount = 200;
constexpr int DefaultDisplayLines = 100;
constexpr int DefaultCacheSize = 1000;
constexpr int RebuildRetryMs = 250;

QString timeOfDay(const QDateTime &time)
{
    return time.time().toString(Qt::ISODate);
}

} // namespace

class OvGraphicsWaterfallWidgetPrivate
{
public:
    OvGraphicsWaterfallWidgetPrivate(OvGraphicsWaterfallWidget *widget, bool compact);

    ConcurrentLineBuilder lineBuilder() const { return {*q, colors, blur}; }
    /// A builder with the present settings, shared by the lines that wait for their pictures.
    std::shared_ptr<const ConcurrentLineBuilder> sweepBuilder();
    // The number of cached lines that do not fit the display: 150 cached and 100 shown allow
    // offsets from 0 to 50.
    int largestOffset() const { return std::max(lineCache.count() - maxDisplayLines, 0); }

    void startRebuild();
    void trimCache();
    void drawLines(QPainter *painter);
    void addTimeTicks();

    OvGraphicsWaterfallWidget *const q;
    OvColorLookupTable colors;
    OvGaussBlur blur{1};
    // Children of the widget, since a compact one does not hand them to its base class.
    OvFrequencyRasterAxis *const frequencyAxis;
    OvManualRasterAxis *const timeAxis;

    OvWaterfallLineCache lineCache;
    QList<qint64> displayList; ///< the keys of the shown lines, oldest first
    // How many lines the view lies behind the newest; at 0 it follows the sweeps as they come.
    int offset = 0;
    int maxDisplayLines = DefaultDisplayLines;
    int cacheSize = DefaultCacheSize;
    OvLocalClock clock;
    bool dirty = true;

    // With a single thread, startRebuild() makes the pictures itself before it returns.
    const bool parallelRebuild = QThread::idealThreadCount() > 1;
    OvWaterfallRebuild rebuild;
    std::shared_ptr<const ConcurrentLineBuilder> lastSweepBuilder;
    QTimer rebuildRetry; ///< runs while a rebuild waits for its turn
};

// Runs before the widget's own d is set, so nothing here may call a widget method that uses it.
OvGraphicsWaterfallWidgetPrivate::OvGraphicsWaterfallWidgetPrivate(OvGraphicsWaterfallWidget *widget, bool compact)
    : q(widget)
    , colors(widget, ColorCount, ovHotColor(), ovColdColor())
    , frequencyAxis(new OvFrequencyRasterAxis(Qt::AlignBottom | Qt::AlignJustify, widget))
    , timeAxis(new OvManualRasterAxis(Qt::AlignLeft | Qt::AlignJustify | (compact ? Qt::AlignCenter : Qt::Alignment()),
                                      widget))
{
    frequencyAxis->setDisplayRasterLines(false);
    timeAxis->setDisplayRasterLines(false);
    timeAxis->setBoundaries(0.0, maxDisplayLines);
    rebuildRetry.setSingleShot(true);
    rebuildRetry.setInterval(RebuildRetryMs);
}

std::shared_ptr<const ConcurrentLineBuilder> OvGraphicsWaterfallWidgetPrivate::sweepBuilder()
{
    // Waiting lines keep the builder they came with, even after the settings change. A run of
    // sweeps under the same settings shares one instead of making one each.
    if (!lastSweepBuilder || !lastSweepBuilder->hasSettingsOf(*q, colors, blur))
        lastSweepBuilder = std::make_shared<const ConcurrentLineBuilder>(lineBuilder());
    return lastSweepBuilder;
}

void OvGraphicsWaterfallWidgetPrivate::startRebuild()
{
    // This run takes the present settings, so a waiting retry has nothing left to do.
    rebuildRetry.stop();
    const ConcurrentLineBuilder builder = lineBuilder();
    if (parallelRebuild) {
        rebuild.start(lineCache, builder);
        return;
    }
    for (const std::shared_ptr<WaterFallLine> &line : qAsConst(lineCache)) {
        line->image = builder.buildForDrawing(line->values);
        // The picture is made, so the builder that was waiting to make it is let go; it may hold
        // older settings.
        line->pendingBuilder.reset();
    }
    q->update(q->graphRect());
}

void OvGraphicsWaterfallWidgetPrivate::trimCache()
{
    // Lines that the user has scrolled back to stay, however old they are.
    const QSet<qint64> held = offset != 0 ? QSet<qint64>(displayList.cbegin(), displayList.cend()) : QSet<qint64>();
    // Goes from the oldest line on and stops once the size fits. With a size of 1000, 1003 lines
    // and the two oldest held, the third to fifth go. If too many are held, the cache stays larger
    // than its size.
    for (auto line = lineCache.begin(); line != lineCache.end() && lineCache.count() > cacheSize;)
        line = held.contains(line.key()) ? std::next(line) : lineCache.erase(line);

    // Without scrolling, shown lines can be erased too, so their keys have to leave the list.
    const auto isGone = [this](qint64 key) { return !lineCache.contains(key); };
    displayList.erase(std::remove_if(displayList.begin(), displayList.end(), isGone), displayList.end());
}

void OvGraphicsWaterfallWidgetPrivate::drawLines(QPainter *painter)
{
    const QRectF graph = q->graphRect();
    const OvVorantixVariablesCache *variables = q->processor()->cache();
    const OvFrequency start = variables->frequency(OvVar::StartFrequency);
    // The lower bound keeps xOf() from dividing by zero. With a start of 100 MHz, a span of 100
    // MHz and a graph 500 wide, a line from 120 to 160 MHz reaches from 100 to 300.
    const double span = std::max(variables->frequency(OvVar::SpanFrequency).floatValue(), 1.0);
    const auto xOf = [&](const OvFrequency &frequency) {
        return (frequency - start).floatValue() / span * graph.width();
    };
    const bool timeDomain = q->processor()->isTimeDomainMode();
    const double rowHeight = q->lineWidth();

    // Counts down as the list runs from old to new: three lines of height 4 lie at 8, 4 and 0, so
    // the newest is at the top.
    int row = displayList.count();
    for (const qint64 key : qAsConst(displayList)) {
        WaterFallLine *line = lineCache.value(key).get();
        if (line)
            line->makeImage();
        if (!line || line->image.isNull())
            continue;
        const double y = --row * rowHeight;
        if (y > graph.height()) {
            // Gives up its old place, so that addTimeTicks() does not label a line below the
            // graph.
            line->rect = QRectF();
            continue;
        }

        // A time domain sweep that stays at one frequency would have no width and be skipped
        // below.
        const bool fullWidth = timeDomain && line->startFrequency == line->stopFrequency;
        const double left = fullWidth ? 0.0 : xOf(line->startFrequency);
        const double right = fullWidth ? graph.width() : xOf(line->stopFrequency);
        const QRectF rect(std::trunc(graph.x() + left), std::trunc(graph.y() + y), std::trunc(right - left), rowHeight);
        if (rect.width() < 1.0)
            continue;
        line->rect = rect;

        // After a change to a much narrower span a line is far wider than painters can count.
        const QRectF visible = rect & QRectF(graph.x() - 1.0, rect.y(), graph.width() + 2.0, rowHeight);
        // Image pixels per unit of the graph, to cut out the matching part of the line. For a
        // graph from 0 to 500 and a line of 1000 pixels drawn from -4000 to 6000, the scale is
        // 0.1, and the part from -1 to 501 is taken from 399.9 on, 50.2 wide.
        const double scale = line->image.width() / rect.width();
        if (!visible.isEmpty())
            painter->drawImage(visible, line->image,
                               QRectF((visible.x() - rect.x()) * scale, 0.0, visible.width() * scale, 1.0));
    }
}

void OvGraphicsWaterfallWidgetPrivate::addTimeTicks()
{
    if (displayList.count() < 2) {
        const OvSweep &current = q->processor()->trace(OvSweepProcessor::HeadTrace);
        timeAxis->setItem(1.0, 0.0, timeOfDay(current.isEmpty() ? QDateTime::currentDateTime() : current.startTime()));
        return;
    }

    // From the bottom edge upwards, each division takes the time of the oldest line that reaches it.
    const QRectF graph = q->graphRect();
    const int divisions = timeAxis->tickCount();
    // Division 0 is the bottom edge. A graph of height 400 with its top at 0 and 4 divisions has
    // them at 400, 300, 200, 100 and 0.
    const auto yOf = [&](int division) { return graph.top() + graph.height() / divisions * (divisions - division); };
    int division = 0;
    int linesSinceTick = 0;
    for (const qint64 key : qAsConst(displayList)) {
        const WaterFallLine *line = lineCache.value(key).get();
        // The places come from the last painting, so a line not painted yet gets no tick. A thick
        // line may reach several divisions; the first tick takes the number of lines since the one
        // before, and the others take 0.
        for (; line && line->rect.isValid() && division <= divisions && line->rect.top() <= yOf(division); ++division)
            timeAxis->setItem(double(division) / divisions, std::exchange(linesSinceTick, 0),
                              timeOfDay(line->startTime));
        ++linesSinceTick;
    }
}

OvGraphicsWaterfallWidget::OvGraphicsWaterfallWidget(bool compact, QGraphicsItem *parent)
    : OvGraphicsRasterWidget(parent)
    , d(std::make_unique<OvGraphicsWaterfallWidgetPrivate>(this, compact))
{
    using Self = OvGraphicsWaterfallWidget;
    if (!compact) {
        addRasterAxis(d->frequencyAxis);
        syncFrequencyAxis();
        addRasterAxis(d->timeAxis);
    }
    d->timeAxis->setItem(1.0, d->maxDisplayLines, timeOfDay(QDateTime::currentDateTime()));

    connect(&d->colors, &OvColorLookupTable::colorsChanged, this, &Self::rebuildLines);
    connect(this, &Self::referenceChanged, this, &Self::rebuildLines);
    connect(this, &Self::dynamicChanged, this, &Self::rebuildLines);
    connect(this, &Self::noiseChanged, this, &Self::rebuildLines);
    connect(this, &Self::freqLogScalingChanged, this, &Self::rebuildLines);
    connect(&d->rebuildRetry, &QTimer::timeout, this, &Self::rebuildLines);
    connect(&d->rebuild, &OvWaterfallRebuild::finished, this, [this] { update(graphRect()); });

    scrollBar()->setMinimum(0);
    scrollBar()->setPageStep(d->maxDisplayLines);
    clear();
}

OvGraphicsWaterfallWidget::~OvGraphicsWaterfallWidget() = default;

OvColorLookupTable *OvGraphicsWaterfallWidget::colorLookupTable() const
{
    return &d->colors;
}

int OvGraphicsWaterfallWidget::gaussRadius() const
{
    return d->blur.radius();
}

void OvGraphicsWaterfallWidget::setGaussRadius(int radius)
{
    d->blur.setRadius(radius);
    d->startRebuild();
}

int OvGraphicsWaterfallWidget::cacheSize() const
{
    return d->cacheSize;
}

void OvGraphicsWaterfallWidget::setCacheSize(int newsize)
{
    // Surplus lines stay until advance() trims the cache, which it does after the next sweep.
    d->cacheSize = std::max(newsize, 0);
    updateScrollBar();
}

int OvGraphicsWaterfallWidget::cacheEntries() const
{
    return d->lineCache.count();
}

float OvGraphicsWaterfallWidget::cacheFillRate() const
{
    // Can exceed 1 while surplus lines wait to be trimmed or are held by scrolling. The divisor is
    // at least 1, as the size may be 0.
    return float(cacheEntries()) / float(std::max(d->cacheSize, 1));
}

int OvGraphicsWaterfallWidget::maxDisplayLines() const
{
    return d->maxDisplayLines;
}

void OvGraphicsWaterfallWidget::setMaxDisplayLines(int newLineCount)
{
    // The bound of 1 is applied last, so that even a cache size of 0 leaves lineWidth() something
    // to divide by.
    const int count = std::max(std::min(newLineCount, d->cacheSize), 1);
    if (count == d->maxDisplayLines)
        return;
    d->maxDisplayLines = count;
    d->timeAxis->setBoundaries(0.0, count);
    if (scrollBar())
        scrollBar()->setPageStep(count);
    Q_EMIT lineCountChanged(count);
    updateScrollBar();
}

int OvGraphicsWaterfallWidget::lineWidth() const
{
    // Rounded up so that the lines leave no gaps: a height of 450 for 100 lines gives 5. They
    // would need 500, so the oldest rows fall below the graph.
    return std::max(Ov::saturatingCast<int>(std::ceil(graphRect().height() / d->maxDisplayLines)), 1);
}

int OvGraphicsWaterfallWidget::offset() const
{
    return d->offset;
}

void OvGraphicsWaterfallWidget::setOffset(int newOffset)
{
    d->offset = qBound(0, newOffset, d->largestOffset());
    if (QScrollBar *bar = scrollBar()) {
        // Otherwise the bar would report the new value and call back into this method.
        const QSignalBlocker blocker(bar);
        bar->setValue(d->offset);
    }
    // With 150 lines cached, 100 shown and an offset of 20, the list starts at index 30 and leaves
    // out the newest 20.
    d->displayList = d->lineCache.keys().mid(d->largestOffset() - d->offset, d->maxDisplayLines);
    updateScalarLabels();
    update(graphRect());
}

void OvGraphicsWaterfallWidget::scrollValueChanged(int value)
{
    setOffset(value);
}

void OvGraphicsWaterfallWidget::updateScrollBar()
{
    QScrollBar *bar = scrollBar();
    if (!bar)
        return;
    const QSignalBlocker blocker(bar);
    // Measured before the maximum changes, so that a bar scrolled back keeps its distance to the
    // oldest lines. At 20 of 50 the distance is 30; one more line makes it 21 of 51.
    const int linesToEnd = bar->maximum() - bar->value();
    bar->setMaximum(d->largestOffset());
    if (d->offset != 0)
        bar->setValue(bar->maximum() - linesToEnd);
}

QImage OvGraphicsWaterfallWidget::createSweepLine(const QList<OvMeasurementValue> &values) const
{
    return d->lineBuilder().build(values);
}

void OvGraphicsWaterfallWidget::setSweepLinePixel(const OvMeasurementValue &value, QImage &image, int from,
                                                  int to) const
{
    const QRgb color = d->lineBuilder().colorOf(value);
    // Covers from up to, but not including, to, and cuts both to the image, so a range outside it
    // sets nothing.
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
        image.setPixel(x, 0, color);
}

void OvGraphicsWaterfallWidget::sweepFinished(OvSweep &sweep)
{
    // The first and last points are read below, and an empty sweep has neither.
    if (sweep.isEmpty())
        return;

    auto line = std::make_shared<WaterFallLine>();
    line->startFrequency = sweep.constFirst().frequency;
    line->stopFrequency = sweep.constLast().frequency;
    line->startTime = sweep.startTime();
    line->stopTime = sweep.stopTime();
    // Kept so that the picture can be made again when colours, levels or blur change.
    line->values = sweep;
    line->pendingBuilder = d->sweepBuilder();
    line->pendingWidth = graphRect().width();

    const qint64 key = d->clock.toMSecsSinceEpoch(line->startTime);
    d->lineCache.insert(key, line);
    Q_EMIT cacheChanged();
    updateScrollBar();
    // A view that is scrolled back stays on its lines. Otherwise the list may grow past the
    // display until advance() cuts it.
    if (d->offset == 0)
        d->displayList.append(key);
    if (hasView())
        updateScalarLabels();
    d->dirty = true;
}

void OvGraphicsWaterfallWidget::advance(int phase)
{
    if (phase != 1 || !d->dirty)
        return;
    update(graphRect());
    // Trimming comes first, so that no picture is made for a line about to go.
    d->trimCache();
    for (const std::shared_ptr<WaterFallLine> &line : qAsConst(d->lineCache))
        line->makeImage();
    updateScrollBar();
    // Keeps the newest keys: of 103 with room for 100, the first three go.
    d->displayList = d->displayList.mid(std::max(d->displayList.count() - d->maxDisplayLines, 0));
    d->dirty = false;
}

void OvGraphicsWaterfallWidget::clear()
{
    // A rebuild works on the cached lines, so it is called off before they go.
    d->rebuild.abandon();
    d->displayList.clear();
    d->lineCache.clear();
    d->offset = 0;
    updateScrollBar();
    Q_EMIT cacheChanged();
    updateScalarLabels();
    update(graphRect());
}

void OvGraphicsWaterfallWidget::rebuildLines()
{
    // A change during a rebuild waits for the timer. The timer is not restarted while it runs, so
    // a stream of changes cannot put it off, and one later rebuild covers them together.
    if (!d->rebuild.isRunning())
        d->startRebuild();
    else if (!d->rebuildRetry.isActive())
        d->rebuildRetry.start();
}

void OvGraphicsWaterfallWidget::finishRebuild()
{
    // The retry would have to wait for the event loop, so its rebuild is started here, before
    // finishing.
    if (d->rebuildRetry.isActive())
        d->startRebuild();
    d->rebuild.finish();
}

void OvGraphicsWaterfallWidget::updateScalarLabels()
{
    if (!isProcessorReady())
        return;
    {
        // Keeps the axis quiet while its ticks are cleared and set one by one; updateRasterItems()
        // follows once they are complete.
        const QSignalBlocker blocker(d->timeAxis);
        d->timeAxis->clearItems();
        d->addTimeTicks();
    }
    updateRasterItems();
}

void OvGraphicsWaterfallWidget::forceUpdate()
{
    // The labels need to know where the lines lie, and painting is what places them.
    QImage scratch(graphRect().size().toSize(), QImage::Format_ARGB32);
    if (scene() && !scratch.isNull()) {
        // A new QImage has undefined contents, and painting blends with what is there.
        scratch.fill(0);
        QPainter painter(&scratch);
        scene()->render(&painter);
    }
    updateScalarLabels();
    advance(1);
    updateGraphRect();
    update();
}

void OvGraphicsWaterfallWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsRasterWidget::paint(painter, option, widget);
    if (!isProcessorReady() || !graphRect().isValid())
        return;
    painter->save();
    // Lines may reach a pixel past either side, and the lowest may hang over the bottom edge.
    // Intersecting respects a clip that is already set.
    painter->setClipRect(graphRect(), Qt::IntersectClip);
    d->drawLines(painter);
    painter->restore();
}

void OvGraphicsWaterfallWidget::boundaryChanged()
{
    // The cached lines need no change: drawLines() places each by its own frequencies within the
    // new range.
    syncFrequencyAxis();
    update(graphRect());
}

void OvGraphicsWaterfallWidget::processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current)
{
    using Self = OvGraphicsWaterfallWidget;
    if (previous) {
        disconnect(previous, &OvSweepProcessor::sweepFinished, this, &Self::sweepFinished);
        disconnect(previous, &OvSweepProcessor::boundaryChanged, this, &Self::boundaryChanged);
        disconnect(previous, &OvSweepProcessor::reset, this, &Self::clear);
    }
    if (current) {
        connect(current, &OvSweepProcessor::sweepFinished, this, &Self::sweepFinished);
        connect(current, &OvSweepProcessor::boundaryChanged, this, &Self::boundaryChanged);
        connect(current, &OvSweepProcessor::reset, this, &Self::clear);
    }
    boundaryChanged();
}

void OvGraphicsWaterfallWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    OvGraphicsRasterWidget::resizeEvent(event);
    // The pictures can stay, since drawLines() stretches them to the graph; the ticks are worked
    // out again.
    updateScalarLabels();
}

#include "moc_ovgraphicswaterfallwidget.cpp"
