/*
 * Turns sweeps into a picture of how often each level occurs at each frequency. sweepFinished()
 * maps the points to cells, raises their counters and drains them. advance() then blurs what
 * changed and asks for a repaint, and paint() shrinks the picture without losing thin peaks. The
 * cells, their colours, the blurred picture and the memory flag sit in the private class. What
 * alters the grid or the meaning of a cell goes through reset(), which needs a ready processor
 * before there are cells to hit.
 */
#include "graphics/widgets/images/ovgraphicshistogramwidget.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "data/display/ovcolorlookuptable.h"
#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"
#include "graphics/widgets/axes/ovmeasurementrasteraxis.h"
#include "graphics/widgets/images/ovgaussblur.h"
#include "graphics/widgets/images/ovhistogramcells_p.h"
#include "graphics/widgets/images/ovlevelcolors_p.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Histogram = OvGraphicsHistogramWidget;

constexpr int AxisDivisions = 20;
/// The most rows that the levels of the broadband detector are spread over, per dB or other unit.
constexpr double BroadbandRowsPerLevel = 30.0;
// Keeps a fade moving when sweeps come so fast that the elapsed time rounds to nothing, and for
// the first sweep, when the clock has not started.
constexpr double LeastFadeStep = 0.01;

/// The time since any histogram last took a sweep.
QElapsedTimer &fadeClock()
{
    static QElapsedTimer clock;
    return clock;
}

/// The share of its brightness that a cell has lost since the last sweep, if all goes in \a seconds.
double fadeStep(int seconds)
{
    // Besides making cells vanish at once, this keeps the division below from dividing by zero.
    if (seconds == 0)
        return 1.0;
    const qint64 elapsedMs = fadeClock().isValid() ? fadeClock().elapsed() : 0;
    // With a fade time of 3 seconds, 150 ms give 50 / 1000 = 0.05; 20 ms give 6 / 1000, which is
    // raised to 0.01.
    return qBound(LeastFadeStep, double(elapsedMs / seconds) / 1000.0, 1.0);
}

int roundedResolution(int factor)
{
    // Zero and negative factors become 1, 3 becomes 4, and 5 becomes 10, so reset() can divide by
    // the result.
    return factor <= 1 ? 1 : factor == 2 ? 2 : factor <= 4 ? 4 : 10;
}

/// Ranks the pixels of a histogram's picture: a colour of the table by the count that it stands for,
/// which falls along the table, and any other, blurred or fading, below those by its brightness.
class PixelRanks
{
public:
    explicit PixelRanks(const OvColorLookupTable &colors)
    {
        m_ranks.reserve(colors.count());
        // Running from the last colour to the first lets the stronger rank win where two entries
        // have the same colour, since a later insert replaces the value. With 100 colours, entry 0
        // gets 357 and entry 99 gets 258.
        for (int i = colors.count() - 1; i >= 0; --i)
            m_ranks.insert(colors.at(i).rgb(), OffTable + colors.count() - i);
    }

    int of(QRgb pixel) const
    {
        if (qAlpha(pixel) == 0)
            return 0;
        // A pixel off the table ranks from 1 to 256 and so stays below OffTable. A brightest
        // channel of 200 at alpha 128 gives 200 * 128 / 255 + 1 = 101.
        return m_ranks.value(pixel, std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) * qAlpha(pixel) / 255 + 1);
    }

private:
    static constexpr int OffTable = 257;
    QHash<QRgb, int> m_ranks;
};

