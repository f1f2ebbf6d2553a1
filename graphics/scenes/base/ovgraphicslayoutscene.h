#pragma once

#include "core/values/ovmeasurementvalue.h"
#include "graphics/scenes/base/ovgraphicsscene.h"

class OvGraphicsLayoutScenePrivate;
class OvGraphicsRasterWidget;
class OvGraphicsWidget;
class QGraphicsLinearLayout;

/// A plot scene filled by one raster widget and its scroll bar, which fits its levels to the data.
class OVGRAPHICS_EXPORT OvGraphicsLayoutScene : public OvGraphicsScene
{
    Q_OBJECT

public:
    /// As the minimum of a level range: no level was found.
    static constexpr double NoLevel = 2147483647.0;

    explicit OvGraphicsLayoutScene(QObject *parent = nullptr);
    ~OvGraphicsLayoutScene() override;

    /// Appends \a widget with its scroll bar to layout(), in place of the previous one, and takes it over.
    void setup(OvGraphicsRasterWidget *widget);
    /// The widget given to setup().
    OvGraphicsRasterWidget *rasterWidget() const;
    /// The outer layout, horizontal at first, to which derived scenes add their legends.
    QGraphicsLinearLayout *layout() const;
    /// The item that carries layout() and always fills the scene.
    QGraphicsWidget *layoutWidget() const;

    /// Sets reference, dynamic range and prefix to show \a min .. \a max, which are in the display
    /// unit without prefix. Without \a force, settings that already suit are kept.
    virtual void adjustLevelUsingMinMax(double min, double max, bool force);

    using OvGraphicsScene::adjustLevel;

public Q_SLOTS:
    /// Fits the levels to the visible part of the current sweep; does nothing without a processor.
    void adjustLevel(bool force) override;
    /// Lays the plot out in the size of \a rect, at the origin. Hides the signal of this name: connect to
    /// &QGraphicsScene::sceneRectChanged. A null scene rectangle is taken as no room: the plot is laid out as small
    /// as it goes, and the scene keeps the rectangle that Qt stands in for the null one, so that it stops growing.
    void sceneRectChanged(const QRectF &rect);

protected:
    /// Passes every change of levels, unit, prefix and processor on to \a widget.
    void forwardLevelsTo(OvGraphicsWidget *widget);

    /// The lowest and the highest level found so far.
    struct LevelRange
    {
        double min = NoLevel;
        double max = -NoLevel;
    };

    /// Widens \a range by those \a points that lie within the zoom and, in the display unit, are
    /// finite and not below the noise floor.
    void includeVisibleLevels(LevelRange &range, const QList<OvMeasurementValue> &points) const;

private:
    const std::unique_ptr<OvGraphicsLayoutScenePrivate> d;
};
