#pragma once

#include "graphics/scenes/base/ovgraphicslayoutscene.h"

class OvGraphicsWaterfallWidget;

/// The scene of the waterfall, with a legend of the level colours above it.
class OVGRAPHICS_EXPORT OvGraphicsWaterfallScene : public OvGraphicsLayoutScene
{
    Q_OBJECT

public:
    /// A \a compact scene has no legend, no axes and no scroll bar.
    explicit OvGraphicsWaterfallScene(QObject *parent = nullptr, bool compact = false);
    ~OvGraphicsWaterfallScene() override;

    /// The plot; it belongs to the scene. Set levels on the scene, since it does not follow the plot.
    OvGraphicsWaterfallWidget *waterfall() const;
    int gaussRadius() const;

public Q_SLOTS:
    void setGaussRadius(int radius);
    /// Drops all lines.
    void reset();

Q_SIGNALS:
    void gaussRadiusChanged(int radius);
    /// For the host's use; the scene does not emit it.
    void lineWidthChanged(int width);

private:
    OvGraphicsWaterfallWidget *const m_widget;
};
