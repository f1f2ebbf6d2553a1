#pragma once

#include <QPointer>
#include <QRadialGradient>

#include <array>

class OvGraphicsRasterWidget;
class QGraphicsRectItem;

/// The four strips around a plot's graph by which its axes are dragged. A pressed one lights up.
///
/// Positions are in the coordinates of the plot.
class OvGripStrips
{
public:
    explicit OvGripStrips(OvGraphicsRasterWidget *plot);
    ~OvGripStrips();

    /// Lights the strip at \a pos, if there is one.
    void press(const QPointF &pos);
    /// Moves the highlight to \a pos.
    void follow(const QPointF &pos);
    /// Puts the light out. Returns the direction of the lit strip if \a pos is still on it.
    Qt::Orientations release(const QPointF &pos);
    bool isLit() const;

private:
    Q_DISABLE_COPY(OvGripStrips)

    enum Side { Left, Right, Top, Bottom, SideCount };

    const QPointer<OvGraphicsRasterWidget> m_plot;
    /// Children of the plot.
    std::array<QGraphicsRectItem *, SideCount> m_strips;
    QRadialGradient m_gripGradient;
};
