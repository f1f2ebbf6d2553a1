/*
 * Declares a delegate that relies on QItemDelegate for painting and replaces only the editing
 * steps: createEditor() fixes range, decimals and suffix, setEditorData() loads the number, and
 * setModelData() writes it back when the view commits.
 */
#pragma once

#include "data/ovdata_export.h"

#include <QItemDelegate>

/// Edits a number of megahertz, from 0 to 20000 with three decimals.
class OVDATA_EXPORT OvDoubleSpinBoxDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit OvDoubleSpinBoxDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
