/*
 * Wraps the limit bar plot as a scene: calls go on to the plot, which holds the limit, the bars
 * and the scale. A new processor reaches the plot by signal. Setters that signal from here first
 * change the plot and then send their argument, without asking whether anything changed. The scale
 * differs, since its signal comes from the plot.
 */
#include "graphics/scenes/plots/ovgraphicslimitscene.h"

#include "core/sweep/limits/ovlimit.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/widgets/bars/ovgraphicslimitwidget.h"

OvGraphicsLimitScene::OvGraphicsLimitScene(QObject *parent)
    : OvGraphicsLayoutScene(parent)
    , m_widget(new OvGraphicsLimitWidget)
{
    setup(m_widget);
    // The signal is overloaded, so qOverload picks the form that carries the processor.
    connect(this, qOverload<OvSweepProcessor *>(&OvGraphicsLimitScene::processorChanged), m_widget,
            &OvGraphicsWidget::setProcessor);
    connect(m_widget, &OvGraphicsLimitWidget::scaleChanged, this, &OvGraphicsLimitScene::scaleChanged);

    // limitName is a property of the scene, and writing it runs setLimitByName(), so the name is
    // looked up and the limit announced as in any other call. visibleAxes is registered for the
    // plot.
    registerSessionProperty(QStringLiteral("OvGraphicsScene"), QStringLiteral("limitName"));
    registerSessionProperty(QStringLiteral("OvGraphicsLimitWidget"), QStringLiteral("visibleAxes"));
}

OvGraphicsLimitScene::~OvGraphicsLimitScene() = default;

OvGraphicsLimitWidget *OvGraphicsLimitScene::widget() const
{
    return m_widget;
}

QString OvGraphicsLimitScene::limitName() const
{
    return limit() ? limit()->name() : QString();
}

void OvGraphicsLimitScene::setLimitByName(QString limit)
{
    // Only the lookup happens here. setLimit() hands the result to the plot and signals, also when
    // it is the limit already in use.
    setLimit(OvDataManager::instance()->getLimitForName(limit));
}

const OvLimit *OvGraphicsLimitScene::limit() const
{
    return m_widget->limit();
}

void OvGraphicsLimitScene::setLimit(const OvLimit *limit)
{
    m_widget->setLimit(limit);
    Q_EMIT limitChanged(limit);
}

int OvGraphicsLimitScene::timeFrame() const
{
    return m_widget->timeFrame();
}

void OvGraphicsLimitScene::setTimeFrame(int t)
{
    m_widget->setTimeFrame(t);
    // Sent on every call. A slot that answers by calling this setter must itself stop at an
    // unchanged value, or the two would call each other without end.
    Q_EMIT timeFrameChanged(t);
}

int OvGraphicsLimitScene::peakCount() const
{
    return m_widget->peakCount();
}

void OvGraphicsLimitScene::setPeakCount(int n)
{
    m_widget->setPeakCount(n);
    Q_EMIT peakCountChanged(n);
}

double OvGraphicsLimitScene::scale() const
{
    return m_widget->scale();
}

void OvGraphicsLimitScene::setScale(double s)
{
    // Emits nothing itself: the constructor relays the plot's scaleChanged, and a second signal
    // from here would report one change twice.
    m_widget->setScale(s);
}

void OvGraphicsLimitScene::autoScale()
{
    m_widget->autoScale();
}

bool OvGraphicsLimitScene::scalesAutomatically() const
{
    // Answers from the scene's automatic level setting; the plot is not asked.
    return isAutoAdjustLevel();
}

bool OvGraphicsLimitScene::isLogarithmicScalingEnabled() const
{
    return m_widget->isLogarithmicScalingEnabled();
}

void OvGraphicsLimitScene::setEnableLogarithmicScaling(bool enabled)
{
    m_widget->setEnableLogarithmicScaling(enabled);
    Q_EMIT logarithmicScalingEnabled(enabled);
}

bool OvGraphicsLimitScene::isEnabledCurrent() const
{
    return m_widget->isEnabledCurrent();
}

void OvGraphicsLimitScene::setEnableCurrent(bool enabled)
{
    // The five bar switches work alike: the plot changes first, so a listener that calls
    // enabledBars() gets the count after the switch.
    m_widget->setEnableCurrent(enabled);
    Q_EMIT currentEnabled(enabled);
}

bool OvGraphicsLimitScene::isEnabledAverage() const
{
    return m_widget->isEnabledAverage();
}

void OvGraphicsLimitScene::setEnableAverage(bool enabled)
{
    m_widget->setEnableAverage(enabled);
    Q_EMIT averageEnabled(enabled);
}

bool OvGraphicsLimitScene::isEnabledMaximum() const
{
    return m_widget->isEnabledMaximum();
}

void OvGraphicsLimitScene::setEnableMaximum(bool enabled)
{
    m_widget->setEnableMaximum(enabled);
    Q_EMIT maximumEnabled(enabled);
}

bool OvGraphicsLimitScene::isEnabledMaximumAverage() const
{
    return m_widget->isEnabledMaximumAverage();
}

void OvGraphicsLimitScene::setEnableMaximumAverage(bool enabled)
{
    m_widget->setEnableMaximumAverage(enabled);
    Q_EMIT maximumAverageEnabled(enabled);
}

bool OvGraphicsLimitScene::isEnabledMaximumAbsolute() const
{
    return m_widget->isEnabledMaximumAbsolute();
}

void OvGraphicsLimitScene::setEnableMaximumAbsolute(bool enabled)
{
    m_widget->setEnableMaximumAbsolute(enabled);
    Q_EMIT maximumAbsoluteEnabled(enabled);
}

int OvGraphicsLimitScene::enabledBars() const
{
    return m_widget->countEnabledBars();
}

QList<QPair<OvMeasurementValue, float>> OvGraphicsLimitScene::listReportPeaks() const
{
    return m_widget->listReportPeaks();
}

// Set apart from setPeakCount(), and without a signal, as are the count down and the font colour.
void OvGraphicsLimitScene::setPeakReportCount(int count, bool unique)
{
    m_widget->setPeakReportCount(count, unique);
}

QTime OvGraphicsLimitScene::countDown() const
{
    return m_widget->countDown();
}

void OvGraphicsLimitScene::setCountDown(QTime time)
{
    m_widget->setCountDown(time);
}

QColor OvGraphicsLimitScene::fontColor() const
{
    return m_widget->fontColor();
}

void OvGraphicsLimitScene::setFontColor(QColor color)
{
    m_widget->setFontColor(color);
}

void OvGraphicsLimitScene::reset()
{
    m_widget->reset();
}

void OvGraphicsLimitScene::forceUpdate()
{
    // Setting the colour it already has looks idle, but this is the step that renews the texts.
    // update() alone only schedules a repaint.
    m_widget->setFontColor(m_widget->fontColor());
    m_widget->update();
}

#include "moc_ovgraphicslimitscene.cpp"
