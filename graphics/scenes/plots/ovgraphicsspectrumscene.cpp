/*
 * Shows the spectrum plot with a settings table over it and keeps the levels of scene and plot in
 * step, as each follows the other's signals. The plot's updateSceneHeader starts a refresh of the
 * table: updateHeaderItems() reads the processor at a limited rate, then updateHeaderPosition()
 * renders through updateHeaderHtml() with ever fewer columns until the table fits. Plot and table
 * live in the private object, which goes before the base scene does, so the destructor first cuts
 * the connections that could still call back.
 */
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/mouse/ovspectrummousestrategy.h"
#include "graphics/scenes/plots/ovspectrumheader_p.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGraphicsLinearLayout>
#include <QGraphicsTextItem>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MinimumPlotWidth = 240.0;
/// The least time between two refreshes of the header, in milliseconds.
constexpr int HeaderInterval = 100;

constexpr const char *SessionKeys[] = {
    "isIndicatorEnabled", "isSmoothLines",      "isSmoothLinesFilled", "channelInfoName",     "isChannelInfoEnabled",
    "markerSetup",        "processorTraceMask", "limitTraces",         "referenceTraceFiles", "visibleAxes",
};

/// Makes \a to take every level setting that changes on \a from. Setters ignore the value they
/// already have, so a scene and its widget can follow each other.
template<typename From, typename To>
void followLevels(const From *from, To *to)
{
    QObject::connect(from, &From::referenceChanged, to, &To::setReference);
    QObject::connect(from, &From::dynamicChanged, to, &To::setDynamic);
    QObject::connect(from, &From::noiseChanged, to, &To::setNoise);
    QObject::connect(from, &From::measureUnitChanged, to, &To::setMeasureUnit);
    QObject::connect(from, &From::unitScalingChanged, to, &To::setUnitScaling);
    QObject::connect(from, &From::autoAdjustLevelChanged, to, &To::setAutoAdjustLevel);
    QObject::connect(from, &From::freqLogScalingChanged, to, &To::setFrequencyScalingLogarithmic);
}

// False for an empty list. One enabled marker is enough, since the space kept for the marker
// legend does not depend on their number.
bool hasEnabledMarker(const OvSpectrumMarkerList &list)
{
    const QList<OvSpectrumMarker *> markers = list.all();
    return std::any_of(markers.cbegin(), markers.cend(), std::mem_fn(&OvSpectrumMarker::isEnabled));
}

} // namespace

class OvGraphicsSpectrumScenePrivate
{
public:
    explicit OvGraphicsSpectrumScenePrivate(bool compact)
        : widget(std::make_unique<OvGraphicsSpectrumWidget>(compact))
    {
        widget->setMinimumWidth(MinimumPlotWidth);
        headerItem.setDefaultTextColor(Qt::cyan);
        headerItem.setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        // elapsed() is defined only for a started timer. Starting it here also drops refreshes in
        // the first 100 ms.
        lastHeaderUpdate.start();
    }

    OvSpectrumHeader header;
    // Held by value, so it must leave the scene before the base class deletes the items still in
    // it. It does, because this object is destroyed first.
    QGraphicsTextItem headerItem;
    QString headerHtml;
    QElapsedTimer lastHeaderUpdate;
    bool settingsOverlayVisible = true;
    /// Last, so that it is the first to go.
    const std::unique_ptr<OvGraphicsSpectrumWidget> widget;
};

OvGraphicsSpectrumScene::OvGraphicsSpectrumScene(QObject *parent, bool compact)
    : OvGraphicsLayoutScene(parent)
    , d(std::make_unique<OvGraphicsSpectrumScenePrivate>(compact))
{
    using Plot = OvGraphicsSpectrumWidget;
    using Scene = OvGraphicsSpectrumScene;

    Plot *plot = spectrumWidget();
    plot->setScrollBarEnabled(!compact);
    plot->setTraceControlsVisible(!compact);
    layout()->setOrientation(Qt::Vertical);
    setup(plot);

    // A compact scene never adds the table item, so updateHeaderPosition() can still run there but
    // shows nothing.
    if (!compact) {
        addItem(&d->headerItem);
        connect(plot, &Plot::updateSceneHeader, this, &Scene::updateHeaderItems);
        connect(this, &QGraphicsScene::sceneRectChanged, this, &Scene::updateHeaderPosition);
    }

    // With both directions connected, a change made in the scene goes to the plot, comes back by
    // the plot's signal and ends at the setter that finds its value unchanged.
    followLevels<OvGraphicsScene, OvGraphicsWidget>(this, plot);
    followLevels<OvGraphicsWidget, OvGraphicsScene>(plot, this);
    connect(this, qOverload<OvSweepProcessor *>(&Scene::processorChanged), plot, &Plot::setProcessor);
    connect(plot, &Plot::adjustLevelTriggered, this, qOverload<>(&Scene::adjustLevel));

    for (const char *key : SessionKeys)
        registerSessionProperty(QLatin1String(Plot::staticMetaObject.className()), QLatin1String(key));

    addSeparator();
    connect(addAction(tr("Reset all traces")), &QAction::triggered, plot, &Plot::clearAllTraces);
    // Comes after the plot is created, as the call connects the strategy to it.
    Scene::setMouseStrategy(new OvSpectrumMouseStrategy(this, plot));
}

