#pragma once

#include "data/ovdata_export.h"

#include <QMap>
#include <QStyledItemDelegate>

/// Shows a coded number as the text of its choice and edits it in a combo box.
class OVDATA_EXPORT OvLimitSelectionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    /// \a choices maps the stored numbers to their texts.
    explicit OvLimitSelectionDelegate(QMap<unsigned int, QString> choices, QObject *parent = nullptr);

    /// Empty for a number that is no choice.
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    /// Leaves the cell alone while nothing is chosen.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QMap<unsigned int, QString> m_choices;
};
