#pragma once

#include "core/values/calibration/ovcalibrationdata.h"
#include "data/ovdata_export.h"

#include <QAbstractItemModel>

#include <memory>

class OvCalibrationObjectModelPrivate;

/// Shows and edits the calibration curves of the data manager, which must outlive the model.
///
/// Below one top item lie the calibration types, below each type its curves, and below each curve its points
/// and a last row for adding one. Every edit is written to the curve's file at once and ends in a reset of
/// the model, as does every other change of the manager's curves.
class OVDATA_EXPORT OvCalibrationObjectModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    /// The depth of an item, as LevelRole gives it.
    enum Level : int { TopLevel, TypeLevel, ObjectLevel, PointLevel };
    enum Role : int { LevelRole = Qt::UserRole };
    enum PointColumn : int { FrequencyColumn, GainColumn, PointColumnCount };

    explicit OvCalibrationObjectModel(QObject *parent = nullptr);
    ~OvCalibrationObjectModel() override;

    /// The curve of an index on ObjectLevel; an empty curve for any other.
    OvCalibrationData getCalObject(const QModelIndex &index) const;
    /// The row of the curve with the type and label of \a object; invalid if there is none.
    QModelIndex indexForObject(OvCalibrationData object) const;

    using QObject::parent;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// Renames a curve or edits a point.
    ///
    /// A label is refused if it is empty or taken. A frequency is whole hertz or a text with a unit: the point
    /// moves there and takes the gain that the curve has there. A negative frequency removes the point, and
    /// that of another point is refused. A gain in the add row goes to a point at 0 Hz.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Removes points, or curves. A curve also leaves its file if that lies in the user's directory.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public Q_SLOTS:
    /// Resets the model to the manager's present curves.
    void reload();

private:
    class Edit;

    QModelIndex objectIndex(int type, int row) const;
    bool setLabel(const QModelIndex &index, const QString &label);
    void setGain(const QModelIndex &index, double gain);
    bool setFrequency(const QModelIndex &index, const OvFrequency &frequency);
    void putPoint(const QModelIndex &object, const OvFrequency &frequency, double gain);
    void movePoint(const QModelIndex &object, int row, const OvFrequency &frequency, double gain);
    void removePoints(const QModelIndex &object, int row, int count);
    void removeObjects(const QModelIndex &type, int row, int count);

    const std::unique_ptr<OvCalibrationObjectModelPrivate> d;
};