OvGraphicsSpectrumScene::~OvGraphicsSpectrumScene()
{
    // Done while the plot still exists, so the strategy does not outlast what it works on.
    OvGraphicsSpectrumScene::setMouseStrategy(nullptr);
    disconnect(spectrumWidget(), nullptr, this, nullptr);
    // The base scene outlives the private object, and its rectangle may change as items leave. The
    // slot would then reach for a plot that is gone.
    disconnect(this, &QGraphicsScene::sceneRectChanged, this, &OvGraphicsSpectrumScene::updateHeaderPosition);
}

OvGraphicsSpectrumWidget *OvGraphicsSpectrumScene::spectrumWidget() const
{
    return d->widget.get();
}

bool OvGraphicsSpectrumScene::isSettingsOverlayVisible() const
{
    return d->settingsOverlayVisible;
}

void OvGraphicsSpectrumScene::setSettingsOverlayVisible(bool enabled)
{
    d->settingsOverlayVisible = enabled;
    // The flag is only a permission; the placement decides whether the table really shows.
    updateHeaderPosition();
}

bool OvGraphicsSpectrumScene::isMarkerListVisible() const
{
    return d->widget->isMarkerListVisible();
}

void OvGraphicsSpectrumScene::setMarkerListVisible(bool enabled)
{
    d->widget->setMarkerListVisible(enabled);
    d->widget->update();
}

void OvGraphicsSpectrumScene::setMouseStrategy(OvMouseStrategy *strategy)
{
    // The old strategy's connection ends with it.
    OvGraphicsLayoutScene::setMouseStrategy(strategy);
    if (strategy) {
        // Setting the same strategy twice must not deliver each position twice, hence the unique
        // connection.
        connect(strategy, &OvMouseStrategy::mouseOverFrequency, spectrumWidget(),
                &OvGraphicsSpectrumWidget::onMouseOverFrequency, Qt::UniqueConnection);
    }
}

void OvGraphicsSpectrumScene::adjustLevel(bool force)
{
    if (!isProcessorReady())
        return;

    LevelRange range;
    for (int id = 0; id < OvSweepProcessor::TraceCount; ++id) {
        // All enabled traces widen one common range, so the levels suit them together and not just
        // the last one.
        if (id != OvSweepProcessor::LastFinishedTrace && d->widget->isTraceEnabled(id))
            includeVisibleLevels(range, processor()->trace(id));
    }
    adjustLevelUsingMinMax(range.min, range.max, force);
    OvGraphicsScene::adjustLevel(force);
}

void OvGraphicsSpectrumScene::adjustLevel()
{
    adjustLevel(true);
}

void OvGraphicsSpectrumScene::updateHeaderItems()
{
    // A call that comes too early is dropped, not postponed. After a refresh at 0 ms, one at 60 ms
    // does nothing and one at 130 ms reads the settings anew.
    if (d->lastHeaderUpdate.elapsed() < HeaderInterval)
        return;

    d->lastHeaderUpdate.start();
    d->header.read(processor());
    d->headerItem.setToolTip(d->header.toolTip());
    updateHeaderPosition();
}

void OvGraphicsSpectrumScene::updateHeaderHtml(int maxcol)
{
    const QString html = d->header.html(maxcol < 0 ? OvSpectrumHeader::ColumnCount - 1 : maxcol, processor());
    // Stores the new text and compares the old one with it, so an unchanged table is not laid out
    // again.
    if (std::exchange(d->headerHtml, html) != html)
        d->headerItem.setHtml(html);
}

void OvGraphicsSpectrumScene::updateHeaderPosition()
{
    const OvGraphicsSpectrumWidget *plot = spectrumWidget();
    const QRectF graph = plot->mapRectToScene(plot->graphRect());
    const double legendSpace =
        plot->isTraceControlsVisible() ? plot->mapRectToScene(plot->traceLegendRect()).width() : 0.0;
    const double markerSpace =
        hasEnabledMarker(*plot->markerList()) ? OvGraphicsSpectrumWidget::MarkerLegendWidth : 0.0;
    // For a graph 600 wide, a trace legend of 100 and a marker legend of 200, 300 remain for the
    // table.
    const double available = std::trunc(graph.width() - markerSpace - legendSpace);

    double width = 0.0;
    // Starts with all columns and drops the last one each time. If four columns take 350 and three
    // take 260, it stops at three in a space of 300. If even column 0 is too wide, its width stays
    // and the table is hidden below.
    for (int lastColumn = OvSpectrumHeader::ColumnCount - 1; lastColumn >= 0; --lastColumn) {
        updateHeaderHtml(lastColumn);
        width = d->headerItem.sceneBoundingRect().width();
        if (width <= available)
            break;
    }

    const double centred = (graph.width() - width) / 2;
    // Centred if possible, but clear of the markers on the right and the trace legend on the left.
    // In the example the centre gives 170, the markers allow 140 and the legend asks for at least
    // 100, so the table starts at 140 and ends at 400.
    const double offset = std::max(std::min(centred, graph.width() - markerSpace - width), legendSpace);
    d->headerItem.setPos(graph.left() + offset, graph.top());
    d->headerItem.setVisible(d->settingsOverlayVisible && available > width);
}

#include "moc_ovgraphicsspectrumscene.cpp"
