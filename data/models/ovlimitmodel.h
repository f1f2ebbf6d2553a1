#pragma once

#include "data/ovdata_export.h"

#include <QList>
#include <QStandardItemModel>
#include <QStringList>

struct emu_entry;

/// The limits of one limit file as editable texts: a row per limit, with its sections and levels as children.
///
/// Frequencies are in MHz, and all numbers in the C locale. Rows may be added and removed like those of any
/// standard item model. A number that is shown shortened is saved in full unless its cell was edited.
class OVDATA_EXPORT OvLimitModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column : int {
        // Of a limit
        NameColumn, ///< its item holds the child rows
        BeginColumn,
        EndColumn,
        UnitColumn, ///< a unit id, see unitLabels()
        DescriptionColumn,
        ColorColumn,
        // Of a section. A level has neither a begin frequency nor a begin value.
        BeginFrequencyColumn,
        EndFrequencyColumn,
        BeginValueColumn,
        EndValueColumn,
        InterpolationColumn, ///< an OvLimitUserdefined::InterpolationMode
        ColumnCount
    };

    /// What the file said; edits do not change these.
    enum Role : int {
        FrequencyRole = Qt::UserRole + 1, ///< hertz: a limit's begin and end, a section's begin, a level's frequency
        LoadedValueRole,                  ///< a value with all its digits
        UnnamedRole,                      ///< true for a limit that had no name at all
    };

    explicit OvLimitModel(QObject *parent = nullptr);

    /// The symbols of the measurement units, indexed by unit id.
    QStringList unitLabels() const;

    /// Replaces all rows. On failure emits loadError(), and the rows stay as they were.
    bool loadFromFile(const QString &path);
    /// Creates the directory if need be. On failure emits saveError(), and the old file stays as it was.
    bool saveToFile(const QString &path);

    /// Stores a frequency, given in MHz, as a right-aligned text with seven decimals.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void loadError(QString msg);
    void saveError(QString msg);

private:
    QList<const emu_entry *> m_units;
    QStringList m_headers;
};
