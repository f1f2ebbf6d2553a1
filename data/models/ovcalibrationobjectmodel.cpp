/*
 * Presents the manager's calibration curves as a four-level tree and answers the views' queries.
 * readCurves() copies the curves into one list per type. The index methods pack the level and the
 * curve into the internal id, while the row of a point stands in the index itself. Going up from a
 * point turns the id back into type and label and searches for the curve's present row. reload()
 * refills the lists inside a model reset whenever the manager reports a change, unless an edit is
 * under way.
 */
#include "data/models/ovcalibrationobjectmodel.h"

#include "data/manager/ovdatamanager.h"
#include "data/models/ovcalibrationobjectmodel_p.h"

#include <algorithm>

namespace {

using Private = OvCalibrationObjectModelPrivate;

constexpr int FrequencyDecimals = 3;

QString typeName(int type)
{
    switch (type) {
    case OvCalibrationData::Preamplifier:
        return OvCalibrationObjectModel::tr("Preamplifier");
    case OvCalibrationData::Antenna:
        return OvCalibrationObjectModel::tr("Antenna");
    case OvCalibrationData::Cable:
        return OvCalibrationObjectModel::tr("Cable");
    case OvCalibrationData::Attenuator:
        return OvCalibrationObjectModel::tr("Attenuator");
    default:
        return OvCalibrationObjectModel::tr("n/a");
    }
}

bool isPlaceholder(const OvCalibrationData &curve)
{
    return curve.label().startsWith(QLatin1String("--"));
}

QVariant pointData(const Private::Object &object, const QModelIndex &index, int role)
{
    if (object.isAddRow(index.row()))
        return OvCalibrationObjectModel::tr("-- add value --");

    const QString pattern = QStringLiteral("%L1 %2");
    const OvFrequency frequency = object.frequencies.at(index.row());
    if (index.column() == OvCalibrationObjectModel::GainColumn) {
        const QLatin1String unit(object.curve.type() == OvCalibrationData::Antenna ? "dBi" : "dB");
        return pattern.arg(object.curve.valueAt(frequency)).arg(unit);
    }
    // Editors get the plain integer, so an edit does not start from the rounded display text.
    if (role == Qt::EditRole)
        return frequency.intValue();
    return frequency.formatString(pattern, OvFrequency::NoUnit, 0, 'f', FrequencyDecimals);
}

} // namespace

// Finds the first row whose frequency is not below the given one, or the number of points if all
// are lower. This needs ascending frequencies: with 10, 20 and 30 Hz, 20 Hz gives row 1, 25 Hz row
// 2 and 40 Hz row 3.
int Private::Object::rowFor(const OvFrequency &frequency) const
{
    return int(std::lower_bound(frequencies.cbegin(), frequencies.cend(), frequency) - frequencies.cbegin());
}

int Private::Object::rowOf(const OvFrequency &frequency) const
{
    return frequencies.indexOf(frequency);
}

OvCalibrationObjectModel::Level Private::levelOf(const QModelIndex &index)
{
    const quintptr id = index.internalId();
    if (id < FirstObjectId)
        return id == TopId ? OvCalibrationObjectModel::TopLevel : OvCalibrationObjectModel::TypeLevel;
    // Each curve has a block of IdsPerObject ids: the first stands for the curve itself, the next
    // is shared by all its points.
    return (id - FirstObjectId) % IdsPerObject == 0 ? OvCalibrationObjectModel::ObjectLevel
                                                    : OvCalibrationObjectModel::PointLevel;
}

void Private::readCurves()
{
    for (int row = 0; row < TypeCount; ++row) {
        const auto type = OvCalibrationData::CalibrationType(row);
        objects[type].clear();
        const QStringList labels = dataManager->getCalibrationNames(type);
        for (const QString &label : labels) {
            const OvCalibrationData curve = dataManager->getCalibrationForName(label, type);
            // The frequencies are kept as a list of their own so that a row finds its point by
            // position; edits must change the list and the curve together.
            objects[type].append({idFor({row, label}), curve, curve.level().keys()});
        }
    }
}

int Private::rowOf(int type, const QString &label) const
{
    const QVector<Object> &list = objects[type];
    // The binary search needs the labels of a type in the order of operator<; readCurves() keeps
    // the manager's order and does not sort.
    const auto found =
        std::lower_bound(list.cbegin(), list.cend(), label,
                         [](const Object &object, const QString &wanted) { return object.curve.label() < wanted; });
    return found != list.cend() && found->curve.label() == label ? int(found - list.cbegin()) : -1;
}

// Undoes idFor(). Integer division leads the id of a curve and that of its points to the same key:
// for the third key the offsets are 2 * IdsPerObject and one more, and both give 2. The row is -1
// once the curve is gone.
Private::Place Private::placeOf(quintptr id) const
{
    const auto [type, label] = m_keys.value(int((id - FirstObjectId) / IdsPerObject));
    return {type, rowOf(type, label)};
}

