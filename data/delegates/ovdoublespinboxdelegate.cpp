/*
 * Edits a cell as a megahertz value in a spin box with a fixed range and precision. The model
 * holds a plain number; the suffix exists only in the editor.
 */
#include "data/delegates/ovdoublespinboxdelegate.h"

#include "core/values/ovfrequency.h"

#include <QDoubleSpinBox>

namespace {

constexpr double MaximumMegahertz = 20000.0;
constexpr int Decimals = 3;

} // namespace

OvDoubleSpinBoxDelegate::OvDoubleSpinBoxDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QWidget *OvDoubleSpinBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *spinBox = new QDoubleSpinBox(parent);
    spinBox->setDecimals(Decimals);
    spinBox->setRange(0.0, MaximumMegahertz);
    spinBox->setSuffix(OvFrequency::MHz_Suffix);
    return spinBox;
}

void OvDoubleSpinBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // A value that is no number loads as 0. The spin box also clamps and rounds: 25000 appears as
    // 20000, and 2400.1234 as 2400.123.
    static_cast<QDoubleSpinBox *>(editor)->setValue(index.data(Qt::EditRole).toDouble());
}

void OvDoubleSpinBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *spinBox = static_cast<QDoubleSpinBox *>(editor);
    // Parses text that is still being typed, so that value() below is up to date.
    spinBox->interpretText();
    model->setData(index, spinBox->value(), Qt::EditRole);
}

void OvDoubleSpinBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

#include "moc_ovdoublespinboxdelegate.cpp"
