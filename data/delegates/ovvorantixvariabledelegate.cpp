/*
 * Edits tables in which one column names a device variable and another holds its value. The
 * variable cell of a row decides how the value cell is painted, which editor it gets and how the
 * result is read back. Descriptors come from the device's variable table, filtered by device line,
 * and their flags are reduced to one kind of value that these steps share. Options, columns and
 * blacklist are plain state that is consulted on each call, so they should be set before editors
 * open.
 */
#include "data/delegates/ovvorantixvariabledelegate.h"

#include "core/device/tables/ovbandwidths.h"
#include "data/delegates/oveditorlook_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace {

// Painting, creating, loading and reading an editor all switch on this kind, so a new one needs a
// case in each.
enum class ValueKind { Bandwidth, Enumeration, OnOff, Number };

struct NumberFormat
{
    double minimum;
    double maximum;
    int decimals;
    const char *unit; ///< null for a plain number

    QString suffix() const { return unit ? QLatin1Char(' ') + QString::fromLatin1(unit) : QString(); }
};

// The order of the tests matters when several flags are set: a bandwidth index wins over an
// enumeration, and that over on/off. Without any of these flags the variable is a number.
ValueKind kindOf(const device_variable_desc &variable)
{
    if (variable.flags & OvVarFlag::BandwidthIndex)
        return ValueKind::Bandwidth;
    if (variable.flags & OvVarFlag::Enumerated)
        return ValueKind::Enumeration;
    return variable.flags & OvVarFlag::OnOff ? ValueKind::OnOff : ValueKind::Number;
}

