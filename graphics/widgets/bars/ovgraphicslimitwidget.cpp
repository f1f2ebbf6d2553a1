/*
 * Rates finished sweeps against a limit and shows the results as bars in percent, together with a
 * countdown. sweepFinished() finds the peaks and adds them to the statistics, from which
 * barValue() reads; it then refreshes the labels, while advance() asks for the repaint. A new
 * limit, time frame or number of peaks calls reset(), since the collected values no longer fit.
 * When the limit is destroyed the widget lets go of it but remembers its name, and renewLimit()
 * picks up a successor once the data manager reports a change.
 */
#include "graphics/widgets/bars/ovgraphicslimitwidget_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/widgets/bars/ovconvertible_p.h"
#include "graphics/widgets/base/ovplotsceneinterface.h"

#include <QGraphicsScene>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double LargestPercent = 1e9;
constexpr int CountDownTickMs = 1000;

/// Shows nothing, but keeps the room for a title.
QString blankTitle()
{
    return QStringLiteral(" ");
}

bool isElapsed(QTime countDown)
{
    // An invalid time, which stands for no countdown, differs from 0:00 and so does not count as
    // elapsed.
    return countDown == QTime(0, 0);
}

/// The next whole number above \a percent; beyond 10, the multiple of 10 above that.
double roundScaleAbove(double percent)
{
    constexpr double Step = 10.0;
    // 3.2 gives 4 and 9.5 gives 10, but 10 gives 20 and 99.5 gives 110, because the whole numbers
    // 11 and 100 are raised once more. Negative percentages give 1.
    const double scale = std::trunc(std::clamp(percent, 0.0, LargestPercent)) + 1.0;
    return scale > Step ? (std::trunc(scale / Step) + 1.0) * Step : scale;
}

} // namespace

OvGraphicsLimitWidgetPrivate::OvGraphicsLimitWidgetPrivate()
{
    enabledBars.set();
    for (OvManualRasterAxis *axis : {valueAxis, textAxis}) {
        axis->setPrecision(OvGraphicsLimitWidget::BarCount);
        axis->setBoundaries(0.0, LargestPercent);
    }
    textAxis->setRasterItemColor(Qt::gray);
    titleAxis->setLabel(blankTitle());
    percentAxis->setLabel(blankTitle());
    updatePercentAxis();
}

void OvGraphicsLimitWidgetPrivate::showCountDown()
{
    percentAxis->setLabel(countDown.isValid()
                              ? OvGraphicsLimitWidget::tr("Auto-Stop Countdown: %1").arg(countDown.toString())
                              : blankTitle());
}

OvGraphicsLimitWidget::OvGraphicsLimitWidget(QGraphicsItem *parent, Qt::WindowFlags flags)
    : OvGraphicsRasterWidget(parent, flags)
    , d(std::make_unique<OvGraphicsLimitWidgetPrivate>())
{
    OvGenericRasterAxis *const axes[] = {d->percentAxis, d->valueAxis, d->textAxis, d->titleAxis};
    for (OvGenericRasterAxis *axis : axes) {
        axis->setDisplayRasterLines(false);
        addRasterAxis(axis);
    }
    updateRasterLabels();

    connect(this, &OvGraphicsWidget::measureUnitChanged, this, &OvGraphicsLimitWidget::updateSceneTitle);
    connect(this, &OvGraphicsRasterWidget::graphRectChanged, this, &OvGraphicsLimitWidget::updateGradient);
}

OvGraphicsLimitWidget::~OvGraphicsLimitWidget() = default;

void OvGraphicsLimitWidget::processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (current) {
        connect(current, &OvSweepProcessor::sweepFinished, this, &OvGraphicsLimitWidget::sweepFinished);
        connect(current, &OvSweepProcessor::boundaryChanged, this, &OvGraphicsLimitWidget::reset);
        connect(current, &OvSweepProcessor::boundaryChanged, this, &OvGraphicsLimitWidget::updateSceneTitle);
    }
    updateSceneTitle();
}

const OvLimit *OvGraphicsLimitWidget::limit() const
{
    return d->limit;
}

void OvGraphicsLimitWidget::setLimit(const OvLimit *limit)
{
    // Otherwise the end of the former limit would later clear the new one.
    disconnect(d->limitWatch);
    d->limit = limit;
    // Copied now because the name is out of reach when destroyed() arrives: by then just the
    // QObject part of the limit is left.
    d->limitName = limit ? limit->name() : QString();
    if (limit) {
        d->limitWatch = connect(limit, &QObject::destroyed, this, [this, name = d->limitName] {
            // This call empties limitName, so the captured copy is put back afterwards for
            // renewLimit() to search by.
            setLimit(nullptr);
            d->limitName = name;
        });
        // This connection outlives the limit, as renewLimit() has work to do only once the limit
        // is gone. UniqueConnection keeps further calls of setLimit() from adding a second one.
        connect(OvDataManager::instance(), &OvDataManager::limitDataChanged, this, &OvGraphicsLimitWidget::renewLimit,
                Qt::UniqueConnection);
    }

    // Both flags are findings about the former limit; sweepFinished() works them out anew.
    d->outOfRange = false;
    d->unitsMatch = true;
    reset();
    d->titleAxis->setLabel(limit ? QStringLiteral("%1 %2").arg(limit->name(), limit->description()).toHtmlEscaped()
                                 : tr("no limit selected"));
}

