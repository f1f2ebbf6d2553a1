// What the limit widget shows: the bars, their texts and the percent axis.

#include "graphics/widgets/bars/ovgraphicslimitwidget_p.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Widget = OvGraphicsLimitWidget;

// The stacking order, which is not that of the enumeration: MaximumAbsoluteBar comes before
// MaximumAverageBar. Bars and labels both take their order from here through shownBars(), so they
// move together.
constexpr Widget::LimitBarType BarsFromTop[] = {Widget::CurrentBar, Widget::AverageBar, Widget::MaximumBar,
                                                Widget::MaximumAbsoluteBar, Widget::MaximumAverageBar};

/// The decimals that show a scale of \a percent with about three digits.
int decimalsFor(double percent)
{
    // A scale of 100 gives 0 decimals, 10 gives 1 and 1 gives 2; at 1000 the difference is -1 and
    // is raised to 0. Zero and negative scales have no usable logarithm and get 0.
    return percent > 0.0 ? std::max(0, Ov::saturatingCast<int>(2.0 - std::log10(percent))) : 0;
}

QLinearGradient gradientAcross(const QRectF &graph, const QGradientStops &colors)
{
    // The gradient spans the whole graph and not the single bar, so a short bar shows only the
    // colours near the left edge.
    QLinearGradient gradient(graph.left(), 0.0, graph.right(), 0.0);
    gradient.setStops(colors);
    return gradient;
}

} // namespace

QVector<Widget::LimitBarType> OvGraphicsLimitWidgetPrivate::shownBars() const
{
    QVector<Bar> bars;
    std::copy_if(std::begin(BarsFromTop), std::end(BarsFromTop), std::back_inserter(bars),
                 [this](Bar bar) { return enabledBars[bar]; });
    return bars;
}

QString OvGraphicsLimitWidgetPrivate::description(Bar bar, const QString &valueText) const
{
    const QString seconds = QString::number(timeFrame);
    // For bars whose value belongs to one moment. Until there is a value the time is invalid, and
    // the text stays without brackets.
    const auto withTime = [time = statistics.time(bar)](const QString &text) {
        const QString timeText = QLocale::system().toString(time, QLocale::ShortFormat);
        return time.isValid() ? text + QStringLiteral(" (%1)").arg(timeText) : text;
    };

    switch (bar) {
    case Widget::CurrentBar:
        return withTime(Widget::tr("Current: %1").arg(valueText));
    case Widget::AverageBar:
        return Widget::tr("Average over %1 seconds: %2").arg(seconds, valueText);
    case Widget::MaximumBar:
        return withTime(Widget::tr("Maximum within %1 seconds: %2").arg(seconds, valueText));
    case Widget::MaximumAverageBar:
        return Widget::tr("Maximum average over %1 seconds: %2").arg(seconds, valueText);
    case Widget::MaximumAbsoluteBar:
        return withTime(Widget::tr("Absolute maximum: %1").arg(valueText));
    }
    return {};
}

void OvGraphicsLimitWidgetPrivate::updatePercentAxis()
{
    const QSignalBlocker blocker(percentAxis);
    // A logarithmic axis cannot begin at 0. Its start at 1 % matches calculateValueXPosition(),
    // where the logarithm of 1 puts the left edge.
    percentAxis->setBoundaries(logarithmicScaling ? 1.0 : 0.0, scale);
    percentAxis->setScalingMode(logarithmicScaling ? OvGenericRasterAxis::LogarithmicRoundedScaling
                                                   : OvGenericRasterAxis::LinearRoundedScaling);
    percentAxis->setDisplayPrecision(decimalsFor(scale));
}

void OvGraphicsLimitWidget::updateRasterLabels()
{
    // The axes keep quiet, so that the texts are laid out once and not for each tick.
    const QSignalBlocker blockers[] = {QSignalBlocker(d->percentAxis), QSignalBlocker(d->valueAxis),
                                       QSignalBlocker(d->textAxis), QSignalBlocker(d->titleAxis)};
    d->percentAxis->setRasterItemColor(d->fontColor);
    d->valueAxis->setRasterItemColor(d->fontColor);
    d->titleAxis->setRasterItemColor(d->fontColor);
    // Positions depend on the number of bars, so labels of an earlier selection would stand in the
    // wrong places.
    d->valueAxis->clearItems();
    d->textAxis->clearItems();

    const QVector<LimitBarType> bars = d->shownBars();
    for (int index = 0; index < bars.size(); ++index) {
        // The middle of the bar as a share of the height, counted from the bottom: with two bars
        // 0.75 and then 0.25. This must agree with the rows of drawBar().
        const double position = 1.0 - (index + 0.5) / bars.size();
        const double value = barValue(bars[index]);
        const QString valueText = QStringLiteral("%1 %").arg(value, 0, 'f', 3);
        d->valueAxis->setItem(position, value, valueText);
        d->textAxis->setItem(position, value, d->description(bars[index], valueText));
    }
    updateRasterItems();
    update();
}

void OvGraphicsLimitWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    OvGraphicsRasterWidget::resizeEvent(event);
    updateGradient();
    update();
}

void OvGraphicsLimitWidget::updateGradient()
{
    // Kept for drawBar(), so this has to run again whenever the graph's rectangle or the colours
    // change.
    d->greenGradient = gradientAcross(graphRect(), d->safeBarColors);
    d->redGradient = gradientAcross(graphRect(), d->unsafeBarColors);
}

double OvGraphicsLimitWidget::calculateValueXPosition(double percent) const
{
    // On a linear scale of 200, 50 % lies at a quarter of the width; on a logarithmic scale of
    // 100, 10 % lies at half.
    const double share = d->logarithmicScaling ? std::log10(percent) / std::log10(d->scale) : percent / d->scale;
    // On a logarithmic scale above 1, values below 1 % give a negative share and 0 gives minus
    // infinity; both end at the left edge. Values beyond the scale stop at the right edge.
    return share > 0.0 ? std::min(share, 1.0) * graphRect().width() : 0.0;
}

void OvGraphicsLimitWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsRasterWidget::paint(painter, option, widget);
    painter->setPen(d->fontColor);
    painter->drawRect(graphRect());

    // Either warning takes the place of all bars, and the one about the range goes first. Without
    // a limit the units do not matter, and the bars are drawn.
    if (d->outOfRange) {
        drawWarning(painter, tr("Current Data not within defined Limit frequencies"));
    } else if (d->limit && !d->unitsMatch) {
        drawWarning(painter, tr("Wrong Measurement Unit for current Limit"));
    } else {
        const QVector<LimitBarType> bars = d->shownBars();
        for (int index = 0; index < bars.size(); ++index)
            drawBar(painter, barValue(bars[index]), index);
        // Drawn last, so that the bars do not cover it.
        drawLimitLine(painter);
    }
}

void OvGraphicsLimitWidget::drawBar(QPainter *painter, double percent, int index) const
{
    const QRectF &graph = graphRect();
    // The divisor has to equal the size of shownBars(), or the rows would not fill the graph. It
    // is not zero here, since paint() calls this only for shown bars.
    const double height = graph.height() / countEnabledBars();
    painter->setPen(d->fontColor);
    // Exactly 100 % already counts as reaching the limit.
    painter->setBrush(percent >= OvLimitStatistics::PercentAtLimit ? d->redGradient : d->greenGradient);
    painter->drawRect(QRectF(graph.left(), graph.top() + index * height, calculateValueXPosition(percent), height));
}

void OvGraphicsLimitWidget::drawLimitLine(QPainter *painter) const
{
    constexpr double LeastDistanceToEdge = 5.0;
    constexpr QRectF CaptionFromLine(-50.0, 0.0, 48.0, 20.0);

    const QRectF &graph = graphRect();
    const double x = graph.left() + calculateValueXPosition(OvLimitStatistics::PercentAtLimit);
    // With a scale of 100 or less the limit falls on the right edge, where the line would merge
    // with the frame. With 200 it stands in the middle and is drawn.
    if (x >= graph.right() - LeastDistanceToEdge)
        return;
    painter->fillRect(QRectF(std::trunc(x - 1.0), graph.top(), 1.0, graph.height()), Qt::white);
    painter->setPen(d->fontColor);
    painter->drawText(CaptionFromLine.translated(x, graph.top()), Qt::TextDontClip, QStringLiteral("100 %"));
}

void OvGraphicsLimitWidget::drawWarning(QPainter *painter, const QString &text) const
{
    constexpr QSizeF TextSize(400.0, 50.0);

    const QRectF &graph = graphRect();
    // Centred while the graph is wide enough; a width of 300 would give -50, so the text then
    // starts at the graph's left edge.
    const double left = std::max((graph.width() - TextSize.width()) / 2.0, graph.left());
    painter->setPen(Qt::red);
    painter->drawText(QRectF(QPointF(std::trunc(left), std::trunc(graph.height() / 2.0)), TextSize), 0, text);
}
