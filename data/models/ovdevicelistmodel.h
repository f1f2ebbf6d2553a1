#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "data/ovdata_export.h"

#include <QAbstractTableModel>
#include <QList>

#include <memory>

class OvVorantixDeviceList;

/// The table behind a device chooser: a row for each USB chip that the last finished search found.
class OVDATA_EXPORT OvDeviceListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column : int {
        ConnectedColumn, ///< whether an open device or its GPS logger uses the chip; changes are not signalled
        IdColumn,
        NameColumn, ///< the serial number
        DescriptionColumn,
        VendorIdColumn,
        ProductIdColumn,
        ColumnCount
    };

    /// Empty until refresh() is called.
    explicit OvDeviceListModel(QObject *parent = nullptr);
    ~OvDeviceListModel() override;

    /// The chip shown in the row of \a index, which may belong to a proxy model. If no chip matches, the
    /// first one; a default chip information if there is none.
    OvVorantixChipInformation chipinfo(QModelIndex index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public Q_SLOTS:
    /// Starts a search, whose end resets the model; false when one is running.
    bool refresh();

private Q_SLOTS:
    void onVorantixDeviceListFinished();

private:
    const std::unique_ptr<OvVorantixDeviceList> m_deviceList;
    QList<OvVorantixChipInformation> m_chips; ///< a copy, since a new search empties the device list
};