// The first matching flag decides. A frequency runs from 0 to 30000 with three decimals, in kHz
// for VorantixZL and in MHz otherwise; a variable without a unit flag gets the wide signed range
// and one decimal.
NumberFormat numberFormat(const device_variable_desc &variable, VorantixDeviceType line)
{
    if (variable.flags & OvVarFlag::Frequency)
        return {0, 30'000, 3, line == VorantixZL ? OvFrequency::kHz_Suffix : OvFrequency::MHz_Suffix};
    if (variable.flags & OvVarFlag::Milliseconds)
        return {0, 50'000, 0, "ms"};
    if (variable.flags & OvVarFlag::Seconds)
        return {0, 1'000, 0, "s"};
    return {-100'000, 100'000, 1, nullptr};
}

// A label's position is the number that the model stores for a bandwidth, so the table's order
// must be kept.
QStringList bandwidthLabels(VorantixDeviceType line)
{
    QStringList labels;
    for (const rbwsetup &bandwidth : line == VorantixZL ? OvBandwidth::zlTable() : OvBandwidth::zuTable())
        labels.append(QLatin1String(bandwidth.label));
    return labels;
}

QList<const device_variable_desc *> variablesOf(VorantixDeviceType line)
{
    QList<const device_variable_desc *> variables;
    // The table is walked until get_vardesc() returns null. The list holds pointers to the
    // descriptors and does not own them.
    for (int i = 0; const device_variable_desc *variable = get_vardesc(i); ++i) {
        if (variable->deviceTypes & quint32(line))
            variables.append(variable);
    }
    return variables;
}

/// Unlike find_vardesc(), this minds that the lines give some ids different meanings.
const device_variable_desc *variableWithId(uint id, VorantixDeviceType line)
{
    for (const device_variable_desc *variable : variablesOf(line)) {
        if (variable->id == id)
            return variable;
    }
    return nullptr;
}

bool isSweepSetting(const device_variable_desc &variable)
{
    constexpr quint32 ReadWrite = OvVarFlag::Readable | OvVarFlag::Writable;
    // Both access bits must be set and DisplayOnly clear. A variable with all three fails, because
    // the extra bit survives the mask.
    return (variable.flags & (ReadWrite | OvVarFlag::DisplayOnly)) == ReadWrite;
}

void showValue(QWidget *editor, ValueKind kind, float value)
{
    switch (kind) {
    case ValueKind::Bandwidth:
    case ValueKind::Enumeration:
        // A value without an entry gives index -1 and clears the selection. editedValue() then
        // returns nothing, and the cell keeps its content.
        if (auto *comboBox = qobject_cast<QComboBox *>(editor))
            comboBox->setCurrentIndex(comboBox->findData(value));
        break;
    case ValueKind::OnOff:
        // The casts guard against an editor made for another kind, as happens if the row's
        // variable changes while the editor is open.
        if (auto *checkBox = qobject_cast<QCheckBox *>(editor))
            checkBox->setChecked(value > 0.0f);
        break;
    case ValueKind::Number:
        if (auto *spinBox = qobject_cast<QDoubleSpinBox *>(editor))
            spinBox->setValue(value);
        break;
    }
}

/// Invalid if nothing is chosen, or if \a editor was made for another kind of value.
QVariant editedValue(const QWidget *editor, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Bandwidth:
    case ValueKind::Enumeration:
        if (const auto *comboBox = qobject_cast<const QComboBox *>(editor))
            return comboBox->currentData();
        break;
    case ValueKind::OnOff:
        if (const auto *checkBox = qobject_cast<const QCheckBox *>(editor))
            return checkBox->isChecked() ? 1.0 : 0.0;
        break;
    case ValueKind::Number:
        if (const auto *spinBox = qobject_cast<const QDoubleSpinBox *>(editor))
            return spinBox->value();
        break;
    }
    return {};
}

// An empty name yields an invalid value, which clears the cell. Otherwise the cell gets the name
// itself or the variable's id, depending on the option; a name that find_vardesc() does not know
// is also stored as invalid.
QVariant variableCellValue(const QString &name, bool storeName)
{
    if (name.isEmpty())
        return {};
    if (storeName)
        return name;
    const device_variable_desc *variable = find_vardesc(name.toLatin1().constData());
    return variable ? int(variable->id) : QVariant();
}

} // namespace

OvVorantixVariableDelegate::OvVorantixVariableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void OvVorantixVariableDelegate::setOptions(VorantixDeviceType deviceType, bool storeNames, bool offerEmptyEntry)
{
    m_deviceType = deviceType;
    m_storeNames = storeNames;
    m_offerEmptyEntry = offerEmptyEntry;
}

void OvVorantixVariableDelegate::setColumns(int variableColumn, int valueColumn)
{
    m_variableColumn = variableColumn;
    m_valueColumn = valueColumn;
}

// Only affects what the variable editor offers. A cell that already holds a listed name still
// shows it, but its editor opens with nothing selected.
void OvVorantixVariableDelegate::setBlacklist(const QStringList &names)
{
    m_blacklist = names;
}

// If no variable of the line has the id, the value's own text is returned, which lets cells that
// store names use the same path as cells that store ids.
QString OvVorantixVariableDelegate::variableName(const QVariant &value) const
{
    const device_variable_desc *variable = variableWithId(value.toUInt(), m_deviceType);
    return variable ? QString::fromLatin1(variable->name) : value.toString();
}

const device_variable_desc *OvVorantixVariableDelegate::variableInfo(const QModelIndex &index) const
{
    if (index.column() != m_variableColumn && index.column() != m_valueColumn)
        return nullptr;
    // Both columns resolve through the variable cell of the same row. Its content may be an id or
    // a name: a value that converts to OvVar::None is looked up as a name.
    const QVariant variable = index.siblingAtColumn(m_variableColumn).data(Qt::EditRole);
    if (const uint id = variable.toUInt(); id != OvVar::None)
        return variableWithId(id, m_deviceType);
    return find_vardesc(variable.toString().toLatin1().constData());
}

// Splits entries such as "0:Low;1:High;x:Bad;2" into number and label. Here 0 and 1 are kept;
// "x:Bad" has no number and "2" no label, so both are skipped. If a number occurs twice, the later
// label replaces the earlier one.
QMap<float, QString> OvVorantixVariableDelegate::parseEnumValues(const device_variable_desc *variable) const
{
    if (!variable || !variable->enumeration)
        return {};
    QMap<float, QString> labels;
    const QStringList entries = QString::fromUtf8(variable->enumeration).split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        const QStringList pieces = entry.split(QLatin1Char(':'));
        bool isNumber = false;
        const float value = pieces.first().toFloat(&isNumber);
        if (isNumber && pieces.size() == 2)
            labels.insert(value, pieces.last());
    }
    return labels;
}

QWidget *OvVorantixVariableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                  const QModelIndex &index) const
{
    QWidget *editor = nullptr;
    if (index.column() == m_variableColumn) {
        editor = createVariableEditor(parent);
    } else if (const device_variable_desc *variable = valueCellVariable(index)) {
        editor = createValueEditor(parent, *variable);
    } else {
        auto *lineEdit = new QLineEdit(parent);
        lineEdit->setReadOnly(true); // what was typed would not be stored
        editor = lineEdit;
    }
    // Runs after the editor is complete, since a combo box can only select entries it already has
    // and a spin box clamps to its range.
    setEditorData(editor, index);
    editor->setFocusPolicy(Qt::StrongFocus);
    return editor;
}

void OvVorantixVariableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (index.column() == m_variableColumn) {
        const QString name = variableName(value);
        // With an empty name a new box stays on its first entry, which is the blank one if that is
        // offered.
        if (auto *comboBox = qobject_cast<QComboBox *>(editor); comboBox && !name.isEmpty())
            comboBox->setCurrentIndex(comboBox->findText(name));
    } else if (const device_variable_desc *variable = valueCellVariable(index)) {
        showValue(editor, kindOf(*variable), value.toFloat());
    }
}

void OvVorantixVariableDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                              const QModelIndex &index) const
{
    if (index.column() == m_variableColumn) {
        if (const auto *comboBox = qobject_cast<QComboBox *>(editor); comboBox && comboBox->currentIndex() >= 0)
            model->setData(index, variableCellValue(comboBox->currentText(), m_storeNames), Qt::EditRole);
    } else if (const device_variable_desc *variable = valueCellVariable(index)) {
        // The validity check keeps a missing choice, or an editor of the wrong kind, from
        // overwriting the cell.
        if (const QVariant value = editedValue(editor, kindOf(*variable)); value.isValid())
            model->setData(index, value, Qt::EditRole);
    }
}

void OvVorantixVariableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const device_variable_desc *variable = valueCellVariable(index);
    // Variable cells, other columns and value cells without a known variable get the standard
    // look.
    if (!variable) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // A position in the label list for bandwidths, but a key for enumerations. A number outside
    // either gives an empty text.
    const int choice = index.data(Qt::EditRole).toInt();
    switch (kindOf(*variable)) {
    case ValueKind::Bandwidth:
        OvEditorLook::paintComboBox(painter, option, bandwidthLabels(m_deviceType).value(choice));
        break;
    case ValueKind::Enumeration:
        OvEditorLook::paintComboBox(painter, option, parseEnumValues(variable).value(float(choice)));
        break;
    case ValueKind::OnOff: {
        const bool on = index.data().toFloat() > 0.0f;
        OvEditorLook::paintCheckBox(painter, option, on ? tr("On") : tr("Off"), on);
        break;
    }
    case ValueKind::Number:
        OvEditorLook::paintSpinBox(painter, option,
                                   index.data().toString() + numberFormat(*variable, m_deviceType).suffix());
        break;
    }
}

// Null for cells outside the value column, so callers can treat the result both as the column test
// and as the lookup.
const device_variable_desc *OvVorantixVariableDelegate::valueCellVariable(const QModelIndex &index) const
{
    return index.column() == m_valueColumn ? variableInfo(index) : nullptr;
}

QWidget *OvVorantixVariableDelegate::createVariableEditor(QWidget *parent) const
{
    auto *comboBox = new QComboBox(parent);
    // Added first so that it becomes the entry selected by default.
    if (m_offerEmptyEntry)
        comboBox->addItem(QString());
    for (const device_variable_desc *variable : variablesOf(m_deviceType)) {
        const QString name = QString::fromLatin1(variable->name);
        if (isSweepSetting(*variable) && !m_blacklist.contains(name))
            comboBox->addItem(name);
    }
    return comboBox;
}

QWidget *OvVorantixVariableDelegate::createValueEditor(QWidget *parent, const device_variable_desc &variable) const
{
    switch (kindOf(variable)) {
    case ValueKind::Bandwidth: {
        auto *comboBox = new QComboBox(parent);
        // The count is taken before the entry is added, so the data runs 0, 1, 2 and equals the
        // position that paint() looks up.
        for (const QString &label : bandwidthLabels(m_deviceType))
            comboBox->addItem(label, comboBox->count());
        return comboBox;
    }
    case ValueKind::Enumeration: {
        auto *comboBox = new QComboBox(parent);
        const QMap<float, QString> labels = parseEnumValues(&variable);
        // The entries are ordered by number, and each carries that number as the data which
        // editedValue() returns.
        for (auto label = labels.cbegin(); label != labels.cend(); ++label)
            comboBox->addItem(label.value(), label.key());
        return comboBox;
    }
    case ValueKind::OnOff: {
        auto *checkBox = new QCheckBox(parent);
        checkBox->setAutoFillBackground(true); // or the painted cell would show through
        return checkBox;
    }
    case ValueKind::Number:
        break;
    }

    // Only numbers get here, as the other kinds have returned. Without setRange() the spin box
    // would keep its default maximum of 99.99 and clamp larger values.
    const NumberFormat format = numberFormat(variable, m_deviceType);
    auto *spinBox = new QDoubleSpinBox(parent);
    spinBox->setDecimals(format.decimals);
    spinBox->setRange(format.minimum, format.maximum);
    spinBox->setSuffix(format.suffix());
    return spinBox;
}

#include "moc_ovvorantixvariabledelegate.cpp"
