/*
 * Puts a day log plot on a black scene and passes its settings through. The plot holds the state:
 * getters read it, and the setters stop at a value it already has, or else change the plot before
 * they signal. Levels are fitted to the plot's logged points, not to a sweep.
 */
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"

#include "graphics/widgets/bars/ovgraphicsdaylogwidget.h"

#include <algorithm>
#include <cmath>

OvGraphicsDaylogScene::OvGraphicsDaylogScene(QObject *parent)
    : OvGraphicsLayoutScene(parent)
    , m_widget(new OvGraphicsDaylogWidget)
{
    forwardLevelsTo(m_widget);
    m_widget->setScrollBarEnabled(true);
    setup(m_widget);
    setBackgroundBrush(Qt::black);
    registerSessionProperty(QStringLiteral("OvGraphicsDaylogWidget"), QStringLiteral("visibleAxes"));
}

OvGraphicsDaylogScene::~OvGraphicsDaylogScene() = default;

OvGraphicsDaylogWidget *OvGraphicsDaylogScene::daylogWidget() const
{
    return m_widget;
}

int OvGraphicsDaylogScene::seconds() const
{
    return m_widget->seconds();
}

void OvGraphicsDaylogScene::setSeconds(int s)
{
    if (s == seconds())
        return;
    m_widget->setSeconds(s);
    // Reads the value back, so listeners get what the plot now reports.
    Q_EMIT secondsChanged(seconds());
}

bool OvGraphicsDaylogScene::filledGraph() const
{
    return m_widget->filledGraph();
}

void OvGraphicsDaylogScene::setFilledGraph(bool filled)
{
    if (filled == filledGraph())
        return;
    m_widget->setFilledGraph(filled);
    Q_EMIT filledGraphChanged(filled);
}

void OvGraphicsDaylogScene::reset()
{
    m_widget->reset();
}

void OvGraphicsDaylogScene::adjustLevel(bool force)
{
    const double noiseFloor = noise();
    LevelRange range;
    range.max = hasLinearUnit() ? 0.0 : noiseFloor;
    for (const OvMeasurementValue &point : m_widget->dataPoints()) {
        // NaN and infinite values are skipped, as are levels below the noise. Without a linear
        // unit and with the noise at -120, points of -130, -90 and -40 give a maximum of -40.
        if (std::isfinite(point.value) && point.value >= noiseFloor) {
            range.min = std::min(range.min, point.value);
            range.max = std::max(range.max, point.value);
        }
    }
    adjustLevelUsingMinMax(range.min, range.max, force);
    OvGraphicsScene::adjustLevel(true);
}

#include "moc_ovgraphicsdaylogscene.cpp"
