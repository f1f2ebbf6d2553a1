// Following the sweep processor, and the repaint cycle.

#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"
#include "core/values/ovsettings.h"
#include "graphics/ovconnections_p.h"
#include "graphics/widgets/channels/ovgraphicschannelwidget.h"
#include "graphics/widgets/spectrum/ovtracelegend_p.h"
#include "graphics/widgets/traces/ovspectrumprocessortrace.h"
#include "graphics/widgets/traces/ovspectrumtriggertrace.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>

#include <algorithm>

namespace {

// Reported by traceAverageBufferSize() while the plot has no processor to ask.
constexpr uint DefaultAverageBufferSize = 20;

constexpr int ProfileLabelPointSize = 64;
constexpr double ProfileLabelZValue = 100.0;

/// A changed point bends the curve this many points away from it, when the curve is smoothed.
constexpr int StripeMarginPoints = 2;
/// Covers the pen, and the column into which a point is thinned.
constexpr double StripeMarginPixels = 8.0;
// The least width of the repainted stripe as a share of the graph's width: on a graph 1000 pixels
// wide the stripe measures at least 100 pixels.
constexpr double MinimumStripeShare = 0.1;

/// The variables that the scene's header shows.
constexpr vid_t HeaderVariables[] = {
    OvVar::ResolutionBandwidth,
    OvVar::SweepTime,
    OvVar::AttenuationFactor,
    OvVar::Sensor,
    OvVar::Dimension,
    OvVar::ReceiverConfiguration,
    OvVar::Preamplifier,
    OvVar::SweepFrequencyPoints,
    OvVar::CenterFrequency,
    OvVar::SpanFrequency,
    OvVar::BackgroundBBDetector,
};

} // namespace

// Runs on each change of processor. The old connections go before the null check, so a plot
// without a processor hears from none. sweepFinished leads to wrapSweep(), which only records the
// event; the drawing waits for the next advance().
void OvGraphicsSpectrumWidgetPrivate::connectProcessor()
{
    using Plot = OvGraphicsSpectrumWidget;
    using Processor = OvSweepProcessor;

    Ov::disconnectAll(processorConnections);
    const Processor *processor = q->processor();
    if (!processor)
        return;

    processorConnections = {
        QObject::connect(processor, &Processor::boundaryChanged, q, &Plot::boundaryChanged),
        QObject::connect(processor, qOverload<>(&Processor::deviceChanged), q, &Plot::deviceChanged),
        QObject::connect(processor, &Processor::triggerChanged, q, &Plot::updateTriggerTraces),
        QObject::connect(processor, &Processor::sweepFinished, q, &Plot::wrapSweep),
        QObject::connect(processor, &Processor::sweepProfileChanged, q, &Plot::sweepProfileChanged),
        QObject::connect(processor, &Processor::gpsData, q, &Plot::updateSceneHeader),
        QObject::connect(processor, &Processor::calibrationChanged, q, &Plot::updateSceneHeader),
        QObject::connect(processor, &Processor::displayUnitChanged, q, &Plot::updateSceneHeader),
    };
}

// The device has its own list of connections because it can change while the processor stays:
// deviceChanged() renews only these. The check for readiness comes before device() and cache() are
// used.
void OvGraphicsSpectrumWidgetPrivate::connectDevice()
{
    using Plot = OvGraphicsSpectrumWidget;

    Ov::disconnectAll(deviceConnections);
    if (!q->isProcessorReady())
        return;

    const OvVorantixDevice *device = q->processor()->device();
    deviceConnections = {
        QObject::connect(q->processor()->cache(), &OvVorantixVariablesCache::variableChanged, q,
                         &Plot::onVariableChanged),
        QObject::connect(device, &OvVorantixDevice::gpsDeviceChanged, q, &Plot::updateSceneHeader),
    };
}

bool OvGraphicsSpectrumWidgetPrivate::measuresThreeAxes() const
{
    return q->isProcessorReady() && q->processor()->isThreeAxisMode();
}

