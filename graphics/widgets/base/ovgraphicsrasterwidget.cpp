/*
 * Keeps a plot's axes, its level scroll bar and the signal connections that hold them in step with
 * the widget. An axis the widget owns sits in the shown or the hidden list, and the private object
 * deletes what is left in both. Changed level settings lead to syncMeasurementAxis(), a changed
 * processor or frequency scaling to syncFrequencyAxis(), and a moved graph rectangle to
 * updateRasterItems(). The scroll bar sets the reference level through scrollValueChanged(), while
 * updateScrollValue() moves the bar to a given level.
 */
#include "graphics/widgets/base/ovgraphicsrasterwidget_p.h"

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

#include <QCoreApplication>
#include <QDataStream>

#include <cmath>

namespace {

// The scroll bar counts hundredths of a level downward, so that its top is the highest reference.
constexpr double ScrollStepsPerLevel = 100.0;
// As the reference is -value / 100, this end of the range stands for +100 and the other for -170.
constexpr int ScrollMinimum = -10000;
constexpr int ScrollMaximum = 17000;
constexpr int ScrollBarRetryMs = 200;

// QSettings writes a custom type through QDataStream, and finds the operators by the name
// registered here.
void registerAxisVisibilityConfig()
{
    qRegisterMetaTypeStreamOperators<AxisVisibilityConfig>("AxisVisibilityConfig");
}

} // namespace

// QSettings decodes stored values as soon as a host lists its sessions, which is before any plot exists.
Q_COREAPP_STARTUP_FUNCTION(registerAxisVisibilityConfig)

OvGraphicsRasterWidgetPrivate::OvGraphicsRasterWidgetPrivate(OvGraphicsRasterWidget *widget)
    : q(widget)
    , scrollBar(new QScrollBar(Qt::Vertical))
{
    // Enabled before a scene has embedded it, it would otherwise open as a window of its own.
    scrollBar->setAttribute(Qt::WA_DontShowOnScreen);
    // Without a parent the bar is a top-level widget. This keeps it from counting as a window that
    // the application waits for before it quits.
    scrollBar->setAttribute(Qt::WA_QuitOnClose, false);
    scrollBar->hide();
    // The range comes first because setValue() clamps to it. Both calls precede the connection to
    // valueChanged in the widget's constructor, so they leave the reference level alone.
    scrollBar->setRange(ScrollMinimum, ScrollMaximum);
    scrollBar->setValue(ScrollMaximum);

    scrollBarRetry.setSingleShot(true);
    scrollBarRetry.setInterval(ScrollBarRetryMs);
}

// This runs before the base class deletes the widget's child items, so a proxy among them still
// exists here and deletes the bar itself.
OvGraphicsRasterWidgetPrivate::~OvGraphicsRasterWidgetPrivate()
{
    qDeleteAll(shownAxes);
    qDeleteAll(hiddenAxes);
    if (scrollBar && !scrollBar->graphicsProxyWidget() && !scrollBar->parent())
        delete scrollBar;
}

OvGraphicsRasterWidget::OvGraphicsRasterWidget(QGraphicsItem *parent, Qt::WindowFlags flags)
    : OvGraphicsWidget(parent, flags)
    , d(std::make_unique<OvGraphicsRasterWidgetPrivate>(this))
{
    using Self = OvGraphicsRasterWidget;
    connect(d->scrollBar, &QScrollBar::valueChanged, this, &Self::scrollValueChanged);
    connect(&d->scrollBarRetry, &QTimer::timeout, this, [this] { setScrollBarEnabled(true); });

    connect(this, &OvGraphicsWidget::dynamicChanged, this, &Self::syncMeasurementAxis);
    connect(this, &OvGraphicsWidget::referenceChanged, this, &Self::syncMeasurementAxis);
    connect(this, &OvGraphicsWidget::measureUnitChanged, this, &Self::syncMeasurementAxis);
    connect(this, &OvGraphicsWidget::unitScalingChanged, this, &Self::syncMeasurementAxis);
    connect(this, &OvGraphicsWidget::freqLogScalingChanged, this, &Self::syncFrequencyAxis);
    connect(this, qOverload<OvSweepProcessor *>(&Self::processorChanged), this, &Self::syncFrequencyAxis);
    connect(this, &Self::graphRectChanged, this, &Self::updateRasterItems);
}

OvGraphicsRasterWidget::~OvGraphicsRasterWidget() = default;

void OvGraphicsRasterWidget::addRasterAxis(OvGenericRasterAxis *axis)
{
    // Leaving early for a shown axis also keeps its signals from being connected twice.
    if (!axis || d->shownAxes.contains(axis))
        return;
    d->hiddenAxes.removeAll(axis);
    d->shownAxes.append(axis);
    connect(axis, &OvGenericRasterAxis::rasterChanged, this, &OvGraphicsRasterWidget::updateRasterItems);
    connect(axis, &OvGenericRasterAxis::displayOptionsChanged, this, &OvGraphicsRasterWidget::updateEverything);
    connect(axis, &OvGenericRasterAxis::labelChanged, this, &OvGraphicsRasterWidget::updateAxisLabels);
    updateRasterItems();
}

