#include "core/device/ftdi/ovftdichiplistworker.h"

#include "core/device/ovhardwareids.h"
#include "platform/ftdi/ftdriver.h"

namespace {

bool isFifoChannel(int index, const FtDeviceInfo &node)
{
    FT_HANDLE handle = nullptr;
    if (FT_Open(index, &handle) != FT_OK)
        return false;
    FtEeprom eeprom;
    const FT_STATUS status = FT_EEPROM_Read(handle, FtChipType::Ft2232H, &eeprom);
    FT_Close(handle);
    if (status != FT_OK)
        return false;

    if (node.description.endsWith('A'))
        return eeprom.channelAIsFifo;
    if (node.description.endsWith('B'))
        return eeprom.channelBIsFifo;
    return true;
}

/// A K5 has a chip with two channels, and its analyser does not listen on both.
bool leadsToK5Analyser(int index, const FtDeviceInfo &node)
{
    switch (node.type) {
    case FtChipType::Ft2232H:
        return isFifoChannel(index, node);
    case FtChipType::Ft2232C:
        return !node.description.endsWith('A');
    case FtChipType::Other:
        break;
    }
    return true;
}

} // namespace

OvFtdiChipListWorker::OvFtdiChipListWorker(QObject *parent)
    : OvThread(parent)
{
}

OvFtdiChipListWorker::~OvFtdiChipListWorker()
{
    // A thread that is only just starting sets the flag again, but not the interruption request.
    requestInterruption();
    stopSearch();
    wait();
}

void OvFtdiChipListWorker::setProductIds(const QList<unsigned int> &productIds)
{
    const QMutexLocker lock(&m_mutex);
    m_productIds = productIds;
}

bool OvFtdiChipListWorker::startSearch(Priority priority)
{
    const QMutexLocker lock(&m_mutex);
    if (isRunning())
        return false;
    start(priority);
    return true;
}

void OvFtdiChipListWorker::stopSearch()
{
    m_continue = false;
}

void OvFtdiChipListWorker::run()
{
    m_continue = true;

    QMutexLocker lock(&m_mutex);
    QList<unsigned int> productIds = m_productIds;
    lock.unlock();
    if (productIds.isEmpty())
        productIds = QList<unsigned int>(ovrenta_usb_pid_list.begin(), ovrenta_usb_pid_list.end());

    for (const unsigned int pid : qAsConst(productIds)) {
        if (!m_continue || isInterruptionRequested())
            break;
        runForPid(pid);
    }
}

void OvFtdiChipListWorker::runForPid(unsigned int pid)
{
    if (!check(FT_SetVIDPID(OvUsb::VendorId, pid)) || !m_continue)
        return;

    const bool k5 = pid == OvUsb::K5Pid;
    unsigned int count = 0;
    QVector<FtDeviceInfo> nodes;
    const bool counted = k5 ? check(FT_CreateDeviceInfoList(&count)) && check(FT_GetDeviceInfoList(&nodes, &count))
                            : check(FT_ListDevices(&count));
    if (!counted)
        return;

    for (int index = 0; index < int(count) && m_continue; ++index) {
        if (!k5 || leadsToK5Analyser(index, nodes.at(index)))
            reportChip(uint(index), pid);
    }
}

void OvFtdiChipListWorker::reportChip(unsigned int index, unsigned int pid)
{
    QByteArray serial;
    QByteArray description;
    if (check(FT_ListDevices(index, &serial, FT_OPEN_BY_SERIAL_NUMBER))
        && check(FT_ListDevices(index, &description, FT_OPEN_BY_DESCRIPTION))) {
        Q_EMIT entry({int(index), QString::fromLatin1(serial), QString::fromLatin1(description), OvUsb::VendorId,
                      quint16(pid), OvVorantixChipInformation::Unclassified});
    }
}

bool OvFtdiChipListWorker::check(unsigned int status)
{
    if (status != FT_OK)
        Q_EMIT error(int(status));
    return status == FT_OK;
}

#include "moc_ovftdichiplistworker.cpp"
