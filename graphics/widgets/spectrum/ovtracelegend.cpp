#include "graphics/widgets/spectrum/ovtracelegend_p.h"

#include "data/delegates/ovremoveselectiondelegate.h"
#include "graphics/widgets/traces/ovtraceinterface.h"

#include <QListWidget>

namespace {

constexpr QSize MinimumSize(300, 80);
constexpr QSize MaximumSize(300, 200);
constexpr QPointF CornerOffset(2.0, 2.0);

} // namespace

OvTraceLegend::OvTraceLegend(QGraphicsItem *parent)
    : QGraphicsProxyWidget(parent)
    , m_list(new QListWidget)
{
    m_list->setStyleSheet(QStringLiteral("background-color: transparent; border: none;"));
    m_list->setMinimumSize(MinimumSize);
    m_list->setMaximumSize(MaximumSize);
    m_list->setItemDelegate(new OvRemoveSelectionDelegate(false, this));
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

void OvTraceLegend::placeIn(const QRectF &graph)
{
    setPos(graph.topLeft() + CornerOffset);
}
