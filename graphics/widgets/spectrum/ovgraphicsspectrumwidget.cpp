// Construction, settings, markers, the channel overlay and painting.

#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget_p.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"
#include "graphics/widgets/axes/ovmeasurementrasteraxis.h"
#include "graphics/widgets/channels/ovgraphicschannelwidget.h"
#include "graphics/widgets/spectrum/ovtracelegend_p.h"

#include <QGraphicsLineItem>
#include <QGraphicsTextItem>
#include <QListWidget>
#include <QPainter>

namespace {

constexpr int LevelDivisions = 20;
constexpr int LevelDecimals = 1;

} // namespace

// Runs while the widget's own pointer to this object is still unset, so nothing here may call a
// widget method that uses it. The steps that do call into the widget, such as createAxes(), follow
// from the widget's constructor. The indicator, the overlay and the legend are child items of the
// widget.
OvGraphicsSpectrumWidgetPrivate::OvGraphicsSpectrumWidgetPrivate(OvGraphicsSpectrumWidget *widget)
    : q(widget)
    , markerPainter(widget)
    , sweepIndicator(new QGraphicsLineItem(widget))
    , channelOverlay(new OvGraphicsChannelWidget(widget))
    , traceLegend(new OvTraceLegend(widget))
{
    sweepIndicator->setPen(QPen(Qt::cyan));
    sweepIndicator->hide();
    channelOverlay->hide();
}

void OvGraphicsSpectrumWidgetPrivate::createAxes(bool compact)
{
    const Qt::Alignment inside = compact ? Qt::AlignCenter : Qt::Alignment();
    auto *frequencyAxis = new OvFrequencyRasterAxis(Qt::AlignBottom | Qt::AlignJustify);
    auto *levelAxis = new OvMeasurementRasterAxis(Qt::AlignLeft | Qt::AlignJustify | inside);
    if (compact) {
        frequencyAxis->setLabel(QString());
        frequencyAxis->setScalingMode(OvGenericRasterAxis::LinearCenteredScaling);
        levelAxis->setLabel(QStringLiteral("")); // a null title would be replaced by the unit
    }
    frequencyAxis->setDisplayRasterLines(true);
    levelAxis->setPrecision(LevelDivisions);
    levelAxis->setDisplayRasterLines(true);
    levelAxis->setDisplayPrecision(LevelDecimals);
    levelAxis->setScalingMode(OvGenericRasterAxis::LinearRoundedScaling);

    // The axes get their settings first and join the plot complete; the two sync calls then follow
    // for axes that are already part of it.
    q->addRasterAxis(frequencyAxis);
    q->addRasterAxis(levelAxis);
    q->syncFrequencyAxis();
    q->syncMeasurementAxis();
}

void OvGraphicsSpectrumWidgetPrivate::connectOwnSignals()
{
    using Base = OvGraphicsWidget;
    using Plot = OvGraphicsSpectrumWidget;

    // These signals change how levels or frequencies map to pixels, so the lines built for the old
    // mapping cannot be kept.
    QObject::connect(q, &Base::referenceChanged, q, &Plot::updateEverything);
    QObject::connect(q, &Base::dynamicChanged, q, &Plot::updateEverything);
    QObject::connect(q, &Base::noiseChanged, q, &Plot::updateEverything);
    QObject::connect(q, &Base::measureUnitChanged, q, &Plot::updateEverything);
    QObject::connect(q, &Base::unitScalingChanged, q, &Plot::updateEverything);
    QObject::connect(q, &Plot::graphRectChanged, q, &Plot::updateEverything);
    QObject::connect(q, &Plot::zoomApplied, q, &Plot::updateEverything);

    QObject::connect(q, &Base::measureUnitChanged, q, &Plot::updateSceneTitle);
    // The signal of the base class and the slot of the plot share one name, so the class in front
    // decides which is meant.
    QObject::connect(q, &Base::freqLogScalingChanged, q, &Plot::freqLogScalingChanged);
    QObject::connect(q, &Base::referenceChanged, q, &Plot::updateScrollValue);
    QObject::connect(q, &Plot::markerPenChanged, q, &Plot::preparePixmaps);

    // Qt calls the slots of a signal in the order of their connection: the frequency axis follows
    // the new range before the lines are rebuilt, and the scene header comes last.
    QObject::connect(q, &Plot::sweepParametersChanged, q, &Plot::syncFrequencyAxis);
    QObject::connect(q, &Plot::sweepParametersChanged, q, &Plot::updateEverything);
    QObject::connect(q, &Plot::sweepParametersChanged, q, &Plot::updateSceneHeader);

    QObject::connect(traceLegend->list(), &QListWidget::itemChanged, q, &Plot::updateTraceLegendItem);
    // With the widget as context object, the connection ends when the widget is destroyed.
    QObject::connect(OvDataManager::instance(), &OvDataManager::channelInfoDataChanged, q,
                     [this] { renewProfileChannels(); });
}

