#pragma once

#include "data/ovdata_export.h"

#include <QStyledItemDelegate>

/// Shows and edits a boolean as a check box labelled "Yes" or "No".
class OVDATA_EXPORT OvCheckBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OvCheckBoxItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public Q_SLOTS:
    /// Relabels the check box that sent the signal.
    void onCheckBoxToggle(bool state);
};
