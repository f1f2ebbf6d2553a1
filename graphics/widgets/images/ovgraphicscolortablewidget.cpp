/*
 * Shows a colour lookup table as a gradient bar with a raster axis along it. updateGradient() is
 * the centre: a new table, changed colours and a resize all lead to it, and it rebuilds the
 * gradient in pixels of graphRect() and then refreshes the axis boundaries. paint() just fills the
 * bar with the stored gradient.
 */
#include "graphics/widgets/images/ovgraphicscolortablewidget.h"

#include "data/display/ovcolorlookuptable.h"
#include "graphics/widgets/axes/ovgenericrasteraxis.h"

#include <QPainter>

#include <algorithm>

namespace {

// AlignCenter is the sole record of whether ticks lie on the bar; ticksOnBar() reads it back from
// the axis.
OvGenericRasterAxis *createAxis(Qt::Orientation orientation, bool ticksOnBar = true)
{
    const Qt::Alignment edge = orientation == Qt::Horizontal ? Qt::AlignTop : Qt::AlignRight;
    auto *axis = new OvGenericRasterAxis(edge | (ticksOnBar ? Qt::AlignCenter : Qt::Alignment()) | Qt::AlignJustify);
    axis->setRasterItemColor(Qt::black);
    return axis;
}

// Four colours lie at 0, 0.25, 0.5 and 0.75 from the top of a vertical bar. In a horizontal one
// the first colour lies at 1 and the last at 0.25, so the order runs from right to left. An empty
// table gives no stops.
QGradientStops stopsOf(const OvColorLookupTable &table, Qt::Orientation orientation)
{
    const int count = table.count();
    const bool horizontal = orientation == Qt::Horizontal;
    QGradientStops stops;
    stops.reserve(count);
    for (int i = 0; i < count; ++i)
        stops.append({double(horizontal ? count - i : i) / count, table.at(i)});
    // Gradient stops have to be in ascending order, and the horizontal ones were appended from 1
    // downwards.
    if (horizontal)
        std::reverse(stops.begin(), stops.end());
    return stops;
}

} // namespace

OvGraphicsColorTableWidget::OvGraphicsColorTableWidget(QGraphicsItem *parent, Qt::WindowFlags flags,
                                                       Qt::Orientation orientation)
    : OvGraphicsRasterWidget(parent, flags)
    , m_orientation(orientation)
    , m_axis(createAxis(orientation))
{
    using Self = OvGraphicsColorTableWidget;
    addRasterAxis(m_axis);
    // These signals bypass updateGradient(), as the gradient depends only on the table, the
    // orientation and the size of the bar.
    connect(this, &OvGraphicsWidget::referenceChanged, this, &Self::updateAxisBoundaries);
    connect(this, &OvGraphicsWidget::dynamicChanged, this, &Self::updateAxisBoundaries);
    connect(this, &OvGraphicsWidget::measureUnitChanged, this, &Self::updateAxisBoundaries);
    connect(this, &OvGraphicsWidget::unitScalingChanged, this, &Self::updateAxisBoundaries);
}

OvGraphicsColorTableWidget::~OvGraphicsColorTableWidget() = default;

OvColorLookupTable *OvGraphicsColorTableWidget::colorLookupTable() const
{
    return m_table;
}

void OvGraphicsColorTableWidget::setColorLookupTable(OvColorLookupTable *table)
{
    // Otherwise the old table would still trigger updates. Setting the same table again also ends
    // with one connection, not two.
    if (m_table)
        disconnect(m_table, &OvColorLookupTable::colorsChanged, this, &OvGraphicsColorTableWidget::updateGradient);
    if (table)
        connect(table, &OvColorLookupTable::colorsChanged, this, &OvGraphicsColorTableWidget::updateGradient);
    // The former table is not deleted here. With null, updateGradient() keeps the last gradient
    // and only repaints.
    m_table = table;
    updateGradient();
}

QString OvGraphicsColorTableWidget::label() const
{
    return m_axis->label();
}

void OvGraphicsColorTableWidget::setLabel(const QString &newLabel)
{
    m_axis->setLabel(newLabel);
}

Qt::Orientation OvGraphicsColorTableWidget::orientation() const
{
    return m_orientation;
}

bool OvGraphicsColorTableWidget::ticksOnBar() const
{
    return m_axis->alignment() & Qt::AlignCenter;
}

void OvGraphicsColorTableWidget::setTicksOnBar(bool onBar)
{
    if (onBar == ticksOnBar())
        return;
    // An axis keeps its alignment for life.
    OvGenericRasterAxis *axis = createAxis(m_orientation, onBar);
    // The label is the one setting that has to be carried over; createAxis() sets the colour.
    axis->setLabel(m_axis->label());
    // The base class has to let go of the old axis before it is deleted.
    removeRasterAxis(m_axis);
    // m_axis already points to the new axis when the old one is destroyed.
    delete std::exchange(m_axis, axis);
    addRasterAxis(m_axis);
    updateAxisBoundaries();
}

void OvGraphicsColorTableWidget::updateGradient()
{
    if (m_table) {
        const QRectF &bar = graphRect();
        // A horizontal bar of 200 x 20 gets a gradient from (0, 0) to (200, 0), a vertical one to
        // (0, 20).
        const QPointF end = m_orientation == Qt::Horizontal ? QPointF(bar.width(), 0.0) : QPointF(0.0, bar.height());
        m_gradient = QLinearGradient(QPointF(), end);
        m_gradient.setStops(stopsOf(*m_table, m_orientation));
        updateAxisBoundaries();
    }
    update();
}

void OvGraphicsColorTableWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    OvGraphicsRasterWidget::paint(painter, option, widget);
    // Leaves the lowest pixel row of the bar uncovered.
    painter->fillRect(graphRect().adjusted(0.0, 0.0, 0.0, -1.0), m_gradient);
}

void OvGraphicsColorTableWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    // The base class handles the new size first, because updateGradient() reads graphRect().
    OvGraphicsRasterWidget::resizeEvent(event);
    updateGradient();
}

#include "moc_ovgraphicscolortablewidget.cpp"
