#pragma once

#include "data/ovdata_export.h"

#include <QStyledItemDelegate>

/// Shows a number with a unit suffix and edits it in a spin box.
class OVDATA_EXPORT OvLimitSuffixDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    OvLimitSuffixDelegate(QString suffix, int decimals, QObject *parent = nullptr);

    void setSuffix(const QString &suffix);

    /// Drops trailing zeros, but keeps the first decimal: "2400.0 MHz".
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString m_suffix;
    int m_decimals;
};