void OvGraphicsLimitWidget::renewLimit()
{
    // An empty name means that no limit is wanted, as after setLimit(nullptr). If the manager has
    // no match, the name stays and the next change tries again.
    if (d->limit || d->limitName.isEmpty())
        return;
    if (const OvLimit *successor = OvDataManager::instance()->getLimitForName(d->limitName))
        setLimit(successor);
}

int OvGraphicsLimitWidget::timeFrame() const
{
    return d->timeFrame;
}

void OvGraphicsLimitWidget::setTimeFrame(int t)
{
    if (t == d->timeFrame)
        return;
    d->timeFrame = t;
    reset();
    Q_EMIT timeFrameChanged(t);
}

int OvGraphicsLimitWidget::peakCount() const
{
    return d->peakCount;
}

void OvGraphicsLimitWidget::setPeakCount(int n)
{
    // Comes before the comparison, so that -5 at a count of 0 is no change.
    n = std::max(n, 0);
    if (n == d->peakCount)
        return;
    d->peakCount = n;
    reset();
    Q_EMIT peakCountChanged(n);
}

double OvGraphicsLimitWidget::scale() const
{
    return d->scale;
}

void OvGraphicsLimitWidget::setScale(double s)
{
    if (s == d->scale)
        return;
    d->scale = s;
    d->updatePercentAxis();
    updateRasterLabels();
    Q_EMIT scaleChanged(s);
}

void OvGraphicsLimitWidget::autoScale()
{
    // The scale follows the absolute maximum if that bar is enabled, else the maximum if that one
    // is, else the largest of these three, enabled or not. An enabled absolute maximum of 95
    // percent thus gives a scale of 100, whatever the other bars show.
    double largest = std::max({barValue(CurrentBar), barValue(MaximumAverageBar), barValue(AverageBar)});
    if (isEnabledMaximumAbsolute())
        largest = barValue(MaximumAbsoluteBar);
    else if (isEnabledMaximum())
        largest = barValue(MaximumBar);

    // NaN leaves the scale as it is; the clamp in roundScaleAbove() would let it through.
    if (!std::isnan(largest))
        setScale(roundScaleAbove(largest));
}

bool OvGraphicsLimitWidget::isLogarithmicScalingEnabled() const
{
    return d->logarithmicScaling;
}

void OvGraphicsLimitWidget::setEnableLogarithmicScaling(bool enabled)
{
    if (enabled == d->logarithmicScaling)
        return;
    d->logarithmicScaling = enabled;
    d->updatePercentAxis();
    updateRasterLabels();
    Q_EMIT logarithmicScalingEnabled(enabled);
}

bool OvGraphicsLimitWidget::isEnabledCurrent() const
{
    return d->enabledBars[CurrentBar];
}

void OvGraphicsLimitWidget::setEnableCurrent(bool enabled)
{
    setBarEnabled(CurrentBar, enabled, &OvGraphicsLimitWidget::currentEnabled);
}

bool OvGraphicsLimitWidget::isEnabledAverage() const
{
    return d->enabledBars[AverageBar];
}

void OvGraphicsLimitWidget::setEnableAverage(bool enabled)
{
    setBarEnabled(AverageBar, enabled, &OvGraphicsLimitWidget::averageEnabled);
}

bool OvGraphicsLimitWidget::isEnabledMaximum() const
{
    return d->enabledBars[MaximumBar];
}

void OvGraphicsLimitWidget::setEnableMaximum(bool enabled)
{
    setBarEnabled(MaximumBar, enabled, &OvGraphicsLimitWidget::maximumEnabled);
}

bool OvGraphicsLimitWidget::isEnabledMaximumAverage() const
{
    return d->enabledBars[MaximumAverageBar];
}

void OvGraphicsLimitWidget::setEnableMaximumAverage(bool enabled)
{
    setBarEnabled(MaximumAverageBar, enabled, &OvGraphicsLimitWidget::maximumAverageEnabled);
}

bool OvGraphicsLimitWidget::isEnabledMaximumAbsolute() const
{
    return d->enabledBars[MaximumAbsoluteBar];
}

void OvGraphicsLimitWidget::setEnableMaximumAbsolute(bool enabled)
{
    setBarEnabled(MaximumAbsoluteBar, enabled, &OvGraphicsLimitWidget::maximumAbsoluteEnabled);
}

// Shared by the setters of the single bars. Each passes its own signal as a member pointer, which
// is emitted just when the state changes.
void OvGraphicsLimitWidget::setBarEnabled(LimitBarType bar, bool enabled, void (OvGraphicsLimitWidget::*changed)(bool))
{
    if (enabled == d->enabledBars[bar])
        return;
    d->enabledBars[bar] = enabled;
    Q_EMIT(this->*changed)(enabled);
    updateRasterLabels();
}