void OvGraphicsRasterWidget::removeRasterAxis(OvGenericRasterAxis *axis)
{
    // An axis that is not shown has no connections to undo and stays where it is, even in the
    // hidden list.
    if (d->shownAxes.removeAll(axis) == 0)
        return;
    disconnect(axis, &OvGenericRasterAxis::rasterChanged, this, &OvGraphicsRasterWidget::updateRasterItems);
    disconnect(axis, &OvGenericRasterAxis::displayOptionsChanged, this, &OvGraphicsRasterWidget::updateEverything);
    disconnect(axis, &OvGenericRasterAxis::labelChanged, this, &OvGraphicsRasterWidget::updateAxisLabels);
    updateRasterItems();
}

void OvGraphicsRasterWidget::setRasterAxisVisible(OvGenericRasterAxis *axis, bool visible)
{
    if (visible && d->hiddenAxes.contains(axis)) {
        addRasterAxis(axis);
        // The sync methods walk the shown axes only, so an axis has to catch up on what changed
        // while it was hidden.
        syncFrequencyAxis();
        syncMeasurementAxis();
    } else if (!visible && d->shownAxes.contains(axis)) {
        // Listed as hidden before it is removed, the axis already appears in rasterAxes(false)
        // when the removal triggers a new layout.
        d->hiddenAxes.append(axis);
        removeRasterAxis(axis);
    }
}

const QList<OvGenericRasterAxis *> &OvGraphicsRasterWidget::rasterAxes(bool shown) const
{
    return shown ? d->shownAxes : d->hiddenAxes;
}

AxisVisibilityConfig OvGraphicsRasterWidget::getAxesVisibility() const
{
    AxisVisibilityConfig mapping;
    // Hidden axes come second and overwrite the entry of a shown axis with the same alignment, so
    // such a pair is reported as hidden.
    for (const bool shown : {true, false}) {
        for (const OvGenericRasterAxis *axis : rasterAxes(shown))
            mapping.insert(uint(axis->alignment()), shown);
    }
    return mapping;
}

void OvGraphicsRasterWidget::setAxesVisibility(const AxisVisibilityConfig &mapping)
{
    // The joined copy is needed because setRasterAxisVisible() moves axes between the two lists
    // during the loop.
    const QList<OvGenericRasterAxis *> axes = d->shownAxes + d->hiddenAxes;
    for (OvGenericRasterAxis *axis : axes)
        setRasterAxisVisible(axis, mapping.value(uint(axis->alignment()), true));
}

QColor OvGraphicsRasterWidget::fontColor() const
{
    return d->fontColor;
}

void OvGraphicsRasterWidget::setFontColor(const QColor &color)
{
    if (color == d->fontColor)
        return;
    d->fontColor = color;
    updateRasterItems();
}

QBrush OvGraphicsRasterWidget::backgroundBrushGraph() const
{
    return d->backgroundBrushGraph;
}

void OvGraphicsRasterWidget::setBackgroundBrushGraph(const QBrush &brush)
{
    d->backgroundBrushGraph = brush;
}

QPen OvGraphicsRasterWidget::rasterLinePen() const
{
    return d->shownAxes.isEmpty() ? QPen() : d->shownAxes.constFirst()->rasterLinePen();
}

void OvGraphicsRasterWidget::setRasterLinePen(const QPen &pen)
{
    for (OvGenericRasterAxis *axis : qAsConst(d->shownAxes))
        axis->setRasterLinePen(pen);
}

QScrollBar *OvGraphicsRasterWidget::scrollBar() const
{
    return d->scrollBar;
}

bool OvGraphicsRasterWidget::isScrollBarEnabled() const
{
    return d->scrollBar && d->scrollBar->isVisible();
}

void OvGraphicsRasterWidget::setScrollBarEnabled(bool state)
{
    if (state && !isVisible()) {
        // The timer calls this method again, which restarts it for as long as the widget stays
        // invisible.
        d->scrollBarRetry.start();
        return;
    }
    // Cancels a waiting attempt, so that a bar hidden in the meantime does not come back.
    d->scrollBarRetry.stop();
    if (d->scrollBar)
        d->scrollBar->setVisible(state);
}

void OvGraphicsRasterWidget::scrollValueChanged(int value)
{
    setReference(-value / ScrollStepsPerLevel);
}

void OvGraphicsRasterWidget::updateScrollValue(double value)
{
    // -0.29 gives 28.999...: cutting that would push the bar back from the step it has just taken.
    constexpr double RoundingError = 1e-6;
    // A reference of 25.5 becomes step -2550. NaN is dropped below, and setValue() clamps the rest
    // to the bar's range. It emits valueChanged only for a different value, which ends the
    // exchange between bar and reference.
    const double steps = -value * ScrollStepsPerLevel;
    if (d->scrollBar && !std::isnan(steps))
        d->scrollBar->setValue(Ov::saturatingCast<int>(steps + std::copysign(RoundingError, steps)));
}

void OvGraphicsRasterWidget::measureUnitChanged(const emu_entry *unit)
{
    if (d->scrollBar)
        d->scrollBar->setEnabled(!emu_is_linear(unit));
}

void OvGraphicsRasterWidget::unitScalingChanged(const emsi_unit *) {}

#include "moc_ovgraphicsrasterwidget.cpp"
