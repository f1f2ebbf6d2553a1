/*
 * Shows a translucent strip beside the graph while the mouse holds it, and tells along which axis
 * it was held. press() places the strips and lights the one under the pointer, follow() moves its
 * highlight, and release() hides them all and returns the direction. Whether a strip is lit is
 * kept only in its visibility.
 */
#include "graphics/scenes/mouse/ovgripstrips_p.h"

#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>

namespace {

constexpr double StripWidth = 25.0;
constexpr QColor StripColor(0, 0, 200, 100);
constexpr QColor RimColor(0, 0, 255, 100);

} // namespace

OvGripStrips::OvGripStrips(OvGraphicsRasterWidget *plot)
    : m_plot(plot)
{
    for (QGraphicsRectItem *&strip : m_strips) {
        strip = new QGraphicsRectItem(plot);
        strip->setPen(StripColor);
        strip->hide();
    }
}

OvGripStrips::~OvGripStrips()
{
    // The strips are children of the plot, which deletes them with itself, so they are deleted
    // here only while it still exists.
    if (m_plot)
        qDeleteAll(m_strips);
}

void OvGripStrips::press(const QPointF &pos)
{
    // Measured at each press, as the graph may have changed since the last one. For a graph at x
    // 50 the left strip covers x 25 to 50.
    const QRectF graph = m_plot->graphRect();
    m_strips[Left]->setRect(graph.left() - StripWidth, graph.top(), StripWidth, graph.height());
    m_strips[Right]->setRect(graph.right(), graph.top(), StripWidth, graph.height());
    m_strips[Top]->setRect(graph.left(), graph.top() - StripWidth, graph.width(), StripWidth);
    m_strips[Bottom]->setRect(graph.left(), graph.bottom(), graph.width(), StripWidth);

    for (QGraphicsRectItem *strip : m_strips) {
        const QRectF rect = strip->rect();
        // The corners beyond the graph belong to no strip. Exactly on a corner of the graph two
        // strips light up, because contains() includes the edges.
        strip->setVisible(rect.contains(pos));
        if (strip->isVisible()) {
            // Half the longer side: a strip of 400 by 25 gets a radius of 200.
            m_gripGradient = QRadialGradient(pos, std::max(rect.width(), rect.height()) / 2);
            m_gripGradient.setStops({{0.0, Qt::white}, {0.1, StripColor}, {1.0, RimColor}});
            strip->setBrush(m_gripGradient);
        }
    }
}

void OvGripStrips::follow(const QPointF &pos)
{
    for (QGraphicsRectItem *strip : m_strips) {
        if (strip->isVisible()) {
            m_gripGradient.setFocalPoint(pos);
            // The gradient now spreads from the middle of the strip and only its focal point
            // follows the mouse; the radius remains that of press().
            m_gripGradient.setCenter(strip->rect().center());
            strip->setBrush(m_gripGradient);
        }
    }
}

Qt::Orientations OvGripStrips::release(const QPointF &pos)
{
    // Stays empty if no strip was lit or the pointer has left it.
    Qt::Orientations along;
    for (int side = Left; side < SideCount; ++side) {
        QGraphicsRectItem *strip = m_strips[side];
        if (strip->isVisible() && strip->boundingRect().contains(pos))
            along |= side == Left || side == Right ? Qt::Vertical : Qt::Horizontal;
        strip->hide();
    }
    return along;
}

bool OvGripStrips::isLit() const
{
    return std::any_of(m_strips.cbegin(), m_strips.cend(),
                       [](const QGraphicsItem *strip) { return strip->isVisible(); });
}
