/*
 * Turns a channel definition and the traces of the processor into bands and bars, and keeps them
 * current. A new definition, geometry, mode or channel type goes through updateChannels(), which
 * lays everything out anew and ends in updateData(); a finished sweep or another level scale needs
 * updateData() alone. That computes, places and labels the bars trace by trace, sorts them within
 * their channels and marks the trace lines as stale. The bars form one flat list with five
 * neighbours for each channel. Bands and bars point into the definition that the layout owns, so
 * they must be rebuilt as soon as it is replaced.
 */
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget_p.h"

#include "data/manager/ovdatamanager.h"
#include "graphics/ovgraphicslogging_p.h"
#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"
#include "graphics/widgets/axes/ovmeasurementrasteraxis.h"
#include "graphics/widgets/base/ovplotsceneinterface.h"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Out of 255, so roughly a third of what lies behind a bar shows through.
constexpr int BarAlpha = 175;
/// Where channels stand in several rows, bars are kept this narrow so that those behind show.
constexpr double StackedBarWidth = 100.0;

/// The traces that have bars, in the order in which a channel gets them.
constexpr struct
{
    OvSweepProcessor::TraceId id;
    const char *name;
    QRgb color;
    bool enabledAtFirst;
} BarTraces[] = {
    {OvSweepProcessor::MaximumTrace, "Max Hold", qRgb(255, 48, 48), true},
    {OvSweepProcessor::DynamicMaximumTrace, "Dyn. Max Hold", qRgb(255, 140, 0), false},
    {OvSweepProcessor::HeadTrace, "Clear Write", qRgb(0, 224, 0), false},
    {OvSweepProcessor::AverageTrace, "Average", qRgb(240, 192, 64), true},
    {OvSweepProcessor::MinimumTrace, "Min Hold", qRgb(208, 0, 208), false},
};

/// The points of \a trace without its placeholders, which would break the order of frequencies.
QList<OvMeasurementValue> measuredPoints(const OvSweep &trace)
{
    const auto isEmpty = [](const OvMeasurementValue &point) { return point.isEmpty(); };
    QList<OvMeasurementValue> points = trace;
    // Looking first through const iterators leaves the list shared with the trace when there is
    // nothing to remove; the non-const begin() would copy it.
    if (std::any_of(trace.cbegin(), trace.cend(), isEmpty))
        points.erase(std::remove_if(points.begin(), points.end(), isEmpty), points.end());
    return points;
}

/// Orders the bars of a channel from the highest value down, with failed conversions last.
bool isHigher(const OvChannelPowerBar &a, const OvChannelPowerBar &b)
{
    // A plain comparison with NaN is false both ways, which would make NaN equal to every number
    // and leave the sort without a valid order. Here a number precedes NaN, and two NaNs are
    // equal.
    return std::isnan(b.value.value) ? !std::isnan(a.value.value) : a.value.value > b.value.value;
}

} // namespace

OvGraphicsChannelPowerWidgetPrivate::OvGraphicsChannelPowerWidgetPrivate(OvGraphicsChannelPowerWidget *widget)
    : q(widget)
{
    // Every row of the table gets its entry here, so the later calls of traces.at() with an id
    // from the table cannot throw.
    for (const auto &row : BarTraces) {
        auto line = std::make_unique<OvSpectrumProcessorTrace>(row.id);
        line->setLinePen(line->storedPen());
        traces[row.id] = {std::move(line), row.enabledAtFirst};
    }
}

bool OvGraphicsChannelPowerWidgetPrivate::fitChannelType()
{
    const OvChannelInfo *definition = layout.definition();
    const auto other = channelType == OvChannelInfo::AnyChannel ? OvChannelInfo::Provider : OvChannelInfo::AnyChannel;
    if (!definition || definition->hasChildsWithType(channelType) || !definition->hasChildsWithType(other))
        return false;
    channelType = other;
    return true;
}

