// The edits of the calibration model. Each changes the model's own copy of the curves while it tells the
// views, then hands the result to the data manager.

#include "data/models/ovcalibrationobjectmodel.h"

#include "data/manager/ovdatamanager.h"
#include "data/models/ovcalibrationobjectmodel_p.h"
#include "data/models/ovrowrange_p.h"
#include "data/ovdatalogging_p.h"

#include <QLocale>

#include <cmath>
#include <utility>

namespace {

using Private = OvCalibrationObjectModelPrivate;

// Zero is also what a failed conversion returns, so it counts as no number here. Texts such as
// "inf" and "nan" do convert and are turned away by the second test.
bool isGain(double number)
{
    return number != 0.0 && std::isfinite(number);
}

/// The last number other than 0 among the words of \a value.
double gainFrom(const QVariant &value)
{
    if (isGain(value.toDouble()))
        return value.toDouble();

    // The text "3,5 dB" does not convert as a whole. Of its words, "3,5" is read as 3.5 in a
    // locale with a decimal comma, and "dB" gives 0 and is passed over. Without a usable number
    // the gain is 0.
    double gain = 0.0;
    const QStringList words = value.toString().split(QLatin1Char(' '));
    for (const QString &word : words) {
        bool isNumber = false;
        double number = word.toDouble(&isNumber);
        if (!isNumber) // the cell shows its gain in the user's locale
            number = QLocale().toDouble(word);
        if (isGain(number))
            gain = number;
    }
    return gain;
}

OvFrequency frequencyFrom(const QVariant &value)
{
    // A text with a unit converts to 0 here and goes to the text constructor: 1500 means 1500 Hz,
    // while "1.5 GHz" is parsed as text.
    const qint64 hertz = value.toLongLong();
    return hertz != 0 ? OvFrequency(hertz, OvFrequency::Hz) : OvFrequency(value.toString());
}

} // namespace

/// Holds back resets for as long as it lives, and then resets once. Qt allows none inside a removal or move.
class OvCalibrationObjectModel::Edit
{
public:
    explicit Edit(OvCalibrationObjectModel *model)
        : m_model(model)
        , m_nested(std::exchange(model->d->editing, true))
    {
    }

    ~Edit()
    {
        // With one Edit inside another, the inner one puts back true, so its reload() returns at
        // once; the outer one puts back false and resets the model.
        m_model->d->editing = m_nested;
        m_model->reload();
    }

private:
    Q_DISABLE_COPY(Edit)

    OvCalibrationObjectModel *m_model;
    bool m_nested;
};

bool OvCalibrationObjectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !value.isValid())
        return false;
    if (d->objectAt(index))
        return setLabel(index, value.toString());
    // Items on the upper two levels are turned away here, since their parent is no curve.
    if (getCalObject(index.parent()).label().isEmpty())
        return false;

    if (index.column() == FrequencyColumn)
        return setFrequency(index, frequencyFrom(value));
    setGain(index, gainFrom(value));
    return true;
}

bool OvCalibrationObjectModel::removeRows(int row, int count, const QModelIndex &parent)
{
    const Level level = Private::levelOf(parent);
    qCDebug(lcOvData, "%s (row %d, count %d, type %d)", Q_FUNC_INFO, row, count, int(level));

    switch (level) {
    case TopLevel:
        return false;
    case TypeLevel:
        removeObjects(parent, row, count);
        return true;
    case ObjectLevel:
        if (getCalObject(parent).label().isEmpty()) {
            qCDebug(lcOvData, "empty object");
            return false;
        }
        removePoints(parent, row, count);
        return true;
    case PointLevel:
        break;
    }
    qCDebug(lcOvData, "unknown type");
    return false;
}

bool OvCalibrationObjectModel::setLabel(const QModelIndex &index, const QString &label)
{
    OvCalibrationData curve = getCalObject(index);
    const QString previousLabel = curve.label();
    const bool taken = label != previousLabel && d->rowOf(index.parent().row(), label) >= 0;
    if (label.isEmpty() || taken)
        return false;

    // Created only after the checks, so a refused label causes no reset.
    const Edit edit(this);
    curve.setLabel(label);
    Q_EMIT dataChanged(index, index);
    d->dataManager->updateCalibrationData(curve, previousLabel);
    // The manager refuses a label that the curve's file holds for another type.
    return d->dataManager->getCalibrationNames(curve.type()).contains(label);
}