/// \a image, of 32 bits a pixel, shrunk to \a size where that is smaller, each pixel showing the
/// strongest of the pixels it covers. Drawn with a painter's nearest pixel, a peak one counter high
/// would vanish on a picture shorter than the counters. Null when there is no memory for it.
QImage strongestPixels(const QImage &image, QSize size, const PixelRanks &ranks)
{
    // Neither side grows here, as enlarging is left to the painter.
    size = size.boundedTo(image.size());
    if (size == image.size() || size.isEmpty() || image.depth() != 32)
        return image;

    QImage shrunk(size, image.format());
    if (shrunk.isNull())
        return shrunk;
    // Shares out the source pixels without gaps or overlap: 10 pixels shrunk to 4 start at 0, 2, 5
    // and 7. The 64-bit product keeps large pictures from overflowing.
    const auto firstOf = [](int pixel, int shrunkSide, int side) { return int(qint64(pixel) * side / shrunkSide); };
    for (int y = 0; y < size.height(); ++y) {
        const int top = firstOf(y, size.height(), image.height());
        const int bottom = std::max(firstOf(y + 1, size.height(), image.height()), top + 1);
        auto *target = reinterpret_cast<QRgb *>(shrunk.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int left = firstOf(x, size.width(), image.width());
            const int right = std::max(firstOf(x + 1, size.width(), image.width()), left + 1);
            QRgb strongest = reinterpret_cast<const QRgb *>(image.constScanLine(top))[left];
            int strongestRank = ranks.of(strongest);
            for (int row = top; row < bottom; ++row) {
                const auto *source = reinterpret_cast<const QRgb *>(image.constScanLine(row));
                for (int column = left; column < right; ++column) {
                    if (const int rank = ranks.of(source[column]); rank > strongestRank) {
                        strongest = source[column];
                        strongestRank = rank;
                    }
                }
            }
            target[x] = strongest;
        }
    }
    return shrunk;
}

bool usesBroadbandDetector(const OvVorantixDevice &device)
{
    return device.isDeviceType(VorantixZU)
           && device.cache()->value(OvVar::ReceiverConfiguration) > float(OvReceiver::Spectrum);
}

/// Where the points of one sweep fall among the cells.
class SweepPlacement
{
public:
    SweepPlacement(const Histogram &plot, const OvSweep &sweep, const QSize &cells)
        : levels(plot)
        , m_sweep(sweep)
        , m_scale(plot.frequencyScale())
        , m_cells(cells)
    {
        if (!levels.linear)
            levels.prefixFactor = 1.0;
    }

    int count() const { return m_sweep.count(); }
    double level(int point) const { return levels.levelOf(m_sweep.at(point)); }
    double yOf(double level) const
    {
        // Rows count from the top, so the reference level lies at the lower edge. With 200 rows, a
        // reference of -100 and a dynamic range of 50, a level of -75 lands at 200 - 25 * 200 / 50
        // = 100. Levels outside the range give rows outside the picture; nothing is clamped here.
        return m_cells.height() - (level - levels.reference) * m_cells.height() / levels.dynamic;
    }

    int column(int point) const
    {
        // Points in the time domain are spaced by their index instead of their frequency: point
        // 250 of 500 falls in column 150 of 300.
        if (m_scale.kind() == OvFrequencyScale::TimeDomain)
            return int(qint64(point) * m_cells.width() / count());
        return int(m_scale.position(m_sweep.at(point).frequency, m_cells.width()));
    }

    OvLevelSettings levels;

private:
    // Held by reference, so a placement must not outlive its sweep.
    const OvSweep &m_sweep;
    const OvFrequencyScale m_scale;
    const QSize m_cells;
};

} // namespace

class OvGraphicsHistogramWidgetPrivate
{
public:
    // A single point has no line to a next one, so it is drawn as a step in any mode. An empty
    // sweep goes the same way, which keeps hitCurve() from reading a first point that does not
    // exist.
    bool drawsSteps(const OvSweep &sweep) const { return displayMode == Histogram::StepMode || sweep.count() < 2; }
    bool isBlurred() const { return blur.radius() > 1; }
    /// Whether the blurred picture is the one to show: it is made with the first blur after a reset.
    bool showsBlurred() const { return isBlurred() && !blurredImage.isNull(); }

    void hitSteps(const SweepPlacement &sweep);
    void hitCurve(const SweepPlacement &sweep);
    void hitSegment(int fromColumn, double fromY, int toColumn, double toY);
    void blurChanges();

    /// The ranks of the present colours, made when the picture is first shrunk.
    const PixelRanks &pixelRanks()
    {
        // The constructor connects colorsChanged to drop the ranks, so the next paint() makes them
        // from the new colours.
        if (!ranks)
            ranks.emplace(colors);
        return *ranks;
    }

    // Has one colour for each count of the buffer size; setBufferSize() keeps the two in step. It
    // must be declared before the cells, which are constructed from it.
    OvColorLookupTable colors{nullptr, OvHistogramCells::Rates().bufferSize, ovHotColor(), ovColdColor()};
    std::optional<PixelRanks> ranks;
    OvHistogramCells cells{colors};
    OvGaussBlur blur{1};
    /// Null until it is first blurred, so that it never shares the sharp picture that the cells paint on.
    QImage blurredImage;
    bool lacksMemory = false;
    // No sweep has this count, so the first one drawn in steps brings a reset().
    int lastPointCount = -1;
    int displayMode = Histogram::StepMode;
    int resolutionFactor = 2;
    int fadeoutMaxtime = 3;
    bool dirty = true;
};

