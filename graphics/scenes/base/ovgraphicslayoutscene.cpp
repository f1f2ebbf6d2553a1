#include "graphics/scenes/base/ovgraphicslayoutscene.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "graphics/ovgraphicslogging_p.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRectF InitialSceneRect(0.0, 0.0, 320.0, 240.0);

/// The range that is shown while there is no level to fit.
constexpr double EmptyRange = 100.0;
/// Linear levels that differ by more than this factor are shown from zero.
constexpr double FromZeroRatio = 5.0;

// The room around the fitted levels: a margin is this share of their range; the others count margins.
constexpr double MarginShare = 0.2;
constexpr double ToleratedMarginsBelow = 2.0;
constexpr double MarginsAbove = 7.0;
constexpr double ToleratedMarginsAbove = 10.0;

/// Gives \a carrier a horizontal layout that leaves no gaps.
QGraphicsLinearLayout *createTightLayout(QGraphicsWidget *carrier)
{
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(0.0, 0.0, 0.0, 0.0);
    layout->setSpacing(0.0);
    carrier->setWindowFrameMargins(0.0, 0.0, 0.0, 0.0);
    carrier->setContentsMargins(0.0, 0.0, 0.0, 0.0);
    carrier->setLayout(layout);
    return layout;
}

/// Expresses the linear levels \a min .. \a max with \a prefix, and extends them to zero where that suits.
void applyPrefix(const emsi_unit &prefix, bool singlePoint, double &min, double &max)
{
    min = double(min / prefix.factor);
    max = double(max / prefix.factor);
    if (max < 0.0)
        max = 0.0;
    else if (min > 0.0 && (singlePoint || max / min > FromZeroRatio))
        min = 0.0;
}

} // namespace

/// The items all belong to the scene.
class OvGraphicsLayoutScenePrivate
{
public:
    QGraphicsWidget *layoutWidget = new QGraphicsWidget;
    QGraphicsLinearLayout *layout = createTightLayout(layoutWidget);
    QGraphicsWidget *innerWidget = new QGraphicsWidget(layoutWidget);
    QGraphicsLinearLayout *innerLayout = createTightLayout(innerWidget);
    QGraphicsProxyWidget *scrollBarProxy = new QGraphicsProxyWidget(innerWidget);
    QPointer<OvGraphicsRasterWidget> rasterWidget;
    bool adoptingSceneRect = false;
    bool adoptedSceneRect = false;
};

OvGraphicsLayoutScene::OvGraphicsLayoutScene(QObject *parent)
    : OvGraphicsScene(parent)
    , d(std::make_unique<OvGraphicsLayoutScenePrivate>())
{
    addItem(d->layoutWidget);
    connect(this, &QGraphicsScene::sceneRectChanged, this, &OvGraphicsLayoutScene::sceneRectChanged);
    setSceneRect(InitialSceneRect);
}

OvGraphicsLayoutScene::~OvGraphicsLayoutScene()
{
    disconnect(this, &QGraphicsScene::sceneRectChanged, this, nullptr);
}

void OvGraphicsLayoutScene::setup(OvGraphicsRasterWidget *widget)
{
    d->layout->removeItem(d->innerWidget);
    d->innerLayout->removeItem(d->scrollBarProxy);
    if (d->rasterWidget) {
        d->innerLayout->removeItem(d->rasterWidget);
        if (d->rasterWidget != widget) {
            // Released from the proxy, a visible scroll bar would become a window.
            d->rasterWidget->setScrollBarEnabled(false);
            d->rasterWidget->hide();
        }
    }

    d->rasterWidget = widget;
    d->scrollBarProxy->setWidget(widget->scrollBar());
    d->innerLayout->addItem(d->scrollBarProxy);
    d->innerLayout->addItem(widget);
    d->layout->addItem(d->innerWidget);
    widget->show();
    sceneRectChanged(sceneRect());
}

OvGraphicsRasterWidget *OvGraphicsLayoutScene::rasterWidget() const
{
    return d->rasterWidget;
}

QGraphicsLinearLayout *OvGraphicsLayoutScene::layout() const
{
    return d->layout;
}

QGraphicsWidget *OvGraphicsLayoutScene::layoutWidget() const
{
    return d->layoutWidget;
}

