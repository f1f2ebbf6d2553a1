#pragma once

#include "graphics/scenes/base/ovgraphicslayoutscene.h"

class OvGraphicsChannelPowerWidget;

/// The scene of the channel power bars.
class OVGRAPHICS_EXPORT OvGraphicsChannelPowerScene : public OvGraphicsLayoutScene, public OvChannelPowerSceneInterface
{
    Q_OBJECT

public:
    explicit OvGraphicsChannelPowerScene(QObject *parent = nullptr);
    ~OvGraphicsChannelPowerScene() override;

    /// The plot; it belongs to the scene.
    OvGraphicsChannelPowerWidget *widget() const;

    using OvGraphicsLayoutScene::adjustLevel;

public Q_SLOTS:
    /// Fits the levels to the bars and then to the current sweep, which may overrule the bars.
    void adjustLevel(bool force) override;
    void adjustLevelUsingMinMax(double min, double max, bool force) override;
    /// Has the next finished sweep fit the levels.
    virtual void adjustLevelOnce();

private:
    OvGraphicsChannelPowerWidget *const m_widget;
    bool m_awaitsBarValues = false;
};
