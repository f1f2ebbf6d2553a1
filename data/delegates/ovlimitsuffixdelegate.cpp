/*
 * Formats a number with a suffix for display and gives the editor the same suffix and precision.
 * Loading and storing are left to the base class, which uses the spin box's value property.
 */
#include "data/delegates/ovlimitsuffixdelegate.h"

#include <QDoubleSpinBox>

namespace {
constexpr double LargestValue = 1e9;
}

OvLimitSuffixDelegate::OvLimitSuffixDelegate(QString suffix, int decimals, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_suffix(std::move(suffix))
    , m_decimals(decimals)
{
}

void OvLimitSuffixDelegate::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
}

QString OvLimitSuffixDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    QString number = locale.toString(value.toReal(), 'f', m_decimals);
    // With three decimals in an English locale, 2400 becomes "2,400.000" and is cut to "2,400.0".
    // With no decimals there is no point, so the zeros of "100" stay.
    if (const int point = number.indexOf(locale.decimalPoint()); point >= 0) {
        const int firstDecimal = point + 1;
        while (number.size() > firstDecimal + 1 && number.endsWith(QLatin1Char('0')))
            number.chop(1);
    }
    return number + QLatin1Char(' ') + m_suffix;
}

QWidget *OvLimitSuffixDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                             const QModelIndex &index) const
{
    auto *spinBox = new QDoubleSpinBox(parent);
    spinBox->setSuffix(QLatin1Char(' ') + m_suffix);
    spinBox->setDecimals(m_decimals);
    // Decimals and range come before the value, because setValue() rounds and clamps to the
    // settings in force.
    spinBox->setRange(-LargestValue, LargestValue);
    spinBox->setValue(index.data(Qt::EditRole).toReal());
    spinBox->setFocusPolicy(Qt::StrongFocus);
    return spinBox;
}

#include "moc_ovlimitsuffixdelegate.cpp"