QString OvGraphicsSpectrumWidgetPrivate::profileName() const
{
    const OvProfile *profile = q->processor() ? q->processor()->profile() : nullptr;
    return profile ? profile->label(OvSettings::language()) : QString();
}

// Does nothing when the label exists or the plot is in no scene yet. The label belongs to the
// scene; if the scene deletes it, the QPointer turns null and the next call makes a new one.
void OvGraphicsSpectrumWidgetPrivate::createProfileLabel()
{
    if (profileLabel || !q->scene())
        return;
    profileLabel = q->scene()->addText(profileName(), QFont(QString(), ProfileLabelPointSize));
    profileLabel->setDefaultTextColor(Qt::darkGray);
    profileLabel->setZValue(ProfileLabelZValue);
    profileLabel->hide();
}

// Clears the plot and builds it up again for the new processor. The traces must know their
// processor before addTrace() sees them, because adding an active trace runs advance() at once and
// so builds lines. With a null processor the plot stays empty.
void OvGraphicsSpectrumWidget::processorChanged(OvSweepProcessor *, OvSweepProcessor *current)
{
    d->connectProcessor();
    d->connectDevice();
    while (!d->traces.isEmpty())
        d->dropTrace(d->traces.last());

    // The axis traces leave the list first, whatever the old mode was. Otherwise the sum of both
    // lists below would hold them twice, and they would stay in the list when the new processor
    // does not measure three axes.
    for (OvSpectrumProcessorTrace *trace : qAsConst(d->axisTraces))
        d->processorTraces.removeOne(trace);
    for (OvSpectrumProcessorTrace *trace : d->processorTraces + d->axisTraces)
        trace->setProcessor(current);
    d->channelOverlay->setProcessor(current);

    if (current) {
        d->createProfileLabel();
        // Here the axis traces join processorTraces before addTrace(), so no traceAdded is emitted
        // for them, unlike in boundaryChanged().
        if (d->measuresThreeAxes())
            d->processorTraces += d->axisTraces;
        if (isProcessorReady() && current->device()->isDeviceType(VorantixSwitch))
            setEnableIndicator(true);
        for (OvSpectrumProcessorTrace *trace : qAsConst(d->processorTraces))
            addTrace(trace);
        sweepProfileChanged();
    }
    d->channelOverlay->updateChannels();
    updateSceneTitle();
    update();
}

void OvGraphicsSpectrumWidget::deviceChanged()
{
    d->connectDevice();
    d->linesDirty = true;
    Q_EMIT sweepParametersChanged();
}

// Besides marking all lines for a rebuild, this brings the axis traces in line with the mode.
// Calling it again in the same mode changes nothing about them, since traces already present or
// already gone are passed over.
void OvGraphicsSpectrumWidget::boundaryChanged()
{
    d->linesDirty = true;
    const bool threeAxes = d->measuresThreeAxes();
    for (OvSpectrumProcessorTrace *trace : qAsConst(d->axisTraces)) {
        // It is no processor trace while it comes or goes, so the host hears of it.
        if (threeAxes && !d->isProcessorTrace(trace)) {
            addTrace(trace);
            d->processorTraces.append(trace);
        } else if (!threeAxes) {
            // This must come before removeTrace(), which only switches off a trace that it finds
            // in processorTraces and leaves it on the plot.
            d->processorTraces.removeOne(trace);
            removeTrace(trace);
        }
    }
    updateSceneTitle();
    Q_EMIT sweepParametersChanged();
}

// Also called by processorChanged(), not only on the signal. While useDataManager is false, the
// channels are left as they are when the profile changes.
void OvGraphicsSpectrumWidget::sweepProfileChanged()
{
    if (d->profileLabel)
        d->profileLabel->setPlainText(d->profileName());
    if (d->useDataManager) {
        setChannelInfo(d->profileChannels());
        d->channelInfoFromProfile = true;
    }
    Q_EMIT sweepParametersChanged();
}