void OvGraphicsChannelPowerWidgetPrivate::addBands()
{
    const QRectF &graph = q->graphRect();
    const OvFrequencyScale scale = q->frequencyScale();
    // Four rows in a graph 60 pixels high get 15 pixels each; in one 200 pixels high they get 20
    // and leave the rest free.
    const double rowHeight = std::min(OvChannelLayout::MaximumRowHeight, graph.height() / layout.levelCount());
    const int matchingRows = layout.matchingLevelCount(channelType);

    bands = layout.bands(scale.start(), scale.stop()).toVector();
    for (OvChannelInfoDisplay &band : bands) {
        const double left = q->getFrequencyPosition(band.beginFrequency, false);
        const double width = q->getFrequencyPosition(band.endFrequency, false) - left;
        // Rows grow upwards from the bottom edge: with the bottom at 300 and rows of 20, row 0
        // begins at 280 and row 2 at 240.
        band.rect = QRectF(graph.left() + left, graph.bottom() - (band.level + 1) * rowHeight, width, rowHeight);

        const int type = band.channelInfo->type();
        // When no row has the wanted type, the nodes with a direction bit and those of the top row
        // carry the bars, so the plot does not stay without any.
        const bool standsIn = (type & OvChannelInfo::Direction) || band.level == layout.levelCount() - 1;
        if ((type & channelType) || (matchingRows == 0 && standsIn))
            addBars(band, matchingRows > 1 ? std::min(StackedBarWidth, width) : width);
    }
}

// Appends a bar for every row of the table, even for traces that are switched off, because
// sortBars() steps through the list in blocks of that fixed size.
void OvGraphicsChannelPowerWidgetPrivate::addBars(const OvChannelInfoDisplay &band, double width)
{
    for (const auto &row : BarTraces) {
        OvChannelPowerBar bar{band, QLatin1String(row.name), OvMeasurementValue(), row.id, mode, band.rect.top()};
        // Starts with no height on the top edge of the band; updateBars() raises it once there is
        // a value.
        bar.rect.setSize(QSizeF(width, 0.0));
        bar.color = QColor(row.color);
        bar.color.setAlpha(BarAlpha);
        bar.enabled = traces.at(row.id).barEnabled;
        bars.append(bar);
    }
}

void OvGraphicsChannelPowerWidgetPrivate::updateBars(int traceId)
{
    const bool enabled = traces.at(traceId).barEnabled;
    const auto points = enabled ? measuredPoints(q->processor()->trace(traceId)) : QList<OvMeasurementValue>();
    for (OvChannelPowerBar &bar : bars) {
        // Bars are found by their trace id and not by their position, which sortBars() changes
        // with the values.
        if (bar.traceId != traceId)
            continue;
        bar.enabled = enabled;
        if (!enabled) {
            // Without height the bar is neither painted nor hit by the mouse. Its last value
            // stays, and adjustLevel() therefore checks the enabled flag as well.
            bar.rect.setHeight(0.0);
        } else if (!points.isEmpty()) {
            // The order matters: placeBar() and barText() both read the value computed here.
            bar.updateValue(points, q->displayUnitId());
            placeBar(bar);
            bar.text = barText(bar);
        }
    }
}

void OvGraphicsChannelPowerWidgetPrivate::placeBar(OvChannelPowerBar &bar) const
{
    const QRectF &graph = q->graphRect();
    // The reference is the level at the bottom edge. With a reference of -120, a dynamic of 100
    // and a graph from 0 to 400, a level of -70 lies at 400 - 50 / 100 * 400 = 200.
    const double top = graph.bottom() - (shownLevel(bar) - q->reference()) / q->dynamic() * graph.height();
    // A level that falls below the top of the band, a missing value or a failed conversion gives a
    // bar without height instead of one that hangs down.
    const bool rises = !bar.value.isEmpty() && std::isfinite(top) && top < bar.baseY;
    bar.rect.setTop(rises ? top : bar.baseY);
    bar.rect.setBottom(bar.baseY);
}

