/*
 * Lists the chips of a device search as table rows and leads from a row back to its chip.
 * refresh() starts the search on the owned device list, whose finished signal makes the model copy
 * the result into m_chips; data() answers from that copy. The connected state is the exception: it
 * is worked out from the open devices at each read. cellValue() supplies the contents for data()
 * and for the comparison in chipinfo().
 */
#include "data/models/ovdevicelistmodel.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/discovery/ovvorantixdevicefilter.h"
#include "core/device/discovery/ovvorantixdevicelist.h"
#include "core/device/discovery/ovvorantixfactory.h"
#include "core/device/gps/ovgpsloggerdevice.h"

#include <algorithm>

namespace {

constexpr const char *Headers[OvDeviceListModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("OvDeviceListModel", "Connected"), QT_TRANSLATE_NOOP("OvDeviceListModel", "ID"),
    QT_TRANSLATE_NOOP("OvDeviceListModel", "Name"),      QT_TRANSLATE_NOOP("OvDeviceListModel", "Description"),
    QT_TRANSLATE_NOOP("OvDeviceListModel", "VendorID"),  QT_TRANSLATE_NOOP("OvDeviceListModel", "ProductID"),
};

bool isConnected(const OvVorantixChipInformation &chip)
{
    const QList<OvVorantixDevice *> &devices = OvVorantixFactory::openDevices();
    return std::any_of(devices.cbegin(), devices.cend(), [&chip](const OvVorantixDevice *device) {
        // A device may have no GPS logger, so the pointer is tested before the logger's own chip
        // is compared.
        const OvGpsLoggerDevice *logger = device->gpsDevice();
        return OvVorantixFactory::isSameChip(device->chipinfo(), chip)
               || (logger && OvVorantixFactory::isSameChip(logger->chipinfo(), chip));
    });
}

QVariant cellValue(const OvVorantixChipInformation &chip, int column)
{
    switch (column) {
    case OvDeviceListModel::ConnectedColumn:
        return isConnected(chip);
    case OvDeviceListModel::IdColumn:
        return chip.index;
    case OvDeviceListModel::NameColumn:
        return chip.serial;
    case OvDeviceListModel::DescriptionColumn:
        return chip.description;
    case OvDeviceListModel::VendorIdColumn:
        return int(chip.vendorId);
    case OvDeviceListModel::ProductIdColumn:
        return int(chip.productId);
    default:
        return {};
    }
}

bool rowShows(const QModelIndex &index, const OvVorantixChipInformation &chip)
{
    // The connected column is left out, since its value can change between two reads and does not
    // identify a chip.
    for (int column = OvDeviceListModel::IdColumn; column < OvDeviceListModel::ColumnCount; ++column) {
        if (index.siblingAtColumn(column).data() != cellValue(chip, column))
            return false;
    }
    return true;
}

} // namespace

OvDeviceListModel::OvDeviceListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_deviceList(std::make_unique<OvVorantixDeviceList>())
{
    m_deviceList->setStopAtFirstMatch(false);
    m_deviceList->setDeviceFilter(new OvVorantixDeviceFilter(true, true, true, false));
    connect(m_deviceList.get(), &OvVorantixDeviceList::finished, this,
            &OvDeviceListModel::onVorantixDeviceListFinished);
}

// Defined here because the unique_ptr needs the complete OvVorantixDeviceList.
OvDeviceListModel::~OvDeviceListModel() = default;

OvVorantixChipInformation OvDeviceListModel::chipinfo(QModelIndex index) const
{
    // The cells are compared because the row number of a sorted or filtered proxy is not a
    // position in m_chips. Of two chips with equal cells the first is returned.
    for (const OvVorantixChipInformation &chip : m_chips) {
        if (rowShows(index, chip))
            return chip;
    }
    return m_chips.value(0);
}

int OvDeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_chips.size();
}

int OvDeviceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OvDeviceListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_chips.size())
        return {};
    return cellValue(m_chips.at(index.row()), index.column());
}

QVariant OvDeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 0 here, while Qt's default header starts at 1.
    if (orientation == Qt::Vertical)
        return section;
    return section >= 0 && section < ColumnCount ? tr(Headers[section]) : QVariant();
}

bool OvDeviceListModel::refresh()
{
    return m_deviceList->fetch();
}

void OvDeviceListModel::onVorantixDeviceListFinished()
{
    // Until this point the table still shows the chips of the previous search. The row count and
    // each row may differ now, so the whole model is reset.
    beginResetModel();
    m_chips = *m_deviceList;
    endResetModel();
}

#include "moc_ovdevicelistmodel.cpp"
