/*
 * Edits a cell with a combo box that shares an external list model, and stores the chosen text
 * rather than its row. Loading is left to the base class, which sets the box's current text from
 * the cell. Changes of the current text are also passed on as a signal before the view commits
 * them.
 */
#include "data/delegates/ovcomboboxdelegate.h"

#include <QComboBox>

OvComboBoxDelegate::OvComboBoxDelegate(QAbstractListModel *model, int column, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_column(column)
{
}

QWidget *OvComboBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *comboBox = new QComboBox(parent);
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (m_model) {
        comboBox->setModel(m_model);
        comboBox->setModelColumn(m_column);
    }
    // Connected after the model is set, so the entry that the box selects by itself while being
    // filled is not announced.
    connect(comboBox, &QComboBox::currentTextChanged, this, &OvComboBoxDelegate::onCurrentItemChanged);
    return comboBox;
}

void OvComboBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
}

void OvComboBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void OvComboBoxDelegate::onCurrentItemChanged(const QString &text)
{
    Q_EMIT currentItemChanged(text);
}

#include "moc_ovcomboboxdelegate.cpp"