void OvGraphicsSpectrumWidgetPrivate::placeProfileLabel()
{
    if (!profileLabel)
        return;
    const QRectF graph = q->graphRect();
    // The position is in scene coordinates, hence the mapping. For a graph centred at x = 400 and
    // a label 100 wide, the left edge is at 350; the legend's height moves the label down below
    // the legend's rows.
    profileLabel->setPos(q->mapToScene(graph.center().x() - profileLabel->boundingRect().width() / 2,
                                       graph.top() + traceLegend->size().height()));
}

/// Brings the overlay up to date, without reading a given definition a second time.
void OvGraphicsSpectrumWidgetPrivate::refreshChannels()
{
    const QRectF graph = q->graphRect();
    const QRectF zoom = q->zoomedGraphRect();
    channelOverlay->setGeometry(graph);
    // The overlay takes the zoom as fractions of the graph's width. For a graph from 50 to 850 and
    // a zoom from 250 to 450, these are 0.25 and 0.5.
    channelOverlay->setZoomWindow((zoom.left() - graph.left()) / graph.width(),
                                  (zoom.right() - graph.left()) / graph.width());

    // The profile's definition is fetched on each call, but a given one only once, until
    // updateChannels() clears the flag. A mere change of geometry therefore does not read it
    // again.
    if (useDataManager)
        channelOverlay->setChannelInfo(profileChannels());
    else if (!channelInfoCopied)
        channelOverlay->setChannelInfo(q->givenChannelInfo());
    // Stays false while the data manager is the source, so that a switch to the given definition
    // reads it afresh.
    channelInfoCopied = !useDataManager;
    channelOverlay->updateChannels();
}

const OvChannelInfo *OvGraphicsSpectrumWidgetPrivate::profileChannels() const
{
    // Without a processor, the data manager is asked with a null profile.
    return OvDataManager::instance()->getChannelInfoForProfile(q->processor() ? q->processor()->profile() : nullptr);
}

void OvGraphicsSpectrumWidgetPrivate::renewProfileChannels()
{
    // A definition from setChannelInfo() clears this flag and is then left alone when the data
    // manager's channels change.
    if (channelInfoFromProfile)
        channelInfo = OvChannelInfo::guard(profileChannels());
    refreshChannels();
}

OvGraphicsSpectrumWidget::OvGraphicsSpectrumWidget(bool compact, QGraphicsItem *parent)
    : OvGraphicsRasterWidget(parent)
    , d(std::make_unique<OvGraphicsSpectrumWidgetPrivate>(this))
{
    setAcceptHoverEvents(true);
    // The traces and axes exist before the signals are connected, so creating them does not set
    // off the updates in connectOwnSignals(). The marker symbols need an explicit first rendering,
    // as no pen has changed yet.
    d->createProcessorTraces();
    d->createAxes(compact);
    d->connectOwnSignals();
    d->traceLegend->placeIn(graphRect());
    preparePixmaps();
}

OvGraphicsSpectrumWidget::~OvGraphicsSpectrumWidget()
{
    // The base class still emits signals while it takes the axes down.
    disconnect(this, nullptr, this, nullptr);
    // Must happen here, while the private object exists and this class's processorChanged() can
    // still be reached; from the base destructor a virtual call would no longer get to it.
    setProcessor(nullptr);
    // Relies on dropTrace() taking the trace out of the list; the loop would not end otherwise.
    while (!d->traces.isEmpty())
        d->dropTrace(d->traces.last());
    delete d->traceLegend;
    // May be null if no label was ever made, which delete accepts.
    delete d->profileLabel;
}

QListWidget *OvGraphicsSpectrumWidget::traceLegendWidget() const
{
    return d->traceLegend->list();
}

QRectF OvGraphicsSpectrumWidget::traceLegendRect() const
{
    // The legend is a child of this widget, so its parent's coordinates are the widget's own.
    return d->traceLegend->mapRectToParent(d->traceLegend->rect());
}

bool OvGraphicsSpectrumWidget::isTraceControlsVisible() const
{
    return d->traceLegend->isVisible();
}

void OvGraphicsSpectrumWidget::setTraceControlsVisible(bool visible)
{
    d->traceLegend->setVisible(visible);
}

bool OvGraphicsSpectrumWidget::isLabelsClearOfLegend() const
{
    return d->labelsClearOfLegend;
}

void OvGraphicsSpectrumWidget::setLabelsClearOfLegend(bool clear)
{
    d->labelsClearOfLegend = clear;
    update();
}

bool OvGraphicsSpectrumWidget::isProfileLabelVisible() const
{
    // A label that does not exist yet counts as hidden.
    return d->profileLabel && d->profileLabel->isVisible();
}

