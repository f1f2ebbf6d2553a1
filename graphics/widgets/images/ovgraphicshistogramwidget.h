#pragma once

#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

class OvColorLookupTable;
class OvGraphicsHistogramWidgetPrivate;

/// Shows how often each level occurs at each frequency, from blue (rarely) to red (often).
///
/// The graph is divided into cells with a counter each. A sweep raises the counters of the cells it
/// hits and then drains all of them. The scene's advance() blurs and repaints.
class OVGRAPHICS_EXPORT OvGraphicsHistogramWidget : public OvGraphicsRasterWidget
{
    Q_OBJECT
    Q_PROPERTY(int raise READ raise WRITE setRaise)
    Q_PROPERTY(int drain READ drain WRITE setDrain)
    Q_PROPERTY(int bufferSize READ bufferSize WRITE setBufferSize)
    Q_PROPERTY(int gaussRadius READ gaussRadius WRITE setGaussRadius)
    Q_PROPERTY(int displayMode READ displayMode WRITE setDisplayMode)
    Q_PROPERTY(int resolutionFactor READ resolutionFactor WRITE setResolutionFactor)
    Q_PROPERTY(int fadeoutMaxtime READ fadeoutMaxtime WRITE setFadeoutMaxtime)

public:
    /// Which cells a sweep hits. Sessions and report templates store these numbers.
    enum DisplayMode {
        LineMode = 0, ///< those on the lines between its points
        StepMode = 1, ///< those on a level step that leads to each point
        AreaMode = 2, ///< those on and below the lines, each with a fifth of a hit
    };

    explicit OvGraphicsHistogramWidget(QGraphicsItem *parent = nullptr);
    ~OvGraphicsHistogramWidget() override;

    /// The colours from the highest count to the lowest; they belong to the widget.
    OvColorLookupTable *colorLookupTable() const;
    /// Whether the cells or their pictures have lacked memory since the last reset() that had it. The
    /// graph then shows less than the sweeps hit.
    bool lacksMemory() const;

    /// What a hit adds to an empty cell, apart from making up for the drain. Fuller cells gain less.
    int raise() const;
    /// What every counter loses with each sweep.
    int drain() const;
    /// The count that is shown red, from which on a cell takes no more hits.
    int bufferSize() const;
    /// How far the picture is smoothed, in cells; below 2 not at all.
    int gaussRadius() const;
    /// A DisplayMode.
    int displayMode() const;
    /// The width and height of a cell in pixels.
    int resolutionFactor() const;
    /// The seconds that a drained cell takes to fade out.
    int fadeoutMaxtime() const;

    void advance(int phase) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    /// Starts anew with empty cells that fit the graph; a resize alone only stretches the old ones.
    /// Every change of levels, unit, frequency range, buffer size, mode or resolution does this.
    void reset();
    void setRaise(int raise);
    void setDrain(int drain);
    void setBufferSize(int size);
    /// Shows with the next advance().
    void setGaussRadius(int radius);
    void setDisplayMode(int mode);
    /// \a factor is rounded up to 1, 2, 4 or 10, and is 10 at most.
    void setResolutionFactor(int factor);
    void setFadeoutMaxtime(int seconds);
    void sweepFinished(OvSweep &sweep);
    void measureUnitChanged();

protected:
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;

private:
    const std::unique_ptr<OvGraphicsHistogramWidgetPrivate> d;
};
