#pragma once

#include "data/models/ovcalibrationobjectmodel.h"

#include <QHash>
#include <QPair>
#include <QVector>

#include <array>

class OvDataManager;

/// The curves as the views know them, and the internal ids of their indexes.
///
/// The manager signals a change only when it is done, so the model answers from this copy.
class OvCalibrationObjectModelPrivate
{
public:
    /// Probes are not shown.
    static constexpr int TypeCount = OvCalibrationData::Attenuator + 1;

    static constexpr quintptr TopId = 0;
    static constexpr quintptr FirstTypeId = 1;
    /// From here on each curve has two ids: one for its own row, the next for all its points.
    static constexpr quintptr FirstObjectId = FirstTypeId + TypeCount;
    static constexpr quintptr IdsPerObject = 2;

    struct Object
    {
        /// The row of the point at \a frequency, or the row that a new point there would get.
        int rowFor(const OvFrequency &frequency) const;
        /// The row of the point at \a frequency, or -1.
        int rowOf(const OvFrequency &frequency) const;
        bool isAddRow(int row) const { return row >= frequencies.size(); }

        quintptr id;
        OvCalibrationData curve;
        QList<OvFrequency> frequencies; ///< those of the curve, by row
    };

    struct Place
    {
        int type;
        int row; ///< -1 if the curve is gone
    };

    static OvCalibrationObjectModel::Level levelOf(const QModelIndex &index);

    void readCurves();
    int rowOf(int type, const QString &label) const;
    /// Where the curve with this object or point id is.
    Place placeOf(quintptr id) const;
    /// The curve of an index on the object level, else null.
    Object *objectAt(const QModelIndex &index);

    OvDataManager *dataManager = nullptr;
    std::array<QVector<Object>, TypeCount> objects; ///< by type, sorted by label
    bool editing = false;

private:
    using Key = QPair<int, QString>; ///< type and label

    quintptr idFor(const Key &key);

    // An id is never given to another curve, so not even a stale index can lead to the wrong one.
    QHash<Key, quintptr> m_ids;
    QVector<Key> m_keys; ///< in the order of their ids
};
