#pragma once

#include "data/ovdata_export.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>

/// Edits a text by choosing it from a list model.
class OVDATA_EXPORT OvComboBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    /// Offers \a column of \a model, which may be null and is not owned.
    explicit OvComboBoxDelegate(QAbstractListModel *model, int column = 0, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

Q_SIGNALS:
    /// An item was chosen in one of the editors; the model may not have it yet.
    void currentItemChanged(const QString &text);

public Q_SLOTS:
    void onCurrentItemChanged(const QString &text);

private:
    QPointer<QAbstractListModel> m_model;
    int m_column;
};
