#include "graphics/widgets/traces/ovtraceinterface.h"

#include "core/values/ovsettings.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"
#include "graphics/widgets/traces/ovlabelplacement_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

constexpr int LegendBackgroundAlpha = 100;
constexpr int FillAlpha = 80;

/// The height of the control point at the end \a y of a segment whose other end is at \a opposite.
/// Where the curve keeps its direction through \a y, coming from \a beyond, it keeps some of its slope.
double controlHeight(double beyond, double y, double opposite)
{
    const double continued = y + (y - beyond) / 2.0;
    if (beyond < y && y < opposite)
        return std::min(continued, opposite);
    if (beyond > y && y > opposite)
        return std::max(continued, opposite);
    return y;
}

QPainterPath curveThrough(const QVector<QLineF> &lines, bool smooth)
{
    QPainterPath path(lines.first().p1());
    for (int i = 0; i < lines.size(); ++i) {
        const QLineF &line = lines[i];
        if (!smooth) {
            path.lineTo(line.p2());
            continue;
        }
        const double before = i > 0 ? lines[i - 1].y1() : line.y1();
        const double after = i + 1 < lines.size() ? lines[i + 1].y2() : line.y2();
        const double middle = line.center().x();
        path.cubicTo(QPointF(middle, controlHeight(before, line.y1(), line.y2())),
                     QPointF(middle, controlHeight(after, line.y2(), line.y1())), line.p2());
    }
    return path;
}

/// Whether what \a lines draw reaches into \a graph, the lines mapped by \a toWidget: their straight
/// segments, or with \a smooth the boxes that hold the curve through them, or with \a filled the area
/// below them as well. The plot pins levels beyond the graph to its top or bottom edge, so a curve that
/// only runs along one of them is out of view.
bool drawsInto(const QRectF &graph, const QVector<QLineF> &lines, const QTransform &toWidget, bool smooth, bool filled)
{
    // Zoomed, a line on an edge comes back a rounding error off it.
    constexpr double edgeTolerance = 1e-6;
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QLineF &line) {
        const QLineF mapped = toWidget.map(line);
        const double left = std::max(graph.left(), std::min(mapped.x1(), mapped.x2()));
        const double right = std::min(graph.right(), std::max(mapped.x1(), mapped.x2()));
        if (left > right)
            return false;
        double top = std::min(mapped.y1(), mapped.y2());
        double bottom = std::max(mapped.y1(), mapped.y2());
        if (!smooth && mapped.dx() != 0.0) {
            // The part of the segment that lies within the graph's width.
            const double slope = mapped.dy() / mapped.dx();
            const double atLeft = mapped.y1() + (left - mapped.x1()) * slope;
            const double atRight = mapped.y1() + (right - mapped.x1()) * slope;
            top = std::min(atLeft, atRight);
            bottom = std::max(atLeft, atRight);
        }
        return top < graph.bottom() - edgeTolerance && (filled || bottom > graph.top() + edgeTolerance);
    });
}

void fillBelow(QPainter *painter, QPainterPath curve, double bottom, QColor color)
{
    curve.lineTo(curve.currentPosition().x(), bottom);
    curve.lineTo(curve.elementAt(0).x, bottom);
    color.setAlpha(FillAlpha);
    QBrush brush(color, Qt::Dense4Pattern);
    brush.setTransform(painter->transform().inverted()); // a magnified pattern would show stripes
    painter->fillPath(curve, brush);
}

} // namespace

/// A legend entry that lets its trace know when the legend deletes it.
class OvTraceInterface::LegendItem : public QListWidgetItem
{
public:
    explicit LegendItem(OvTraceInterface *trace)
        : QListWidgetItem(*trace)
        , m_trace(trace)
    {
    }

    ~LegendItem() override
    {
        if (m_trace && m_trace->m_legendItem == this)
            m_trace->m_legendItem = nullptr;
    }

private:
    QPointer<OvTraceInterface> m_trace;
};

OvTraceInterface::OvTraceInterface(QObject *parent)
    : QObject(parent)
{
    setText(QString());
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(Qt::Unchecked);
    setData(Qt::UserRole, QUuid::createUuid().toString());
    m_labelText.setTextFormat(Qt::PlainText);
}

OvTraceInterface::~OvTraceInterface() = default;

bool OvTraceInterface::canReset() const
{
    return false;
}

bool OvTraceInterface::isStatic() const
{
    return false;
}

QString OvTraceInterface::identity() const
{
    return data(Qt::UserRole).toString();
}