// Gives null for an index that is not on ObjectLevel and for a row past the end. The pointer goes
// into the list, so a reload or a removal of curves makes it invalid.
Private::Object *Private::objectAt(const QModelIndex &index)
{
    if (levelOf(index) != OvCalibrationObjectModel::ObjectLevel)
        return nullptr;
    QVector<Object> &list = objects[placeOf(index.internalId()).type];
    return index.row() < list.size() ? &list[index.row()] : nullptr;
}

// Hands out one id per type and label and keeps it when the curve goes or the lists are read anew.
// A curve thus has the same id after a reset, but a renamed one gets another.
quintptr Private::idFor(const Key &key)
{
    if (!m_ids.contains(key)) {
        m_ids.insert(key, FirstObjectId + IdsPerObject * quintptr(m_keys.size()));
        m_keys.append(key);
    }
    return m_ids.value(key);
}

OvCalibrationObjectModel::OvCalibrationObjectModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(std::make_unique<Private>())
{
    d->dataManager = OvDataManager::instance();
    d->readCurves();
    connect(d->dataManager, &OvDataManager::calibrationDataChanged, this, &OvCalibrationObjectModel::reload);
}

OvCalibrationObjectModel::~OvCalibrationObjectModel() = default;

void OvCalibrationObjectModel::reload()
{
    if (d->editing) // the edit reloads when it ends
        return;
    // Older indexes refer to lists that readCurves() clears, so the reading must lie within the
    // reset.
    beginResetModel();
    d->readCurves();
    endResetModel();
}

OvCalibrationData OvCalibrationObjectModel::getCalObject(const QModelIndex &index) const
{
    const Private::Object *object = d->objectAt(index);
    return object ? object->curve : OvCalibrationData();
}

QModelIndex OvCalibrationObjectModel::indexForObject(OvCalibrationData object) const
{
    const int type = object.type();
    return type >= 0 && type < Private::TypeCount ? objectIndex(type, d->rowOf(type, object.label())) : QModelIndex();
}

QModelIndex OvCalibrationObjectModel::objectIndex(int type, int row) const
{
    return row < 0 ? QModelIndex() : createIndex(row, 0, d->objects[type].at(row).id);
}

QModelIndex OvCalibrationObjectModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, Private::TopId);
    switch (Private::levelOf(parent)) {
    case TopLevel:
        return createIndex(row, column, Private::FirstTypeId + quintptr(row));
    case TypeLevel:
        return objectIndex(parent.row(), row);
    case ObjectLevel:
        // All points of a curve share this id; only the row and column of the index tell them
        // apart.
        return createIndex(row, column, d->objectAt(parent)->id + 1);
    case PointLevel:
        break;
    }
    return {};
}

QModelIndex OvCalibrationObjectModel::parent(const QModelIndex &index) const
{
    const Level level = Private::levelOf(index);
    if (level == TopLevel)
        return {};
    if (level == TypeLevel)
        return createIndex(0, 0, Private::TopId);
    const auto [type, row] = d->placeOf(index.internalId());
    return level == ObjectLevel ? createIndex(type, 0, Private::FirstTypeId + quintptr(type)) : objectIndex(type, row);
}

int OvCalibrationObjectModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    const Level level = Private::levelOf(parent);
    if (level == TopLevel)
        return Private::TypeCount;
    if (level == TypeLevel)
        return d->objects[parent.row()].size();
    const Private::Object *object = d->objectAt(parent);
    // A curve with three points has four rows, while a placeholder has none, not even the add row.
    return object && !isPlaceholder(object->curve) ? object->frequencies.size() + 1 : 0; // with the add row
}

int OvCalibrationObjectModel::columnCount(const QModelIndex &parent) const
{
    switch (Private::levelOf(parent)) {
    case ObjectLevel:
        return PointColumnCount;
    case PointLevel:
        return 0;
    default:
        return 1;
    }
}

QVariant OvCalibrationObjectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Level level = Private::levelOf(index);
    if (role == LevelRole)
        return int(level);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};

    if (level == TypeLevel)
        return typeName(index.row());
    if (level == ObjectLevel)
        return getCalObject(index).label();
    // The top item gets here too: its parent is invalid, so objectAt() gives null and the item has
    // no text.
    const Private::Object *object = d->objectAt(index.parent());
    return object ? pointData(*object, index, role) : QVariant();
}

QVariant OvCalibrationObjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == FrequencyColumn)
            return tr("Frequency");
        if (section == GainColumn)
            return tr("Gain");
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags OvCalibrationObjectModel::flags(const QModelIndex &index) const
{
    // Only points carry the flag; setData() renames curves without it.
    return QAbstractItemModel::flags(index).setFlag(Qt::ItemIsEditable, Private::levelOf(index) == PointLevel);
}

#include "moc_ovcalibrationobjectmodel.cpp"
