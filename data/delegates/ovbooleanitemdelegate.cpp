/*
 * Maps a boolean to one of two texts for display and to a two-entry combo box for editing.
 * Position in the box carries the meaning, so the texts are never compared and can be worded
 * freely. The view creates the editor, has it loaded from the cell, and on commit gets the chosen
 * position written back as a boolean.
 */
#include "data/delegates/ovbooleanitemdelegate.h"

#include <QComboBox>

#include <utility>

namespace {

// These are the row numbers that addItems() produces in createEditor(). Changing either order
// alone would make loading and storing swap true and false.
enum Position { TruePosition, FalsePosition };

} // namespace

OvBooleanItemDelegate::OvBooleanItemDelegate(QObject *parent)
    : OvBooleanItemDelegate(tr("True"), tr("False"), parent)
{
}

OvBooleanItemDelegate::OvBooleanItemDelegate(QString trueText, QString falseText, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_trueText(std::move(trueText))
    , m_falseText(std::move(falseText))
{
}

QWidget *OvBooleanItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    auto *comboBox = new QComboBox(parent);
    comboBox->setGeometry(option.rect);
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    comboBox->addItems({m_trueText, m_falseText});
    return comboBox;
}

void OvBooleanItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QComboBox *>(editor)->setCurrentIndex(index.data().toBool() ? TruePosition : FalsePosition);
}

void OvBooleanItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // An editor with no current entry reports index -1, which is stored as false.
    model->setData(index, static_cast<QComboBox *>(editor)->currentIndex() == TruePosition, Qt::EditRole);
}

void OvBooleanItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

QString OvBooleanItemDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return value.toBool() ? m_trueText : m_falseText;
}

#include "moc_ovbooleanitemdelegate.cpp"
