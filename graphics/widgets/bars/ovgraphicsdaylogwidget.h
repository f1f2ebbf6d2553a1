#pragma once

#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <QMap>
#include <QPen>

#include <memory>

class OvGraphicsDaylogWidgetPrivate;
class OvSweep;
class QPainterPath;

/// Logs the highest level of every sweep and draws it over a sliding window of time.
///
/// The newest point stands at the right edge. The left mouse button drags the window along the log;
/// the first sweep after its release brings it back. Points are dropped only by reset().
class OVGRAPHICS_EXPORT OvGraphicsDaylogWidget : public OvGraphicsRasterWidget
{
    Q_OBJECT
    Q_PROPERTY(QPen dataPen READ dataPen WRITE setDataPen)

public:
    explicit OvGraphicsDaylogWidget(QGraphicsItem *parent = nullptr);
    ~OvGraphicsDaylogWidget() override;

    /// The width of the time window; an hour at first.
    int seconds() const;
    QPen dataPen() const;
    /// Whether the area under the curve is filled.
    bool filledGraph() const;

    /// The levels in the display unit, by the seconds from the start of the first sweep to the start
    /// of theirs. Timestamp and frequency of each point repeat its key.
    const QMap<unsigned int, OvMeasurementValue> &dataPoints() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    /// Shows the last \a s seconds, at least one.
    void setSeconds(int s);
    void setDataPen(QPen pen);
    void setFilledGraph(bool filled);
    /// Converts the logged levels, or drops them when they cannot be converted.
    void setMeasureUnit(const emu_entry *unit) override;

    void advance(int phase) override;
    void reset();
    /// Logs the sweep's maximum. Of the sweeps that start in one second, the highest stays.
    void sweepFinished(OvSweep &sweep);
    /// Moves the time axis to the window.
    void updateGrid();

protected:
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    double keyPosition(unsigned int key) const;
    QPainterPath curve() const;

    const std::unique_ptr<OvGraphicsDaylogWidgetPrivate> d;
};
