/*
 * Edits a frequency as text in a validated line edit and paints the cell as a spin box. The
 * model's text is parsed into a frequency for both display and editing, while a commit writes text
 * back, completed with a unit if it has none.
 */
#include "data/delegates/ovfrequencydelegate.h"

#include "data/delegates/oveditorlook_p.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

constexpr int EditorDecimals = 3;

// The byte array is a temporary, so its pointer is good only during the constructor call.
OvFrequency frequencyAt(const QModelIndex &index)
{
    return OvFrequency(index.data(Qt::EditRole).toByteArray().constData());
}

} // namespace

OvFrequencyDelegate::OvFrequencyDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void OvFrequencyDelegate::setOptions(OvFrequency::Unit unit, bool isSigned)
{
    m_unit = unit;
    m_signed = isSigned;
}

QWidget *OvFrequencyDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    QString pattern = QStringLiteral("[0-9]+([.,][0-9]+)?( (Hz|kHz|MHz|GHz))?");
    // The validator matches the whole text, so without this prefix a minus sign cannot be typed.
    // Editors that are already open keep their pattern.
    if (m_signed)
        pattern.prepend(QLatin1String("-?"));

    auto *lineEdit = new QLineEdit(parent);
    lineEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), lineEdit));
    setEditorData(lineEdit, index);
    lineEdit->setFocusPolicy(Qt::StrongFocus);
    return lineEdit;
}

void OvFrequencyDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor)) {
        // Uses %1 where paint() uses %L1: the pattern in createEditor() has no place for a
        // locale's group separators.
        lineEdit->setText(
            frequencyAt(index).formatString(QStringLiteral("%1 %2"), OvFrequency::NoUnit, 0, 'f', EditorDecimals));
    }
}

void OvFrequencyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit)
        return;

    QString text = lineEdit->text().trimmed();
    // A final digit means that no unit was typed. "2450" in a cell shown in MHz gets the MHz
    // suffix, while "2.45 GHz" is stored as typed.
    if (!text.isEmpty() && text.back().isDigit()) {
        // Reads the old value from the model, so this has to happen before setData().
        const OvFrequency::Unit shownUnit = frequencyAt(index).autoUnit();
        const OvFrequency::Unit unit = shownUnit == OvFrequency::Hz ? m_unit : shownUnit;
        text += QLatin1Char(' ') + QLatin1String(OvFrequency::suffixForUnit(unit));
    }
    model->setData(index, text, Qt::EditRole);
}

void OvFrequencyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    OvEditorLook::paintSpinBox(painter, option, frequencyAt(index).formatString(QStringLiteral("%L1 %2")));
}

#include "moc_ovfrequencydelegate.cpp"
