#include "data/delegates/ovremoveselectiondelegate.h"

#include <QPainter>

OvRemoveSelectionDelegate::OvRemoveSelectionDelegate(bool frame, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_frame(frame)
{
}

void OvRemoveSelectionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem unselected(option);
    unselected.state.setFlag(QStyle::State_Selected, false);
    QStyledItemDelegate::paint(painter, unselected, index);

    if (m_frame && option.state.testFlag(QStyle::State_Selected)) {
        const QRect outer = option.rect.adjusted(0, 0, -1, -1);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(outer);
        painter->drawRect(outer.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

#include "moc_ovremoveselectiondelegate.cpp"
