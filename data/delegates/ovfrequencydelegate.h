#pragma once

#include "core/values/ovfrequency.h"
#include "data/ovdata_export.h"

#include <QStyledItemDelegate>

/// Shows and edits a frequency that the model holds as a text with a unit, such as "100 MHz".
///
/// A number typed without a unit gets the unit in which the cell was shown.
class OVDATA_EXPORT OvFrequencyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OvFrequencyDelegate(QObject *parent = nullptr);

    /// \a unit, at first MHz, completes a number typed into a cell that is empty or shown in hertz.
    /// \a isSigned allows a minus sign.
    void setOptions(OvFrequency::Unit unit, bool isSigned);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    OvFrequency::Unit m_unit = OvFrequency::MHz;
    bool m_signed = false;
};