void OvGraphicsHistogramWidgetPrivate::hitSteps(const SweepPlacement &sweep)
{
    // A step runs from the column of the last kept point to its own, so the next step bridges any
    // noise. With points in columns 4, 8 and 12 and noise at 8, the steps run from 0 to 4 and from
    // 4 to 12.
    int lastColumn = 0;
    for (int i = 0; i < sweep.count(); ++i) {
        const double level = sweep.level(i);
        if (sweep.levels.isNoise(level))
            continue;
        const int column = sweep.column(i);
        cells.hitRow(sweep.yOf(level), lastColumn, column);
        lastColumn = column;
    }
}

void OvGraphicsHistogramWidgetPrivate::hitCurve(const SweepPlacement &sweep)
{
    int lastColumn = 0;
    double lastY = sweep.yOf(sweep.level(0));
    for (int i = 1; i < sweep.count(); ++i) {
        const int column = sweep.column(i);
        // Where several points share a column, the first one kept stands for it. This also keeps
        // hitSegment() from dividing by a width of zero.
        if (column == lastColumn)
            continue;
        const double level = sweep.level(i);
        if (level < sweep.levels.noise)
            continue;
        const double y = sweep.yOf(level);
        hitSegment(lastColumn, lastY, column, y);
        lastColumn = column;
        lastY = y;
    }
    cells.hitAreas();
}

void OvGraphicsHistogramWidgetPrivate::hitSegment(int fromColumn, double fromY, int toColumn, double toY)
{
    // The end column is left to the segment that starts there, so a shared point is not hit twice.
    // From column 2 at 10 to column 6 at 12 the slope is 0.5, and a line hits one row per column.
    // From column 2 at 10 to column 4 at 16 it is 3, and column 2 is hit from 10 to 14, which
    // leaves no gaps in steep lines.
    const double slope = (toY - fromY) / (toColumn - fromColumn);
    for (int column = fromColumn; column < toColumn; ++column) {
        const double y = fromY + (column - fromColumn) * slope;
        const double nextY = fromY + (column + 1 - fromColumn) * slope;
        if (displayMode == Histogram::AreaMode)
            cells.addArea(column, y);
        else if (displayMode == Histogram::LineMode && std::abs(slope) < 1.0)
            cells.hitRow(y, column, column + 1);
        else if (displayMode == Histogram::LineMode)
            cells.hitColumn(column, std::min(y, nextY), std::max(y, nextY) + 1.0);
    }
}

void OvGraphicsHistogramWidgetPrivate::blurChanges()
{
    const QImage &sharp = cells.image();
    // The first blur after a reset has no earlier result to build on, so it has to cover the whole
    // picture.
    if (blurredImage.isNull() && !sharp.isNull()) {
        blurredImage = QImage(sharp.size(), sharp.format());
        cells.markAllChanged();
    }
    // A change shows as far as the blur reaches, and those pixels need their own surroundings in turn.
    const QMargins reach = QMargins() + blur.reach();
    // With a reach of 3, one changed pixel at (50, 50) affects 47 to 53 in both directions, and
    // blurring those needs 44 to 56.
    const QRect affected = (cells.takeChanges() + reach) & sharp.rect();
    const QRect needed = (affected + reach) & sharp.rect();
    if (affected.isEmpty())
        return;

    QImage patch = sharp.copy(needed);
    if (blurredImage.isNull() || patch.isNull() || !blur.apply(&patch)) {
        // The changes are already taken, so an existing blurred picture stays as it is here until
        // these cells change again or are marked anew.
        lacksMemory = true;
        return;
    }
    // The rim of the patch was blurred without its full surroundings, so just the affected part
    // goes back. In the example above it starts at (3, 3) within the patch.
    QPainter(&blurredImage).drawImage(affected.topLeft(), patch, affected.translated(-needed.topLeft()));
}

