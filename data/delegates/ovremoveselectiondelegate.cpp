/*
 * Paints a selected cell as if it were not selected, optionally with a frame to mark it. It first
 * covers the view's own selection fill, then lets the base class paint with the selected flag
 * cleared, and draws the frame last so that the content cannot cover it.
 */
#include "data/delegates/ovremoveselectiondelegate.h"

#include <QPainter>
#include <QTableView>
#include <QTreeView>

OvRemoveSelectionDelegate::OvRemoveSelectionDelegate(bool frame, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_frame(frame)
{
}

void OvRemoveSelectionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Tables and trees have filled a selected cell themselves before they ask the delegate.
    if (selected
        && (qobject_cast<const QTableView *>(option.widget) || qobject_cast<const QTreeView *>(option.widget))) {
        const bool alternate = option.features.testFlag(QStyleOptionViewItem::Alternate);
        painter->fillRect(option.rect, alternate ? option.palette.alternateBase() : option.palette.base());
    }

    QStyleOptionViewItem unselected(option);
    unselected.state.setFlag(QStyle::State_Selected, false);
    QStyledItemDelegate::paint(painter, unselected, index);

    if (m_frame && selected) {
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a 100 by
        // 20 cell needs 99 by 19. The second, inset rectangle makes the frame two pixels thick.
        const QRect outer = option.rect.adjusted(0, 0, -1, -1);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(outer);
        painter->drawRect(outer.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

#include "moc_ovremoveselectiondelegate.cpp"