void OvCalibrationObjectModel::setGain(const QModelIndex &index, double gain)
{
    const Edit edit(this);
    const QModelIndex object = index.parent();
    putPoint(object, d->objectAt(object)->frequencies.value(index.row()), gain); // 0 Hz for the add row
    Q_EMIT dataChanged(index, index);
    d->dataManager->updateCalibrationData(getCalObject(object));
}

bool OvCalibrationObjectModel::setFrequency(const QModelIndex &index, const OvFrequency &frequency)
{
    const QModelIndex object = index.parent();
    const Private::Object before = *d->objectAt(object);
    const int row = index.row();

    if (frequency < OvFrequency()) {
        // In the add row a negative frequency is aimed at the point at 0 Hz, which is where a gain
        // typed there goes.
        removePoints(object, before.isAddRow(row) ? before.rowOf(OvFrequency()) : row, 1);
        return true;
    }
    // The point's own row may hold the frequency, so entering the same value again is accepted.
    if (const int holder = before.rowOf(frequency); holder >= 0 && holder != row)
        return false;

    const Edit edit(this);
    // Read from the copy, in which the point still has its old frequency; the result becomes its
    // gain at the new one.
    const double gain = before.curve.valueAt(frequency, true);
    if (before.isAddRow(row))
        putPoint(object, frequency, gain);
    else
        movePoint(object, row, frequency, gain);
    Q_EMIT dataChanged(this->index(row, FrequencyColumn, object), this->index(row, GainColumn, object));
    d->dataManager->updateCalibrationData(getCalObject(object));
    return true;
}

void OvCalibrationObjectModel::putPoint(const QModelIndex &object, const OvFrequency &frequency, double gain)
{
    Private::Object &edited = *d->objectAt(object);
    // A frequency occurs once in the list, so an existing point just gets the new gain and no row
    // is inserted.
    if (edited.rowOf(frequency) >= 0) {
        edited.curve.addLevel(frequency, gain);
        return;
    }
    const int row = edited.rowFor(frequency);
    beginInsertRows(object, row, row);
    edited.curve.addLevel(frequency, gain);
    edited.frequencies.insert(row, frequency);
    endInsertRows();
}

// Qt counts the target row with the point still in place, the list without it, so rowFor() is
// called twice. Moving 10 Hz to 35 Hz among 10, 20, 30 and 40 Hz announces row 3, but the
// insertion goes to row 2. Moving it to 15 Hz would announce row 1, which Qt declines because the
// point stays in row 0.
void OvCalibrationObjectModel::movePoint(const QModelIndex &object, int row, const OvFrequency &frequency, double gain)
{
    Private::Object &edited = *d->objectAt(object);
    // Qt declines to announce a move that leaves the row where it is.
    const bool moving = beginMoveRows(object, row, row, object, edited.rowFor(frequency));
    // The old level must go before the new one is added: with an unchanged frequency, the other
    // order would delete the level just set.
    edited.curve.removeLevel(edited.frequencies.takeAt(row));
    edited.curve.addLevel(frequency, gain);
    edited.frequencies.insert(edited.rowFor(frequency), frequency);
    if (moving)
        endMoveRows();
}

void OvCalibrationObjectModel::removePoints(const QModelIndex &object, int row, int count)
{
    Private::Object &edited = *d->objectAt(object);
    const OvRowRange rows(row, count, rowCount(object) - 1); // the add row stays
    if (rows.isEmpty())
        return;

    const Edit edit(this);
    beginRemoveRows(object, rows.first, rows.last());
    // Going backwards keeps the rows still to be removed in place, as takeAt() shifts the later
    // ones down.
    for (int i = rows.last(); i >= rows.first; --i)
        edited.curve.removeLevel(edited.frequencies.takeAt(i));
    endRemoveRows();
    d->dataManager->updateCalibrationData(getCalObject(object));
}

void OvCalibrationObjectModel::removeObjects(const QModelIndex &type, int row, int count)
{
    QVector<Private::Object> &objects = d->objects[type.row()];
    const OvRowRange rows(row, count, objects.size());
    if (rows.isEmpty())
        return;

    const Edit edit(this);
    // Copied because the manager still needs the labels and types after the rows have left the
    // list.
    const QVector<Private::Object> removed = objects.mid(rows.first, rows.end - rows.first);
    beginRemoveRows(type, rows.first, rows.last());
    objects.remove(rows.first, removed.size());
    endRemoveRows();
    // A change that the manager reports during the loop does not reload the lists, as the edit is
    // still alive; the reset follows after the last curve.
    for (const Private::Object &object : removed) {
        if (!object.curve.label().isEmpty())
            d->dataManager->removeCalibrationData(object.curve.label(), object.curve.type(), true);
    }
}
