#pragma once

#include "graphics/widgets/base/ovgraphicswidget.h"

#include <QBrush>
#include <QMap>
#include <QPen>

#include <memory>

class OvGenericRasterAxis;
class OvGraphicsRasterWidgetPrivate;
class QGraphicsTextItem;
class QScrollBar;

/// Whether the axes with the alignment flags of a key are shown. A missing key means shown.
using AxisVisibilityConfig = QMap<unsigned int, bool>;
Q_DECLARE_METATYPE(AxisVisibilityConfig)

/// The base of all plots with axes: lays out tick texts, titles and grid around a graph rectangle,
/// and keeps a zoom inside it and a scroll bar for the reference level.
///
/// A derived plot adds its axes, calls paint() of this class first and then draws in graphRect().
class OVGRAPHICS_EXPORT OvGraphicsRasterWidget : public OvGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(QBrush backgroundBrushGraph READ backgroundBrushGraph WRITE setBackgroundBrushGraph)
    Q_PROPERTY(QPen rasterLinePen READ rasterLinePen WRITE setRasterLinePen STORED false)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(AxisVisibilityConfig visibleAxes READ getAxesVisibility WRITE setAxesVisibility)

public:
    /// The sides of the graph rectangle.
    enum Orientation { Left = 0, Top = 1, Right = 2, Bottom = 3 };

    explicit OvGraphicsRasterWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {});
    ~OvGraphicsRasterWidget() override;

    /// Shows \a axis and takes it over.
    void addRasterAxis(OvGenericRasterAxis *axis);
    /// Gives a shown axis back to the caller.
    void removeRasterAxis(OvGenericRasterAxis *axis);
    /// Hides a shown axis or shows a hidden one; any other axis is ignored.
    void setRasterAxisVisible(OvGenericRasterAxis *axis, bool visible);
    /// The axes that are \a shown, or those that are hidden.
    const QList<OvGenericRasterAxis *> &rasterAxes(bool shown = true) const;
    AxisVisibilityConfig getAxesVisibility() const;

    /// The plot area in widget coordinates. It is empty or negative while the widget is too small.
    const QRectF &graphRect() const;
    /// The distance from an edge of the widget to the graph rectangle.
    double padding(Orientation side) const;

    bool isZoomed() const;
    /// The part of graphRect() that is magnified to fill it; all of it without a zoom.
    QRectF zoomedGraphRect() const;
    /// Maps trace lines (origin at the graph's top-left corner, not zoomed) to widget coordinates.
    /// Combine it with the painter's own transform.
    QTransform traceTransform() const;

    using OvGraphicsWidget::getFrequencyAtPosition;
    using OvGraphicsWidget::getFrequencyPosition;
    /// The frequency \a position pixels right of the graph's left edge.
    OvFrequency getFrequencyAtPosition(double position, bool ignoreZoom) const;
    /// How far right of the graph's left edge \a frequency is shown, within the graph's width.
    double getFrequencyPosition(const OvFrequency &frequency, bool ignoreZoom) const;
    /// The frequencies at the left and the right edge of zoomedGraphRect().
    QPair<OvFrequency, OvFrequency> visibleFrequencyRange() const;

    QColor fontColor() const;
    QBrush backgroundBrushGraph() const;
    void setBackgroundBrushGraph(const QBrush &brush);
    /// The pen of the whole grid: that of the first shown axis.
    QPen rasterLinePen() const;

    /// The level scroll bar. It belongs to this widget until a proxy widget embeds it, and is null
    /// once that proxy has deleted it.
    QScrollBar *scrollBar() const;
    bool isScrollBarEnabled() const;

    /// A new child item that shows the HTML \a text.
    QGraphicsTextItem *createTextItem(const QString &text, const QColor &color, bool visible = true);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    /// Shows or hides the scroll bar. Showing waits until the widget itself is visible.
    void setScrollBarEnabled(bool state = true);
    void setFontColor(const QColor &color);
    /// Sets the reference level from the scroll bar's \a value, which counts -0.01 dB.
    virtual void scrollValueChanged(int value);
    /// Moves the scroll bar to the reference level \a value. When it moves, the reference level
    /// follows it: cut to hundredths and pulled into -170 .. +100.
    virtual void updateScrollValue(double value);
    void setRasterLinePen(const QPen &pen);
    /// Magnifies \a zoomArea, given in the coordinates of graphRect(). An empty one ends the zoom.
    void setZoomRect(const QRectF &zoomArea);
    void setAxesVisibility(const AxisVisibilityConfig &mapping);

Q_SIGNALS:
    void graphRectChanged(const QRectF &oldRect, const QRectF &newRect);
    /// Announces every setZoomRect() while zoomedGraphRect() still answers with the old zoom.
    void zoomRectChanged(const QRectF &oldRect, const QRectF &newRect);
    /// A different zoom is now in force. Whatever depends on zoomedGraphRect() is rebuilt from here.
    void zoomApplied();

protected Q_SLOTS:
    // These two hide signals of the base class: connect to &OvGraphicsWidget::measureUnitChanged.
    /// Disables the scroll bar for linear units.
    void measureUnitChanged(const emu_entry *unit);
    void unitScalingChanged(const emsi_unit *scaling);

    /// Sets the frequency axes up from the processor and ends the zoom along them.
    void syncFrequencyAxis();
    /// Sets the level axes up from the level settings and ends the zoom along them.
    void syncMeasurementAxis();
    /// Lays out tick texts, grid, titles and the graph rectangle anew.
    void updateRasterItems();
    void updateAxisLabels();

protected:
    /// Derives the graph rectangle from the widget's size and the paddings.
    void updateGraphRect();

    void changeEvent(QEvent *event) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;

private Q_SLOTS:
    void updateEverything();

private:
    friend class OvGraphicsRasterWidgetPrivate;
    const std::unique_ptr<OvGraphicsRasterWidgetPrivate> d;
};