void OvGraphicsSpectrumWidget::setProfileLabelVisible(bool visible)
{
    if (d->profileLabel)
        d->profileLabel->setVisible(visible);
}

bool OvGraphicsSpectrumWidget::isIndicatorEnabled() const
{
    // Asks relative to this widget, so the answer does not depend on whether the widget itself is
    // shown. Plain isVisible() would report false for each child of a hidden widget, and
    // setEnableIndicator() compares with this result.
    return d->sweepIndicator->isVisibleTo(this);
}

void OvGraphicsSpectrumWidget::setEnableIndicator(bool enabled)
{
    // No signal for an unchanged state, so a control connected in both directions does not loop.
    if (enabled == isIndicatorEnabled())
        return;
    d->sweepIndicator->setVisible(enabled);
    Q_EMIT indicatorEnabled(enabled);
    update();
}

bool OvGraphicsSpectrumWidget::isSmoothLines() const
{
    return d->smoothLines;
}

void OvGraphicsSpectrumWidget::setSmoothLines(bool enabled)
{
    if (enabled == d->smoothLines)
        return;
    d->smoothLines = enabled;
    // A repaint alone would reuse the lines already built; the flag marks them as out of date.
    d->linesDirty = true;
    Q_EMIT smoothLinesEnabled(enabled);
    update();
}

bool OvGraphicsSpectrumWidget::isSmoothLinesFilled() const
{
    return d->smoothLinesFilled;
}

void OvGraphicsSpectrumWidget::setSmoothLinesFilled(bool enabled)
{
    if (enabled == d->smoothLinesFilled)
        return;
    d->smoothLinesFilled = enabled;
    d->linesDirty = true;
    Q_EMIT smoothLinesFilledEnabled(enabled);
    update();
}

void OvGraphicsSpectrumWidget::onMouseOverFrequency(const OvFrequency &freq, double value)
{
    // There is no %2: each arg() fills the lowest number left, so the level goes to %L3 and the
    // unit to %4. The L formats the level for the locale; 3.14159 becomes 3.14 with a point as
    // separator, padded to five characters.
    const QString table = QStringLiteral("<table><tr><td>%1</td></tr><tr><td>%L3 %4</td></tr></table>")
                              .arg(freq.toDisplayString())
                              .arg(value, 5, 'f', 2)
                              .arg(unitLabel());
    setToolTip(table + QLatin1String("<br/>") + tr("You can use rubberband selection to zoom in."));
}

OvGraphicsChannelWidget *OvGraphicsSpectrumWidget::channelOverlayWidget() const
{
    return d->channelOverlay;
}

const OvChannelInfo *OvGraphicsSpectrumWidget::channelInfo() const
{
    return d->channelOverlay->channelInfo();
}

const OvChannelInfo *OvGraphicsSpectrumWidget::givenChannelInfo() const
{
    // The temporary lock ends with this statement, so the returned pointer keeps nothing alive.
    // Callers must not store it beyond the life of the definition.
    return d->channelInfo.lock().get();
}

void OvGraphicsSpectrumWidget::setChannelInfo(const OvChannelInfo *ci)
{
    d->channelInfo = OvChannelInfo::guard(ci);
    // Cleared before the update, so that renewProfileChannels() will not replace the caller's
    // definition with the profile's.
    d->channelInfoFromProfile = false;
    updateChannels();
    d->channelOverlay->setVisible(d->channelInfoEnabled);
}

bool OvGraphicsSpectrumWidget::isChannelInfoEnabled() const
{
    return d->channelInfoEnabled;
}

void OvGraphicsSpectrumWidget::setChannelInfoEnabled(bool status)
{
    if (status == d->channelInfoEnabled)
        return;
    d->channelInfoEnabled = status;
    // Only the visibility changes; the overlay keeps its definition and needs no new reading when
    // it is shown again.
    d->channelOverlay->setVisible(status);
    Q_EMIT channelInfoEnabled(status);
}

void OvGraphicsSpectrumWidget::useDataManager(bool enabled)
{
    d->useDataManager = enabled;
}

void OvGraphicsSpectrumWidget::updateChannels()
{
    // Forces refreshChannels() to copy the given definition again, even if the pointer is the same
    // and only its content has changed.
    d->channelInfoCopied = false;
    d->refreshChannels();
}

OvSpectrumMarkerList *OvGraphicsSpectrumWidget::markerList() const
{
    return &d->markerList;
}

QString OvGraphicsSpectrumWidget::markerSetup() const
{
    return d->markerList.setupName();
}

void OvGraphicsSpectrumWidget::setMarkerSetup(const QString &name)
{
    // Nothing is stored here: markerSetup() goes on returning the name held by the marker list
    // until that list itself changes.
    Q_EMIT markerSetupRequested(name);
}

