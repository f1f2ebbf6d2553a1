/*
 * Shows the traces as a transparent check list embedded in the graphics scene, at a small offset
 * from the graph's corner. Rows are looked up by the text in their user role, so reordering them
 * does no harm. Changes to the list's model invalidate the cached picture of the whole item. The
 * row rectangles it reports depend on the scroll position and on where the item was last placed.
 */
#include "graphics/widgets/spectrum/ovtracelegend_p.h"

#include "data/delegates/ovremoveselectiondelegate.h"
#include "graphics/widgets/traces/ovtraceinterface.h"

#include <QListWidget>
#include <QPainter>

namespace {

// Equal widths fix the list at 300 across, while its height may vary from 80 to 200.
constexpr QSize MinimumSize(300, 80);
constexpr QSize MaximumSize(300, 200);
constexpr QPointF CornerOffset(2.0, 2.0);

/// Frames each check box in the colour of its trace. Styles take the box's colours from the list's
/// background, and that is transparent.
class RowDelegate : public OvRemoveSelectionDelegate
{
public:
    explicit RowDelegate(QObject *parent)
        : OvRemoveSelectionDelegate(false, parent)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base paints first, so that the frame ends up on top of the check box.
        OvRemoveSelectionDelegate::paint(painter, option, index);

        QStyleOptionViewItem row(option);
        initStyleOption(&row, index);
        const QRect box = row.widget->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &row, row.widget);
        painter->save();
        painter->setPen(row.palette.color(QPalette::Text));
        painter->setBrush(Qt::NoBrush);
        // A one pixel wide outline reaches one pixel past the rectangle's width and height, so
        // shrinking both keeps it inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

OvTraceLegend::OvTraceLegend(QGraphicsItem *parent)
    : QGraphicsProxyWidget(parent)
    , m_list(new QListWidget)
{
    m_list->setStyleSheet(QStringLiteral("background-color: transparent; border: none;"));
    m_list->setMinimumSize(MinimumSize);
    m_list->setMaximumSize(MaximumSize);
    // The view does not take ownership of its delegate, so the legend is its parent.
    m_list->setItemDelegate(new RowDelegate(this));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_list);

    // Every frame repaints what lies above the traces. The list reports its changes only from the
    // event loop, which is too late for a scene that is rendered at once.
    setCacheMode(DeviceCoordinateCache);
    const auto redraw = [this] { update(); };
    const QAbstractItemModel *rows = m_list->model();
    connect(rows, &QAbstractItemModel::dataChanged, this, redraw);
    connect(rows, &QAbstractItemModel::rowsInserted, this, redraw);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, redraw);
}

QString OvTraceLegend::identity(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toString();
}

void OvTraceLegend::addRow(OvTraceInterface *trace)
{
    m_list->addItem(trace->createLegendItem());
}

void OvTraceLegend::removeRow(const QString &identity)
{
    // Deleting an item also takes it out of its list; for an unknown identity this deletes null,
    // which does nothing.
    delete row(identity);
}

QListWidgetItem *OvTraceLegend::row(const QString &identity) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (OvTraceLegend::identity(m_list->item(i)) == identity)
            return m_list->item(i);
    }
    return nullptr;
}

QVector<QRectF> OvTraceLegend::rowRects() const
{
    const QWidget *viewport = m_list->viewport();
    const QRect shown = viewport->rect();
    QVector<QRectF> rows;
    for (int i = 0; i < m_list->count(); ++i) {
        // Clipping to the viewport drops rows scrolled out of view and trims partial ones: in a
        // viewport 200 high, a row from 190 to 210 counts as 10 high.
        const QRect row = m_list->visualItemRect(m_list->item(i)) & shown;
        if (!row.isEmpty())
            rows.append(mapRectToParent(QRectF(row.translated(viewport->mapTo(m_list, QPoint())))));
    }
    return rows;
}

void OvTraceLegend::placeIn(const QRectF &graph)
{
    setPos(graph.topLeft() + CornerOffset);
}
