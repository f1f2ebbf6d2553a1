/*
 * Draws a boolean cell as a check box with a Yes or No label, and opens a real check box over it
 * for editing. Painting and editing take their label from the same helper, so a cell looks alike
 * in both states. While an editor is open, its toggled signal leads back to the delegate, which
 * keeps the label in step with the tick.
 */
#include "data/delegates/ovcheckboxitemdelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>

namespace {

// Uses the class's tr(), since a free function has no translation context of its own.
QString stateText(bool checked)
{
    return checked ? OvCheckBoxItemDelegate::tr("Yes") : OvCheckBoxItemDelegate::tr("No");
}

} // namespace

OvCheckBoxItemDelegate::OvCheckBoxItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void OvCheckBoxItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const bool checked = index.data().toBool();
    QStyleOptionButton button;
    button.rect = option.rect;
    button.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    button.text = stateText(checked);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &button, painter);
}

QWidget *OvCheckBoxItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    const bool checked = index.data().toBool();
    auto *checkBox = new QCheckBox(stateText(checked), parent);
    checkBox->setBackgroundRole(QPalette::Window);
    checkBox->setAutoFillBackground(true); // or the painted cell would show through
    checkBox->setChecked(checked);
    // Connected after setChecked(), as the label already fits the initial state. Later changes,
    // including those from setEditorData(), arrive through this signal.
    connect(checkBox, &QCheckBox::toggled, this, &OvCheckBoxItemDelegate::onCheckBoxToggle);
    return checkBox;
}

void OvCheckBoxItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QCheckBox *>(editor)->setChecked(index.data().toBool());
}

void OvCheckBoxItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QCheckBox *>(editor)->isChecked(), Qt::EditRole);
}

void OvCheckBoxItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                  const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void OvCheckBoxItemDelegate::onCheckBoxToggle(bool state)
{
    // One slot serves the editors of this delegate, so the sender tells which box to relabel. A
    // direct call has no sender and does nothing.
    if (auto *checkBox = qobject_cast<QCheckBox *>(sender()))
        checkBox->setText(stateText(state));
}

#include "moc_ovcheckboxitemdelegate.cpp"