// Only the identity of the variable counts; its values are ignored. Variables outside
// HeaderVariables do not disturb the header.
void OvGraphicsSpectrumWidget::onVariableChanged(vid_t vid, float, float)
{
    if (std::find(std::cbegin(HeaderVariables), std::cend(HeaderVariables), vid) != std::cend(HeaderVariables))
        Q_EMIT updateSceneHeader();
}

// Sweep parameters are reported only when the number of points differs from that of the sweep
// before. Going from 1000 to 500 points emits the signal once, and further sweeps of 500 points
// emit nothing.
void OvGraphicsSpectrumWidget::wrapSweep()
{
    const int length = processor() ? processor()->trace(OvSweepProcessor::HeadTrace).size() : 0;
    if (std::exchange(d->traceLength, length) != length && processor())
        Q_EMIT sweepParametersChanged();
    d->newSweep = true;
}

uint OvGraphicsSpectrumWidget::traceAverageBufferSize() const
{
    return processor() ? processor()->traceAverageBufferMaximumSize() : DefaultAverageBufferSize;
}

void OvGraphicsSpectrumWidget::setAverageBufferSize(uint num)
{
    if (!processor() || traceAverageBufferSize() == num)
        return;
    processor()->setTraceAverageBufferSize(num);
    Q_EMIT averageBufferSizeChanged(int(num));
}

void OvGraphicsSpectrumWidget::freqLogScalingChanged(bool enabled)
{
    d->channelOverlay->setFrequencyScalingLogarithmic(enabled);
    updateEverything();
}

void OvGraphicsSpectrumWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    OvGraphicsRasterWidget::resizeEvent(event);
    updateGraphArea();
}

// Rebuilds the lines now instead of at the scene's next step. If the processor is not ready,
// advance() returns early and linesDirty stays set, so the rebuild is made up for later.
void OvGraphicsSpectrumWidget::updateGraphArea()
{
    d->linesDirty = true;
    advance(1);
    update(graphRect());
}

void OvGraphicsSpectrumWidget::updateEverything()
{
    d->traceLegend->placeIn(graphRect());
    d->placeProfileLabel();
    updateGraphArea();
    update();
}

// The scene calls this twice per step; phase 0 only announces the step and is ignored. A head that
// moved from 10 to 25 within a sweep has only that part of the lines updated and, as a rule, only
// a stripe repainted, whereas a new sweep or dirty lines lead to a full rebuild.
void OvGraphicsSpectrumWidget::advance(int phase)
{
    if (phase == 0 || !isProcessorReady())
        return;

    d->lastHeadPos = std::exchange(d->headPos, processor()->currentHeadPos());
    if (!d->newSweep && !d->linesDirty && d->headPos == d->lastHeadPos) {
        update(graphRect());
        return;
    }

    d->rebuildLines();
    bool markersMoved = false;
    // placeSweepIndicator() divides by the number of head points and reads one of them, so it
    // needs a trace with at least one point.
    if (!processor()->trace(OvSweepProcessor::HeadTrace).isEmpty()) {
        d->placeSweepIndicator();
        markersMoved = d->updateMarkers();
    }

    // The flag has to last until rebuildLines() has read it, and is cleared here. newSweep is
    // cleared further down, since changedArea() still reads it.
    if (std::exchange(d->linesDirty, false)) {
        d->refreshChannels();
        update();
    } else {
        // A marker can move anywhere on the graph, along with its label, so the stripe would not
        // cover it.
        update(markersMoved ? graphRect() : d->changedArea());
    }
    d->newSweep = false;
}

// Null in time domain mode, whatever the span variable says. Callers must make sure that there is
// a processor with a cache.
OvFrequency OvGraphicsSpectrumWidgetPrivate::sweepSpan() const
{
    const OvSweepProcessor *processor = q->processor();
    return processor->isTimeDomainMode() ? OvFrequency() : processor->cache()->frequency(OvVar::SpanFrequency);
}

