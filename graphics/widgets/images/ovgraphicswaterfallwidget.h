#pragma once

#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <QImage>

class OvColorLookupTable;
class OvGraphicsWaterfallWidgetPrivate;

/// Shows the recent sweeps as rows coloured by level, the newest at the top.
///
/// Every sweep becomes a line in a cache, through which the scroll bar moves. The scene's advance()
/// trims the cache and repaints.
class OVGRAPHICS_EXPORT OvGraphicsWaterfallWidget : public OvGraphicsRasterWidget
{
    Q_OBJECT
    Q_PROPERTY(int gaussRadius READ gaussRadius WRITE setGaussRadius)

public:
    /// A \a compact waterfall has no axes.
    explicit OvGraphicsWaterfallWidget(bool compact = false, QGraphicsItem *parent = nullptr);
    ~OvGraphicsWaterfallWidget() override;

    /// The colours from the highest level to the lowest; they belong to the widget.
    OvColorLookupTable *colorLookupTable() const;
    /// How far each line is smoothed along the frequencies; 1 for not at all.
    int gaussRadius() const;

    /// The number of lines that are kept.
    int cacheSize() const;
    int cacheEntries() const;
    /// cacheEntries() as a share of cacheSize().
    float cacheFillRate() const;
    /// The number of rows that are shown.
    int maxDisplayLines() const;
    /// The height of a row in pixels.
    int lineWidth() const;
    /// How many lines back the user has scrolled; at 0 the plot follows new sweeps.
    int offset() const;

    /// The blurred picture of \a values for the present settings, one pixel high.
    QImage createSweepLine(const QList<OvMeasurementValue> &values) const;
    /// Gives the pixels \a from up to \a to of the 32-bit \a image's first row the colour of \a value.
    void setSweepLinePixel(const OvMeasurementValue &value, QImage &image, int from, int to) const;

    /// Returns when every line shows the present settings. Call it before rendering a plot whose
    /// levels may just have changed; a view is repainted by itself.
    void finishRebuild();
    /// Brings time labels and cache up to date for a scene that no view paints.
    void forceUpdate();
    /// Fits the scroll bar's range to the cache.
    void updateScrollBar();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    void setGaussRadius(int radius);
    /// Drops all lines.
    void clear();
    /// Takes effect with the advance() after the next sweep. A negative size acts as 0.
    void setCacheSize(int newsize);
    void setOffset(int newOffset);
    /// The count is limited to 1 .. cacheSize().
    void setMaxDisplayLines(int newLineCount);
    void sweepFinished(OvSweep &sweep);
    /// Moves through the cache instead of moving the reference level.
    void scrollValueChanged(int value) override;
    /// Labels the time axis from where the last paint() put the lines.
    void updateScalarLabels();
    void boundaryChanged();
    /// Colours all lines anew, in the background on a machine with several cores.
    void rebuildLines();
    void advance(int phase) override;

Q_SIGNALS:
    /// A line was added, or the cache was cleared.
    void cacheChanged();
    void lineCountChanged(int count);

protected:
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;

private:
    const std::unique_ptr<OvGraphicsWaterfallWidgetPrivate> d;
};