void OvGraphicsLayoutScene::sceneRectChanged(const QRectF &rect)
{
    // A scene whose rectangle is null stands in the bounding rectangle of its items, which never shrinks and which
    // a layout for it would widen, without end. Such a scene takes what it stands in as its own, which brings the
    // signal back here first, and as the host has left it no room, its plot is laid out as small as it goes. For
    // a rectangle that is the scene's own already, setSceneRect() does nothing.
    if (d->adoptingSceneRect) {
        d->adoptedSceneRect = true;
        return;
    }
    d->adoptedSceneRect = false;
    {
        const QScopedValueRollback<bool> adopting(d->adoptingSceneRect, true);
        setSceneRect(rect);
    }
    d->layoutWidget->setGeometry(QRectF(QPointF(), d->adoptedSceneRect ? QSizeF() : rect.size()));
    // Whoever renders the scene at once cannot wait for the event loop to do this.
    d->layout->activate();
    d->innerLayout->activate();
}

void OvGraphicsLayoutScene::forwardLevelsTo(OvGraphicsWidget *widget)
{
    using Scene = OvGraphicsScene;
    connect(this, &Scene::referenceChanged, widget, &OvGraphicsWidget::setReference);
    connect(this, &Scene::dynamicChanged, widget, &OvGraphicsWidget::setDynamic);
    connect(this, &Scene::noiseChanged, widget, &OvGraphicsWidget::setNoise);
    connect(this, &Scene::measureUnitChanged, widget, &OvGraphicsWidget::setMeasureUnit);
    connect(this, &Scene::unitScalingChanged, widget, &OvGraphicsWidget::setUnitScaling);
    connect(this, qOverload<OvSweepProcessor *>(&OvGraphicsLayoutScene::processorChanged), widget,
            &OvGraphicsWidget::setProcessor);
}

void OvGraphicsLayoutScene::includeVisibleLevels(LevelRange &range, const QList<OvMeasurementValue> &points) const
{
    const bool zoomed = d->rasterWidget && d->rasterWidget->isZoomed();
    const auto [start, stop] = zoomed ? d->rasterWidget->visibleFrequencyRange() : QPair<OvFrequency, OvFrequency>();
    const int unitId = displayUnitId();
    const double noiseFloor = noise();
    if (!measureUnit() && !points.isEmpty())
        qCWarning(lcOvGraphics, "warning: converting to null-pointer unit is undefined");

    for (const OvMeasurementValue &point : points) {
        if (zoomed && (point.frequency < start || point.frequency > stop))
            continue;
        const double level = point.convertTo(unitId).value;
        if (!std::isfinite(level) || level < noiseFloor)
            continue;
        range.min = std::min(range.min, level);
        range.max = std::max(range.max, level);
    }
}

void OvGraphicsLayoutScene::adjustLevel(bool force)
{
    if (!isProcessorReady())
        return;

    LevelRange range;
    range.max = hasLinearUnit() ? 0.0 : noise();
    includeVisibleLevels(range, processor()->trace(OvSweepProcessor::HeadTrace));
    adjustLevelUsingMinMax(range.min, range.max, force);
    OvGraphicsScene::adjustLevel(true);
}

void OvGraphicsLayoutScene::adjustLevelUsingMinMax(double min, double max, bool force)
{
    const bool singlePoint = isProcessorReady() && processor()->trace(OvSweepProcessor::HeadTrace).size() == 1;
    if (min == NoLevel) {
        min = isProcessorReady() ? processor()->displayZeroLevel() : noise();
        max = min + EmptyRange;
    }
    if (min > max)
        std::swap(min, max);
    else if (min == max)
        max = min + 1.0;

    if (!hasLinearUnit()) {
        setUnitScaling(nullptr);
    } else if (const emsi_unit *prefix = emsi_find_scale(std::max(std::abs(min), std::abs(max)), EMSI_TWO_DIGITS)) {
        applyPrefix(*prefix, singlePoint, min, max);
        setUnitScaling(prefix);
    }

    const double margin = MarginShare * (max - min);
    const bool referenceSuits = reference() < min && min <= reference() + ToleratedMarginsBelow * margin && min != 0.0;
    if (force || !referenceSuits) {
        const double lowered = std::floor(min - margin);
        setReference(min >= 0.0 ? std::max(lowered, 0.0) : lowered);
    }

    const double top = reference() + dynamic();
    if (force || max >= top || top - ToleratedMarginsAbove * margin > max) {
        const double height = max - reference();
        setDynamic(std::ceil(singlePoint ? 2.0 * std::abs(height) : height + MarginsAbove * margin));
    }
}

#include "moc_ovgraphicslayoutscene.cpp"