void OvGraphicsSpectrumWidgetPrivate::rebuildLines()
{
    for (OvSpectrumTrace *trace : q->traces()) {
        // A static trace keeps its lines from sweep to sweep. They are built when it has none yet
        // or when everything is dirty, for example after a resize.
        if (!trace->isActive() || (trace->isStatic() && !linesDirty && !trace->lineData().isEmpty()))
            continue;

        if (auto *triggerTrace = qobject_cast<OvSpectrumTriggerTrace *>(trace))
            triggerTrace->updateState();
        // The range from lastHeadPos to headPos describes the change only within one sweep. After
        // a wrap, say from 980 to 15, it would run backwards, so all lines are built.
        if (newSweep || linesDirty || trace->isStatic())
            trace->updateLines(q);
        else
            trace->updateLines(q, lastHeadPos, headPos);
    }
}

void OvGraphicsSpectrumWidgetPrivate::placeSweepIndicator()
{
    const OvSweep &head = q->processor()->trace(OvSweepProcessor::HeadTrace);
    const QRectF graph = q->graphRect();

    double x = graph.left();
    // Without a span all points share one frequency, so the place follows from the index: head
    // position 250 of 1000 on a graph 800 pixels wide lies 200 pixels from its left edge. While
    // the processor is learning, TimeDomainPointCount takes the place of the trace's size.
    if (sweepSpan().isNull()) {
        const int points = q->processor()->isLearning() ? OvSweepProcessor::TimeDomainPointCount : head.size();
        x += headPos * graph.width() / points;
    } else {
        x += q->getFrequencyPosition(head.at(qBound(0, headPos, head.size() - 1)).frequency, false);
    }
    sweepIndicator->setLine(x, graph.top(), x, graph.bottom());
}

/// Returns whether a marker has changed.
bool OvGraphicsSpectrumWidgetPrivate::updateMarkers()
{
    if (markerList.isEmpty())
        return false;

    const OvSweepProcessor *processor = q->processor();
    const OvFrequency start = processor->cache()->frequency(OvVar::StartFrequency);
    const OvFrequency stop = start + sweepSpan();
    const OvFrequency bandwidth = processor->cache()->frequency(OvVar::ResolutionBandwidth);

    bool changed = false;
    // Each active trace with markers is evaluated, even after an earlier one has reported a
    // change, so that no marker keeps an old value.
    for (const OvSpectrumProcessorTrace *trace : qAsConst(processorTraces)) {
        const int id = trace->traceId();
        if (trace->isActive() && markerList.hasTrace(id))
            changed |=
                markerList.updateMarkerValues(processor->trace(id), id, start, stop, q->displayUnitId(), bandwidth) > 0;
    }
    return changed;
}

/// The stripe that the sweep has crossed since the last advance(), or the whole graph when more may have changed.
QRectF OvGraphicsSpectrumWidgetPrivate::changedArea() const
{
    const OvSweep &head = q->processor()->trace(OvSweepProcessor::HeadTrace);
    const QRectF graph = q->graphRect();
    const bool withinOneSweep = !newSweep && lastHeadPos < headPos && headPos < head.size();
    if (!withinOneSweep || head.isEmpty() || q->isZoomed() || sweepSpan() <= OvFrequency()
        || !tracesOfKind<OvSpectrumTriggerTrace>().isEmpty()) {
        return graph;
    }

    // The index is clamped, because the margin can reach past either end of the trace: with
    // lastHeadPos at 1 the left margin asks for point -1 and gets point 0.
    const auto positionOf = [&](int index) {
        return graph.left() + q->getFrequencyPosition(head.at(qBound(0, index, head.size() - 1)).frequency, false);
    };
    // With 1001 evenly spaced points on a graph 1000 pixels wide that starts at 0, a head going
    // from 300 to 320 gives 290 to 330. These 40 pixels are then widened to the minimum of 100,
    // towards the right.
    const double left = positionOf(lastHeadPos - StripeMarginPoints) - StripeMarginPixels;
    const double right = positionOf(headPos + StripeMarginPoints) + StripeMarginPixels;
    return QRectF(left, graph.top(), std::max(right - left, graph.width() * MinimumStripeShare), graph.height());
}
