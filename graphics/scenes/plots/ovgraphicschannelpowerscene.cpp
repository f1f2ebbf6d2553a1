#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"

#include "graphics/widgets/channels/ovchannelpowerbar.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"

OvGraphicsChannelPowerScene::OvGraphicsChannelPowerScene(QObject *parent)
    : OvGraphicsLayoutScene(parent)
    , m_widget(new OvGraphicsChannelPowerWidget)
{
    forwardLevelsTo(m_widget);
    connect(m_widget, &OvGraphicsChannelPowerWidget::triggerAutoAjustOnce, this, [this](bool enabled) {
        m_awaitsBarValues = enabled;
        setAutoAdjustOnce(enabled);
    });
    m_widget->setScrollBarEnabled(true);
    setup(m_widget);
    setBackgroundBrush(Qt::black);
    registerSessionProperty(QStringLiteral("OvGraphicsChannelPowerWidget"), QStringLiteral("visibleAxes"));
}

OvGraphicsChannelPowerScene::~OvGraphicsChannelPowerScene() = default;

OvGraphicsChannelPowerWidget *OvGraphicsChannelPowerScene::widget() const
{
    return m_widget;
}

void OvGraphicsChannelPowerScene::adjustLevel(bool force)
{
    m_awaitsBarValues = false;
    m_widget->adjustLevel(force);
    OvGraphicsLayoutScene::adjustLevel(force);

    // The second stage has cancelled the widget's request for another try. A plot without bars gets
    // no values by waiting, and must not go on overruling the user's levels after every sweep.
    if (m_awaitsBarValues && (force || !m_widget->bars().isEmpty()))
        adjustLevelOnce();
}

void OvGraphicsChannelPowerScene::adjustLevelUsingMinMax(double min, double max, bool force)
{
    OvGraphicsLayoutScene::adjustLevelUsingMinMax(min, max, force);
}

void OvGraphicsChannelPowerScene::adjustLevelOnce()
{
    setAutoAdjustOnce(true);
}

#include "moc_ovgraphicschannelpowerscene.cpp"
