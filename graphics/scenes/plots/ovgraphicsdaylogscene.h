#pragma once

#include "graphics/scenes/base/ovgraphicslayoutscene.h"

class OvGraphicsDaylogWidget;

/// The scene of the day log: the highest level of every sweep over time.
class OVGRAPHICS_EXPORT OvGraphicsDaylogScene : public OvGraphicsLayoutScene
{
    Q_OBJECT

public:
    explicit OvGraphicsDaylogScene(QObject *parent = nullptr);
    ~OvGraphicsDaylogScene() override;

    /// The plot; it belongs to the scene.
    OvGraphicsDaylogWidget *daylogWidget() const;

    /// The width of the time window.
    int seconds() const;
    bool filledGraph() const;

    using OvGraphicsLayoutScene::adjustLevel;

public Q_SLOTS:
    void setSeconds(int s);
    /// Drops the logged levels.
    void reset();
    void setFilledGraph(bool filled);
    /// Fits the levels to the whole log. This needs no processor.
    void adjustLevel(bool force) override;

Q_SIGNALS:
    void secondsChanged(double seconds);
    void filledGraphChanged(bool filled);

private:
    OvGraphicsDaylogWidget *const m_widget;
};
