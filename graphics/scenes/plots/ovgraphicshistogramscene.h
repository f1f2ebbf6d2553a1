#pragma once

#include "graphics/scenes/base/ovgraphicslayoutscene.h"

class OvGraphicsHistogramWidget;

/// The scene of the spectrum histogram, with a legend of the count colours above it.
///
/// Its settings are those of OvGraphicsHistogramWidget. Their signals carry the value asked for,
/// also where the widget rounds it, and are not emitted when a session is restored.
class OVGRAPHICS_EXPORT OvGraphicsHistogramScene : public OvGraphicsLayoutScene
{
    Q_OBJECT

public:
    explicit OvGraphicsHistogramScene(QObject *parent = nullptr);
    ~OvGraphicsHistogramScene() override;

    /// The plot; it belongs to the scene.
    OvGraphicsHistogramWidget *histogramWidget() const;

    int raise() const;
    int drain() const;
    int bufferSize() const;
    int gaussRadius() const;
    int displayMode() const;
    /// The width and height of a cell in pixels.
    int resolution() const;
    int fadeoutMaxtime() const;

public Q_SLOTS:
    /// Starts anew with empty cells that fit the plot's present size.
    void reset();
    void setRaise(int raise);
    void setDrain(int drain);
    void setBufferSize(int size);
    void setGaussRadius(int radius);
    void setDisplayMode(int mode);
    void setResolution(int factor);
    void setFadeoutMaxtime(int seconds);

Q_SIGNALS:
    void raiseChanged(int raise);
    void drainChanged(int drain);
    void bufferSizeChanged(int size);
    void gaussRadiusChanged(int radius);
    void displayModeChanged(int mode);
    void resolutionChanged(int factor);
    void fadeoutMaxtimeChanged(int seconds);

private:
    OvGraphicsHistogramWidget *const m_widget;
};