void OvGraphicsSpectrumWidget::requestMarkerEditor()
{
    Q_EMIT openMarkerEditor();
}

bool OvGraphicsSpectrumWidget::isMarkerListVisible() const
{
    return d->markerListVisible;
}

void OvGraphicsSpectrumWidget::setMarkerListVisible(bool visible)
{
    d->markerListVisible = visible;
}

QRectF OvGraphicsSpectrumWidget::markerLegendRect() const
{
    return d->markerPainter.legendRect();
}

QPen OvGraphicsSpectrumWidget::markerPen(OvSpectrumMarker::Type type) const
{
    return d->markerPainter.pen(type);
}

void OvGraphicsSpectrumWidget::setMarkerPen(OvSpectrumMarker::Type type, QPen pen)
{
    // The signal also has the symbols rendered anew through preparePixmaps(), so it is sent only
    // if setPen() reports a change.
    if (d->markerPainter.setPen(type, pen))
        Q_EMIT markerPenChanged(type, pen);
}

QPen OvGraphicsSpectrumWidget::maximumMarkerPen() const
{
    // One type stands for the three that setMaximumMarkerPen() sets together. If setMarkerPen()
    // has given them different pens, only this one is reported.
    return markerPen(OvSpectrumMarker::pMax);
}

void OvGraphicsSpectrumWidget::setMaximumMarkerPen(QPen pen)
{
    for (const auto type : {OvSpectrumMarker::pMax, OvSpectrumMarker::Max, OvSpectrumMarker::fMax})
        setMarkerPen(type, pen);
}

QPen OvGraphicsSpectrumWidget::minimumMarkerPen() const
{
    return markerPen(OvSpectrumMarker::pMin);
}

void OvGraphicsSpectrumWidget::setMinimumMarkerPen(QPen pen)
{
    // Each type whose pen changes sends its own markerPenChanged(), so one call may send up to
    // three.
    for (const auto type : {OvSpectrumMarker::pMin, OvSpectrumMarker::Min, OvSpectrumMarker::fMin})
        setMarkerPen(type, pen);
}

QPen OvGraphicsSpectrumWidget::manualMarkerPen() const
{
    return markerPen(OvSpectrumMarker::Std);
}

void OvGraphicsSpectrumWidget::setFrequencyMarkerPen(QPen pen)
{
    setMarkerPen(OvSpectrumMarker::Std, pen);
}

QPixmap OvGraphicsSpectrumWidget::prepareIndicator(const QColor &color, bool filled, bool bar)
{
    return OvMarkerPainter::symbol(color, filled, bar);
}

void OvGraphicsSpectrumWidget::preparePixmaps()
{
    d->markerPainter.preparePixmaps();
}

void OvGraphicsSpectrumWidget::drawMarker(QPainter *painter)
{
    d->markerPainter.draw(painter, d->markerListVisible);
}

void OvGraphicsSpectrumWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsRasterWidget::paint(painter, option, widget);
    const QRectF graph = graphRect();
    // The base class has already painted its part, so a plot without a ready processor still gets
    // that much.
    if (!isProcessorReady() || graph.isEmpty())
        return;

    painter->save();
    // Set before the trace transform, because a clip rectangle is read in the painter's current
    // coordinates, and this one is in the widget's.
    painter->setClipRect(graph, Qt::IntersectClip);
    const QTransform widgetTransform = painter->transform();

    // Backwards, so that the current sweep ends on top.
    painter->setTransform(traceTransform(), true);
    // One list serves the whole loop below. It starts with the legend's rows only if labels must
    // avoid them and the legend is visible; otherwise it starts empty.
    QVector<QRectF> labels =
        d->labelsClearOfLegend && d->traceLegend->isVisible() ? d->traceLegend->rowRects() : QVector<QRectF>();
    for (auto it = d->traces.crbegin(); it != d->traces.crend(); ++it) {
        OvSpectrumTrace *trace = *it;
        if (trace->isActive()) {
            // In a graph 800 pixels wide, a sweep of 401 points may be drawn as a curve, while one
            // of 800 or more is not, whatever the setting.
            const bool smooth = d->smoothLines && trace->sweepData().size() < graph.width();
            trace->paint(painter, this, smooth, d->smoothLinesFilled, labels);
        }
    }

    if (!d->markerList.isEmpty()) {
        // Replaces the trace transform instead of adding to it; the shift then puts the origin at
        // the graph's top-left corner, as drawMarker() expects.
        painter->setTransform(widgetTransform);
        painter->translate(graph.topLeft());
        drawMarker(painter);
    }
    // Takes back the clip and the transforms together, so that the caller's painter is as it was.
    painter->restore();
}

#include "moc_ovgraphicsspectrumwidget.cpp"
