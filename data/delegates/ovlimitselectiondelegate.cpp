/*
 * Translates between a stored number and its text through one map, which serves display, the
 * entries of the editor and the number written back. Each combo box entry carries its number as
 * item data, so texts need not be unique for storing.
 */
#include "data/delegates/ovlimitselectiondelegate.h"

#include <QComboBox>

OvLimitSelectionDelegate::OvLimitSelectionDelegate(QMap<unsigned int, QString> choices, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_choices(std::move(choices))
{
}

QString OvLimitSelectionDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // A value that does not convert to a number counts as 0 and shows the text of choice 0, if
    // there is one.
    return m_choices.value(value.toUInt());
}

QWidget *OvLimitSelectionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                const QModelIndex &index) const
{
    auto *comboBox = new QComboBox(parent);
    // QMap iterates by ascending key, so the entries are sorted by number, not by text.
    for (auto choice = m_choices.cbegin(); choice != m_choices.cend(); ++choice)
        comboBox->addItem(choice.value(), choice.key());
    comboBox->setCurrentIndex(comboBox->findText(index.data().toString()));
    comboBox->setFocusPolicy(Qt::StrongFocus);
    return comboBox;
}

void OvLimitSelectionDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *comboBox = qobject_cast<QComboBox *>(editor))
        comboBox->setCurrentIndex(comboBox->findData(index.data(Qt::EditRole)));
}

void OvLimitSelectionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *comboBox = qobject_cast<QComboBox *>(editor);
    // Without the index check an empty selection would convert to 0 and be stored as that number.
    if (comboBox && comboBox->currentIndex() >= 0)
        model->setData(index, comboBox->currentData().toUInt(), Qt::EditRole);
}

#include "moc_ovlimitselectiondelegate.cpp"