OvGraphicsHistogramWidget::OvGraphicsHistogramWidget(QGraphicsItem *parent)
    : OvGraphicsRasterWidget(parent)
    , d(std::make_unique<OvGraphicsHistogramWidgetPrivate>())
{
    OvGenericRasterAxis *frequencyAxis = new OvFrequencyRasterAxis(Qt::AlignBottom | Qt::AlignJustify);
    OvGenericRasterAxis *measurementAxis = new OvMeasurementRasterAxis(Qt::AlignLeft | Qt::AlignJustify);
    measurementAxis->setDisplayPrecision(1);
    measurementAxis->setScalingMode(OvGenericRasterAxis::LinearRoundedScaling);
    for (OvGenericRasterAxis *axis : {frequencyAxis, measurementAxis}) {
        axis->setDisplayRasterLines(false);
        axis->setPrecision(AxisDivisions);
        addRasterAxis(axis);
    }
    syncFrequencyAxis();
    syncMeasurementAxis();

    connect(&d->colors, &OvColorLookupTable::colorsChanged, this, [this] { d->ranks.reset(); });
    connect(this, &OvGraphicsWidget::dynamicChanged, this, &Histogram::reset);
    connect(this, &OvGraphicsWidget::referenceChanged, this, &Histogram::reset);
    connect(this, &OvGraphicsWidget::freqLogScalingChanged, this, &Histogram::reset);
    connect(this, &OvGraphicsWidget::measureUnitChanged, this, &Histogram::measureUnitChanged);
    connect(this, &OvGraphicsWidget::unitScalingChanged, this, &Histogram::measureUnitChanged);
    connect(this, &OvGraphicsWidget::referenceChanged, this, &Histogram::updateScrollValue);
}

OvGraphicsHistogramWidget::~OvGraphicsHistogramWidget() = default;

OvColorLookupTable *OvGraphicsHistogramWidget::colorLookupTable() const
{
    return &d->colors;
}

bool OvGraphicsHistogramWidget::lacksMemory() const
{
    return d->lacksMemory;
}

int OvGraphicsHistogramWidget::raise() const
{
    return d->cells.rates.raise;
}

void OvGraphicsHistogramWidget::setRaise(int raise)
{
    d->cells.rates.raise = raise;
}

int OvGraphicsHistogramWidget::drain() const
{
    return d->cells.rates.drain;
}

void OvGraphicsHistogramWidget::setDrain(int drain)
{
    d->cells.rates.drain = drain;
}

int OvGraphicsHistogramWidget::bufferSize() const
{
    return d->cells.rates.bufferSize;
}

void OvGraphicsHistogramWidget::setBufferSize(int size)
{
    if (size == bufferSize())
        return;
    d->cells.rates.bufferSize = size;
    d->colors.rebuild(size);
    reset();
}

int OvGraphicsHistogramWidget::gaussRadius() const
{
    return d->blur.radius();
}

void OvGraphicsHistogramWidget::setGaussRadius(int radius)
{
    if (radius == gaussRadius())
        return;
    d->blur.setRadius(radius);
    // While blurring is off, advance() discards the changes and an older blurred picture falls
    // behind. Marking everything brings it up to date as a whole, and the counts survive.
    d->cells.markAllChanged();
}

int OvGraphicsHistogramWidget::displayMode() const
{
    return d->displayMode;
}

void OvGraphicsHistogramWidget::setDisplayMode(int mode)
{
    if (mode == d->displayMode)
        return;
    d->displayMode = mode;
    d->cells.rates.weakHits = mode == AreaMode;
    reset();
}

int OvGraphicsHistogramWidget::resolutionFactor() const
{
    return d->resolutionFactor;
}

void OvGraphicsHistogramWidget::setResolutionFactor(int factor)
{
    // Compared after rounding, so that asking for 3 while 4 is set does not throw the counts away.
    if (roundedResolution(factor) == d->resolutionFactor)
        return;
    d->resolutionFactor = roundedResolution(factor);
    reset();
}

int OvGraphicsHistogramWidget::fadeoutMaxtime() const
{
    return d->fadeoutMaxtime;
}

void OvGraphicsHistogramWidget::setFadeoutMaxtime(int seconds)
{
    d->fadeoutMaxtime = seconds;
}

