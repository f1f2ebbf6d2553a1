/*
 * Draws imitations of a spin box, a combo box and a check box into a cell without creating
 * widgets. Each function builds a style option from the cell's rectangle and state, then lets the
 * application's style do the drawing.
 */
#include "data/delegates/oveditorlook_p.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace {

// Takes over only rectangle and state; palette and the rest keep the option's defaults. The
// enabled flag is forced on, so the control does not look greyed out.
template<typename Option>
Option optionFor(const QStyleOptionViewItem &cell, QStyle::State state)
{
    Option option;
    option.rect = cell.rect;
    option.state = cell.state | QStyle::State_Enabled | state;
    return option;
}

} // namespace

void OvEditorLook::paintSpinBox(QPainter *painter, const QStyleOptionViewItem &cell, const QString &text)
{
    auto spinBox = optionFor<QStyleOptionSpinBox>(cell, QStyle::State_ReadOnly);
    spinBox.frame = true;

    // Styles draw a spin box at the origin of its widget, wherever the option's rectangle lies.
    painter->save();
    // For a cell at (120, 40) the painter's origin moves there and the rectangle becomes (0, 0)
    // with its size unchanged.
    painter->translate(cell.rect.topLeft());
    spinBox.rect.moveTo(0, 0);
    const QStyle *style = QApplication::style();
    style->drawComplexControl(QStyle::CC_SpinBox, &spinBox, painter);
    // The complex control covers only frame and buttons; in a real spin box the text belongs to
    // the inner line edit.
    style->drawItemText(painter, spinBox.rect, Qt::AlignCenter, spinBox.palette, true, text, QPalette::Text);
    painter->restore();
}

void OvEditorLook::paintComboBox(QPainter *painter, const QStyleOptionViewItem &cell, const QString &text)
{
    auto comboBox = optionFor<QStyleOptionComboBox>(cell, QStyle::State_ReadOnly);
    comboBox.currentText = text;

    painter->save();
    QApplication::style()->drawComplexControl(QStyle::CC_ComboBox, &comboBox, painter);
    // The label is drawn with the painter's current pen, hence the save and restore around it.
    painter->setPen(comboBox.palette.color(QPalette::ButtonText));
    QApplication::style()->drawControl(QStyle::CE_ComboBoxLabel, &comboBox, painter);
    painter->restore();
}

void OvEditorLook::paintCheckBox(QPainter *painter, const QStyleOptionViewItem &cell, const QString &text, bool checked)
{
    auto checkBox = optionFor<QStyleOptionButton>(cell, checked ? QStyle::State_On : QStyle::State_Off);
    checkBox.text = text;
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &checkBox, painter);
}