QPen OvTraceInterface::linePen() const
{
    return m_linePen;
}

void OvTraceInterface::setLinePen(QPen pen)
{
    const QVariant width = OvSettings::value(QStringLiteral("OvGraphicsSpectrumWidget/tracePenSize"), 1);
    pen.setWidth(std::max(width.toInt(), 0));
    m_linePen = pen;

    QColor translucent = pen.color();
    translucent.setAlphaF(0.5);
    setBackground(translucent);
    if (m_legendItem)
        m_legendItem->setForeground(pen.color());
}

void OvTraceInterface::setActive(bool state)
{
    if (state == m_active)
        return;
    m_active = state;
    if (state && canReset())
        reset();
    Q_EMIT activated(state);
    setCheckState(m_active ? Qt::Checked : Qt::Unchecked);
}

void OvTraceInterface::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    m_labelText.setText(label);
}

void OvTraceInterface::rename(const QString &name)
{
    const QString oldName = text();
    if (name.isEmpty() || name == oldName)
        return;
    if (!oldName.isEmpty())
        setLabel(label().replace(oldName, name));
    setText(name);
    Q_EMIT renamed(name);
}

void OvTraceInterface::reset()
{
    clearLines();
    Q_EMIT resetTriggered();
}

void OvTraceInterface::updateLines(OvGraphicsRasterWidget *widget, int from, int to)
{
    _updateLines(widget, from, to);
}

void OvTraceInterface::setLines(QVector<QLineF> lines)
{
    m_lines = std::move(lines);
}

void OvTraceInterface::clearLines()
{
    m_lines.clear();
}

QListWidgetItem *OvTraceInterface::createLegendItem()
{
    QColor color = background().color();
    color.setAlphaF(1.0);
    m_legendItem = new LegendItem(this);
    m_legendItem->setForeground(color);
    m_legendItem->setBackground(QColor(0, 0, 0, LegendBackgroundAlpha));
    return m_legendItem;
}

QListWidgetItem *OvTraceInterface::legendItem() const
{
    return m_legendItem;
}

void OvTraceInterface::paint(QPainter *painter, OvGraphicsRasterWidget *widget, bool smooth, bool filled)
{
    QVector<QRectF> labels;
    paint(painter, widget, smooth, filled, labels);
}

void OvTraceInterface::paint(QPainter *painter, OvGraphicsRasterWidget *widget, bool smooth, bool filled,
                             QVector<QRectF> &labels)
{
    m_labelPlace = QRectF();
    if (m_lines.isEmpty())
        return;

    QPen pen = linePen();
    if (!filled) {
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
    }
    // The zoom magnifies the curve, not the pen.
    if (widget->isZoomed())
        pen.setCosmetic(true);

    const QRectF &graph = widget->graphRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, smooth || graph.width() > m_lines.size());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);

    const QPainterPath curve = smooth || filled ? curveThrough(m_lines, smooth) : QPainterPath();
    if (filled)
        fillBelow(painter, curve, graph.bottom(), pen.color());
    if (smooth)
        painter->drawPath(curve);
    else
        painter->drawLines(m_lines);

    // A label in the graph of a curve that is not would be read as the curve.
    if (!m_label.isEmpty() && drawsInto(graph, m_lines, widget->traceTransform(), smooth, filled))
        m_labelPlace = paintLabel(painter, *widget, labels);
    painter->restore();
}

QRectF OvTraceInterface::paintLabel(QPainter *painter, const OvGraphicsRasterWidget &widget,
                                    QVector<QRectF> &labels) const
{
    // Back in widget coordinates the text keeps its size under a zoom.
    const QTransform toWidget = widget.traceTransform();
    painter->setTransform(toWidget.inverted(), true);

    const QRectF &graph = widget.graphRect();
    const QPointF start = toWidget.map(m_lines.first().p1());
    const QSizeF size = m_labelText.size();
    const QPointF wanted(qBound(graph.left(), start.x(), graph.right() - size.width()),
                         qBound(graph.top(), start.y() - size.height(), graph.bottom()));
    const QRectF place = ovLabelPlace(QRectF(wanted, size), labels, graph);
    labels.append(place);
    if (m_labelColor.isValid())
        painter->setPen(m_labelColor);
    painter->drawStaticText(place.topLeft(), m_labelText);
    return place;
}

QColor OvTraceInterface::labelColor() const
{
    return m_labelColor;
}

void OvTraceInterface::setLabelColor(const QColor &color)
{
    m_labelColor = color;
}

#include "moc_ovtraceinterface.cpp"