void OvGraphicsHistogramWidget::reset()
{
    if (!isProcessorReady())
        return;

    // A graph of 800 by 600 with a factor of 2 gets 400 by 300 cells. With the broadband detector
    // in steps and a dynamic range of 5, the height is cut to 150.
    QSizeF size = graphRect().size() / d->resolutionFactor;
    if (d->displayMode == StepMode && usesBroadbandDetector(*processor()->device()))
        size.setHeight(std::min(size.height(), dynamic() * BroadbandRowsPerLevel));
    d->blurredImage = QImage();
    d->lacksMemory = !d->cells.reset({Ov::saturatingCast<int>(size.width()), Ov::saturatingCast<int>(size.height())},
                                     backgroundBrushGraph());

    syncFrequencyAxis();
    update(graphRect());
}

void OvGraphicsHistogramWidget::sweepFinished(OvSweep &sweep)
{
    const bool steps = d->drawsSteps(sweep);
    // The exchange runs for steps alone; the curve modes leave the remembered count as it was.
    const bool stepsChanged = steps && std::exchange(d->lastPointCount, sweep.count()) != sweep.count();
    // There are no cells when the last reset came before the layout or the device. Those that lacked
    // memory wait for the next reset of their own, lest a later sweep start them anew unnoticed.
    if (stepsChanged || (d->cells.image().isNull() && !d->lacksMemory))
        reset();

    const bool viewed = hasView();
    if (viewed)
        d->cells.rememberCounts();

    // Made after the reset() above, since that may change the size of the cells.
    const SweepPlacement placement(*this, sweep, d->cells.image().size());
    if (steps)
        d->hitSteps(placement);
    else
        d->hitCurve(placement);

    if (viewed)
        d->cells.drainAndFade(fadeStep(d->fadeoutMaxtime));
    else
        d->cells.drain();
    // Restarted after fadeStep() has read it, and also when there is no view.
    fadeClock().start();
    d->dirty = true;
}

void OvGraphicsHistogramWidget::advance(int phase)
{
    // The scene calls this with phase 0 and then with phase 1; the work belongs to the second
    // call.
    if (phase != 1 || !(d->dirty || d->cells.hasChanges()))
        return;

    // The sweep has drained the counters already: a second drain here would wipe out what the
    // last sweep alone hit, which is all a report shows of a short peak.
    if (d->dirty && !hasView())
        d->cells.color();
    if (d->isBlurred() && d->cells.hasChanges())
        d->blurChanges();
    // Without blurring the changes are still there, and left in place they would make the next
    // advance() repaint for nothing.
    d->cells.takeChanges();
    update(graphRect());
    d->dirty = false;
}

void OvGraphicsHistogramWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsRasterWidget::paint(painter, option, widget);
    const QRectF inside = graphRect().adjusted(1.0, 1.0, -1.0, -1.0);
    if (!inside.isValid())
        return;
    painter->save();
    // Replaces what lies beneath, also where the picture is transparent, instead of blending with
    // it.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    const QImage &picture = d->showsBlurred() ? d->blurredImage : d->cells.image();
    // Measured in device pixels, so that zoom counts: 400 by 300 cells shown on 200 by 150 pixels
    // let each pixel stand for 2 by 2 cells.
    const QSize shownSize = painter->transform().mapRect(inside).size().toSize();
    QImage shown = strongestPixels(picture, shownSize, d->pixelRanks());
    if (shown.isNull() && !picture.isNull()) {
        d->lacksMemory = true;
        shown = picture;
    }
    painter->drawImage(inside, shown);
    painter->restore();
}

void OvGraphicsHistogramWidget::measureUnitChanged()
{
    updateSceneTitle();
    reset();
}

void OvGraphicsHistogramWidget::processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current)
{
    // These must match the connections below; one left over would keep feeding sweeps of the old
    // processor into the cells.
    if (previous) {
        disconnect(previous, &OvSweepProcessor::sweepFinished, this, &Histogram::sweepFinished);
        disconnect(previous, &OvSweepProcessor::boundaryChanged, this, &Histogram::reset);
        disconnect(previous, &OvSweepProcessor::boundaryChanged, this, &Histogram::updateSceneTitle);
    }
    if (current) {
        connect(current, &OvSweepProcessor::sweepFinished, this, &Histogram::sweepFinished);
        connect(current, &OvSweepProcessor::boundaryChanged, this, &Histogram::reset);
        connect(current, &OvSweepProcessor::boundaryChanged, this, &Histogram::updateSceneTitle);
        updateSceneTitle();
    }
    reset();
}

#include "moc_ovgraphicshistogramwidget.cpp"