// Painting relies on this order: lower bars come later and so end up in front, and fillArea() ends
// each fill at the top of the next bar. The stable sort keeps equal bars from changing places
// between sweeps.
void OvGraphicsChannelPowerWidgetPrivate::sortBars()
{
    constexpr auto BarsPerChannel = std::size(BarTraces);
    for (auto channel = bars.begin(); channel != bars.end(); channel += BarsPerChannel)
        std::stable_sort(channel, channel + BarsPerChannel, isHigher);
}

void OvGraphicsChannelPowerWidgetPrivate::updateLines()
{
    // Without a view nothing shows the lines until the scene is drawn, so a replay that renders
    // only its last picture builds them once instead of after every sweep.
    linesStale = true;
    if (q->scene() && !q->scene()->views().isEmpty())
        buildStaleLines();
    // Makes the next advance() repaint, whether or not the lines were built here.
    dirty = true;
}

// Clears the flag first, so repeated calls from updateLines(), advance() and paint() cost nothing
// until the traces change again. Inactive lines are passed over; switching one on marks the lines
// stale again.
void OvGraphicsChannelPowerWidgetPrivate::buildStaleLines()
{
    if (!std::exchange(linesStale, false))
        return;
    for (const auto &[id, trace] : traces) {
        if (trace.line->isActive())
            trace.line->updateLines(q);
    }
}

// Bars store values without the unit's prefix, while the axis counts with it. Position, text and
// tool tip all convert here and so agree.
double OvGraphicsChannelPowerWidgetPrivate::shownLevel(const OvChannelPowerBar &bar) const
{
    return emsi_scaled(bar.value.value, q->unitScaling());
}

OvGraphicsChannelPowerWidget::OvGraphicsChannelPowerWidget(QGraphicsItem *parent)
    : OvGraphicsRasterWidget(parent)
    , d(std::make_unique<OvGraphicsChannelPowerWidgetPrivate>(this))
{
    auto *frequencyAxis = new OvFrequencyRasterAxis(Qt::AlignBottom | Qt::AlignJustify);
    frequencyAxis->setDisplayRasterLines(false);
    addRasterAxis(frequencyAxis);
    auto *measurementAxis = new OvMeasurementRasterAxis(Qt::AlignLeft | Qt::AlignJustify);
    measurementAxis->setDisplayRasterLines(true);
    measurementAxis->setScalingMode(OvGenericRasterAxis::LinearRoundedScaling);
    addRasterAxis(measurementAxis);
    syncMeasurementAxis();
    syncFrequencyAxis();
    setAcceptHoverEvents(true);

    using Self = OvGraphicsChannelPowerWidget;
    // These three change where bands lie, so the layout is redone. The four below leave the bands
    // in place and alter just the values or heights of the bars.
    connect(this, &OvGraphicsRasterWidget::graphRectChanged, this, &Self::updateChannels);
    connect(this, &OvGraphicsRasterWidget::zoomApplied, this, &Self::updateChannels);
    connect(this, &OvGraphicsWidget::freqLogScalingChanged, this, &Self::updateChannels);
    connect(this, &OvGraphicsWidget::referenceChanged, this, &Self::updateData);
    connect(this, &OvGraphicsWidget::dynamicChanged, this, &Self::updateData);
    connect(this, &OvGraphicsWidget::measureUnitChanged, this, &Self::updateData);
    connect(this, &OvGraphicsWidget::unitScalingChanged, this, &Self::updateData);
}

OvGraphicsChannelPowerWidget::~OvGraphicsChannelPowerWidget()
{
    // The average was requested in this widget's name, so the request is withdrawn before the
    // pointer becomes invalid.
    if (processor())
        processor()->setEnableTraceAverage(false, this);
}

