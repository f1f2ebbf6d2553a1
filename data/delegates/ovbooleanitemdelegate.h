#pragma once

#include "data/ovdata_export.h"

#include <QStyledItemDelegate>

/// Shows a boolean as one of two texts and edits it in a combo box.
class OVDATA_EXPORT OvBooleanItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    /// Uses the translations of "True" and "False".
    explicit OvBooleanItemDelegate(QObject *parent = nullptr);
    OvBooleanItemDelegate(QString trueText, QString falseText, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    QString m_trueText;
    QString m_falseText;
};