int OvGraphicsLimitWidget::countEnabledBars() const
{
    return int(d->enabledBars.count());
}

double OvGraphicsLimitWidget::barValue(LimitBarType bar) const
{
    return d->statistics.percent(bar);
}

const QList<QPair<OvMeasurementValue, float>> &OvGraphicsLimitWidget::listReportPeaks() const
{
    return d->statistics.reportPeaks();
}

void OvGraphicsLimitWidget::setPeakReportCount(int count, bool unique)
{
    d->statistics.setReportCount(count, unique);
}

QColor OvGraphicsLimitWidget::fontColor() const
{
    return d->fontColor;
}

void OvGraphicsLimitWidget::setFontColor(QColor color)
{
    d->fontColor = color;
    OvGraphicsRasterWidget::setFontColor(color);
    updateRasterLabels();
}

QGradientStops OvGraphicsLimitWidget::safeBarColors() const
{
    return d->safeBarColors;
}

QGradientStops OvGraphicsLimitWidget::unsafeBarColors() const
{
    return d->unsafeBarColors;
}

QColor OvGraphicsLimitWidget::captionColor() const
{
    return d->textAxis->rasterItemColor();
}

void OvGraphicsLimitWidget::setBarColors(const QGradientStops &safe, const QGradientStops &unsafe,
                                         const QColor &caption)
{
    d->safeBarColors = safe;
    d->unsafeBarColors = unsafe;
    // Kept in the text axis itself, where captionColor() reads it back.
    d->textAxis->setRasterItemColor(caption);
    updateGradient();
    updateRasterLabels();
}

QTime OvGraphicsLimitWidget::countDown() const
{
    return d->countDown;
}

void OvGraphicsLimitWidget::setCountDown(QTime time)
{
    d->countDown = time;
    // An invalid time ends the countdown, and showCountDown() then blanks the label. A further
    // valid time starts a full second anew.
    if (time.isValid())
        d->countDownTimer.start(CountDownTickMs, Qt::CoarseTimer, this);
    else
        d->countDownTimer.stop();
    d->showCountDown();
}

void OvGraphicsLimitWidget::timerEvent(QTimerEvent *event)
{
    // At zero the timer goes on, but its ticks end here, so a countdown reports zero through
    // countDownTick() at most once.
    if (event->timerId() != d->countDownTimer.timerId() || isElapsed(d->countDown))
        return;
    // A start with milliseconds must not step past zero, which would wrap to 23:59:59.
    const int remainingMs = d->countDown.msecsSinceStartOfDay() - CountDownTickMs;
    d->countDown = QTime::fromMSecsSinceStartOfDay(std::max(remainingMs, 0));
    d->showCountDown();
    Q_EMIT countDownTick(d->countDown);
}

void OvGraphicsLimitWidget::reset()
{
    d->statistics.clear();
    updateRasterLabels();
}

void OvGraphicsLimitWidget::sweepFinished(OvSweep &sweep)
{
    if (!d->limit || sweep.isEmpty())
        return;

    const OvLimit &limit = *d->limit;
    // True when the two ranges do not meet. One shared frequency is enough to be in range: a limit
    // from 100 to 200 MHz fits a sweep from 200 to 300 MHz. This relies on points in rising order
    // of frequency.
    d->outOfRange = limit.end() < sweep.constFirst().frequency || limit.begin() > sweep.constLast().frequency;
    // The first point speaks for the whole sweep.
    d->unitsMatch = ovIsConvertible(sweep.constFirst(), limit.measureUnit());
    // Once the countdown has elapsed, sweeps still refresh the two flags above but add nothing to
    // the statistics.
    if (isElapsed(d->countDown)) {
        d->percentAxis->setLabel(tr("Auto-Stop Countdown elapsed"));
        return;
    }

    // The cache is asked only while the processor is ready; otherwise the peak search gets a
    // default frequency.
    const OvFrequency bandwidth =
        isProcessorReady() ? processor()->cache()->frequency(OvVar::ResolutionBandwidth) : OvFrequency();
    const OvLimitStatistics::Peaks peaks =
        OvLimitStatistics::findPeaks(sweep, limit, d->peakCount, bandwidth, &d->peakShortcut);
    if (peaks.isEmpty()) {
        // Also discards what earlier sweeps have added.
        reset();
        return;
    }
    d->statistics.add(peaks, sweep.stopTime(), d->timeFrame);

    const double oldScale = d->scale;
    // Without a scene the cast gives null, as it does for a scene that lacks this interface; the
    // scale then stays as set.
    const auto *limitScene = dynamic_cast<const OvLimitSceneInterface *>(scene());
    if (limitScene && limitScene->scalesAutomatically())
        autoScale();
    if (d->scale == oldScale && hasView()) // a new scale has brought new texts with it
        updateRasterLabels();
    d->dirty = true;
}

void OvGraphicsLimitWidget::advance(int phase)
{
    // Without a view the flag stays set, so the change is painted at the first advance that finds
    // one.
    if (phase != 1 || !d->dirty || !hasView())
        return;
    update();
    d->dirty = false;
}

#include "moc_ovgraphicslimitwidget.cpp"