void OvGraphicsChannelPowerWidget::processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current)
{
    if (previous) {
        // Going on with the same processor would connect every signal a second time.
        if (previous == current)
            return;
        // Cuts all connections from the old processor to this widget, not just those made below.
        disconnect(previous, nullptr, this, nullptr);
        previous->setEnableTraceAverage(false, this);
    }
    for (const auto &[id, trace] : d->traces)
        trace.line->setProcessor(current);
    if (!current) {
        updateChannels();
        return;
    }

    using Self = OvGraphicsChannelPowerWidget;
    connect(current, &OvSweepProcessor::sweepProfileChanged, this, &Self::sweepProfileChanged);
    // Qt calls slots in the order of their connection, so the axis follows the new boundaries
    // before the bands are laid out.
    connect(current, &OvSweepProcessor::boundaryChanged, this, &Self::syncFrequencyAxis);
    connect(current, &OvSweepProcessor::boundaryChanged, this, &Self::updateChannels);
    connect(current, &OvSweepProcessor::sweepFinished, this, &Self::updateData);
    syncFrequencyAxis();
    sweepProfileChanged();
    current->setEnableTraceAverage(isTraceEnabled(OvSweepProcessor::AverageTrace), this);
    // Needed even after sweepProfileChanged(), which lays nothing out when the definition is
    // unchanged or there is no profile.
    updateChannels();
    Q_EMIT triggerAutoAjustOnce(true);
}

void OvGraphicsChannelPowerWidget::sweepProfileChanged()
{
    if (processor() && processor()->profile())
        setChannelInfo(OvDataManager::instance()->getChannelInfoForProfile(processor()->profile()));
}

OvChannelInfo *OvGraphicsChannelPowerWidget::channelInfo() const
{
    return d->layout.definition();
}

void OvGraphicsChannelPowerWidget::setChannelInfo(const OvChannelInfo *ci)
{
    // A definition equal to the widget's copy, such as channelInfo() passed back, or one that the
    // layout reports as unchanged, leaves the copy and all pointers into it alone.
    if ((ci && channelInfo() && *ci == *channelInfo()) || !d->layout.setDefinition(ci))
        return;
    // Comes before the layout, because addBands() chooses the nodes that get bars by this type.
    const bool typeChanged = d->fitChannelType();
    updateChannels(); // before anyone hears of it: the old bands point into the freed definition
    if (typeChanged)
        Q_EMIT channelTypeChanged(d->channelType);
}

OvChannelInfo::RangeType OvGraphicsChannelPowerWidget::currentChannelType() const
{
    return d->channelType;
}

void OvGraphicsChannelPowerWidget::selectChannelType(OvChannelInfo::RangeType type)
{
    if (type == d->channelType)
        return;
    d->channelType = type;
    // Directly connected listeners still find the bars of the former type in bars().
    Q_EMIT channelTypeChanged(type);
    updateChannels();
}

OvGraphicsChannelPowerWidget::ValueMode OvGraphicsChannelPowerWidget::mode() const
{
    return d->mode;
}

void OvGraphicsChannelPowerWidget::setMode(ValueMode mode)
{
    if (mode == d->mode)
        return;
    d->mode = mode;
    // Each bar carries its own copy of the mode, so the bars must be made anew. Listeners of
    // modeChanged() then find the new values.
    updateChannels();
    Q_EMIT modeChanged(mode);
}

bool OvGraphicsChannelPowerWidget::dynamicColors() const
{
    return d->layout.dynamicColors();
}

void OvGraphicsChannelPowerWidget::setDynamicColors(bool enabled)
{
    if (enabled == dynamicColors())
        return;
    d->layout.setDynamicColors(enabled);
    updateChannels();
}

bool OvGraphicsChannelPowerWidget::isTraceEnabled(int id) const
{
    return d->traces.count(id) && d->traces.at(id).barEnabled;
}

bool OvGraphicsChannelPowerWidget::isTraceLineEnabled(int id) const
{
    return d->traces.count(id) && d->traces.at(id).line->isActive();
}

void OvGraphicsChannelPowerWidget::setTraceEnabled(int trace_id, bool cp_enabled, bool trace_enabled)
{
    if (!d->traces.count(trace_id))
        return;

    auto &trace = d->traces.at(trace_id);
    // Bars and line are switched independently; each part does its work just when its own state
    // changes.
    if (std::exchange(trace.barEnabled, cp_enabled) != cp_enabled)
        updateData();
    if (trace.line->isActive() != trace_enabled) {
        trace.line->setActive(trace_enabled);
        d->updateLines();
    }
    // Bars and line share one request for the average, so it is withdrawn only when both are off.
    if (trace_id == OvSweepProcessor::AverageTrace && processor())
        processor()->setEnableTraceAverage(cp_enabled || trace_enabled, this);
}

void OvGraphicsChannelPowerWidget::resetTrace(int trace_id)
{
    if (processor() && d->traces.count(trace_id))
        d->traces.at(trace_id).line->reset();
}

const QVector<OvChannelPowerBar> &OvGraphicsChannelPowerWidget::bars() const
{
    return d->bars;
}

void OvGraphicsChannelPowerWidget::updateChannels()
{
    // Clearing comes first and without condition, since the old entries may point into a
    // definition that is already freed.
    d->bands.clear();
    d->bars.clear();
    if (channelInfo() && isProcessorReady())
        d->addBands();
    updateData();
    // updateData() returns early while the processor is not ready, so the removal of old bands
    // needs its own repaint.
    update();
}

void OvGraphicsChannelPowerWidget::updateData()
{
    if (!isProcessorReady())
        return;
    if (!measureUnit() && !d->bars.isEmpty())
        qCWarning(lcOvGraphics, "warning: converting to null-pointer unit is undefined");

    for (const auto &row : BarTraces)
        d->updateBars(row.id);
    // Sorting has to wait until the bars of all traces have their new values.
    d->sortBars();
    d->updateLines();
}

void OvGraphicsChannelPowerWidget::advance(int phase)
{
    // Qt calls this twice for each step of the scene, with phase 0 and then 1. The flag is read
    // and cleared in phase 1 alone, and several sweeps between two steps cause one repaint.
    if (phase != 1 || !std::exchange(d->dirty, false))
        return;
    d->buildStaleLines();
    update();
}

void OvGraphicsChannelPowerWidget::adjustLevel()
{
    adjustLevel(true);
}

void OvGraphicsChannelPowerWidget::adjustLevel(bool force)
{
    // Also null when the widget is in no scene.
    auto *powerScene = dynamic_cast<OvChannelPowerSceneInterface *>(scene());
    if (!powerScene)
        return;

    double min = qInf();
    double max = -qInf();
    for (const OvChannelPowerBar &bar : bars()) {
        if (bar.enabled && !bar.value.isEmpty() && std::isfinite(bar.value.value)) {
            min = std::min(min, bar.value.value);
            max = std::max(max, bar.value.value);
        }
    }
    // True both without any usable bar, when the infinities are still in place, and when all
    // values are equal, which gives no range to fit.
    if (min >= max) {
        Q_EMIT triggerAutoAjustOnce(true);
        return;
    }

    // The bands cover the foot of the level axis, so the lowest bar needs room below it.
    const QRectF &graph = graphRect();
    // The bands are not empty here, as two different values need bars and bars need bands. The
    // last band belongs to the highest row, because they come lowest row first.
    const double bandShare =
        graph.isEmpty() ? 0.0 : (graph.bottom() - d->bands.constLast().rect.top()) / graph.height();
    // Half the levels that the bands hide: with two rows of 20 pixels in a graph of 400, a dynamic
    // of 100 and a factor of 1, the share is 0.1 and the margin 5.
    const double margin = dynamic() * unitScalingFactor() * bandShare / 2.0;
    powerScene->adjustLevelUsingMinMax(min - margin, max, force);
}

#include "moc_ovgraphicschannelpowerwidget.cpp"
