#include "core/device/ftdi/ovftdichip.h"

#include "core/device/ftdi/ovftdichip_p.h"
#include "core/device/ovhardwareids.h"
#include "core/ovcorelogging_p.h"

#include <cstring>

namespace {

constexpr int DeviceInfoLockMs = 10000;

struct ErrorRow
{
    OvFtdiChip::Error code;
    FT_STATUS status;
    const char *text;
};

constexpr ErrorRow Errors[] = {
    {OvFtdiChip::NoError, FT_OK, "no error"},
    {OvFtdiChip::InvalidHandle, FT_INVALID_HANDLE, "invalid device handle"},
    {OvFtdiChip::DeviceNotFound, FT_DEVICE_NOT_FOUND, "device not found"},
    {OvFtdiChip::DeviceNotOpened, FT_DEVICE_NOT_OPENED, "device not opened"},
    {OvFtdiChip::IoError, FT_IO_ERROR, "input output error"},
    {OvFtdiChip::InsufficientResources, FT_INSUFFICIENT_RESOURCES, "insufficient resources"},
    {OvFtdiChip::InvalidArguments, FT_INVALID_ARGS, "invalid arguments"},
    {OvFtdiChip::InvalidParameter, FT_INVALID_PARAMETER, "invalid parameter"},
    {OvFtdiChip::InvalidBaudRate, FT_INVALID_BAUD_RATE, "invalid baud rate"},
    {OvFtdiChip::DeviceListNotReady, FT_DEVICE_LIST_NOT_READY, "device list is not ready"},
    {OvFtdiChip::NotOpenedForErase, FT_DEVICE_NOT_OPENED_FOR_ERASE, "device is not opened for erase"},
    {OvFtdiChip::NotOpenedForWrite, FT_DEVICE_NOT_OPENED_FOR_WRITE, "device is not opened for write"},
    {OvFtdiChip::WriteFailed, FT_FAILED_TO_WRITE_DEVICE, "failed to write to the device"},
    {OvFtdiChip::NotSupported, FT_NOT_SUPPORTED, "not supported"},
    {OvFtdiChip::OtherError, FT_OTHER_ERROR, "some other error occured"},
    {OvFtdiChip::EepromReadFailed, FT_EEPROM_READ_FAILED, "EEPROM read failed"},
    {OvFtdiChip::EepromWriteFailed, FT_EEPROM_WRITE_FAILED, "EEPROM write failed"},
    {OvFtdiChip::EepromEraseFailed, FT_EEPROM_ERASE_FAILED, "EEPROM erase failed"},
    {OvFtdiChip::EepromNotPresent, FT_EEPROM_NOT_PRESENT, "EEPROM is not present"},
    {OvFtdiChip::EepromNotProgrammed, FT_EEPROM_NOT_PROGRAMMED, "EEPROM is not programmed"},
};

FT_STATUS replaceEepromTexts(FT_HANDLE handle, const char *description, const char *serial)
{
    FtEeprom eeprom;
    if (const FT_STATUS status = FT_EE_Read(handle, &eeprom))
        return status;
    if (description)
        eeprom.description = description;
    if (serial)
        eeprom.serial = serial;
    return FT_EE_Program(handle, eeprom);
}

bool lacksEeprom(FT_STATUS status)
{
    return status == FT_EEPROM_READ_FAILED || status == FT_EEPROM_NOT_PRESENT || status == FT_EEPROM_NOT_PROGRAMMED;
}

bool waitFor(QWaitCondition &condition, QMutex &mutex, int msecs)
{
    if (msecs <= 0)
        return false;
    const QMutexLocker lock(&mutex);
    return condition.wait(&mutex, QDeadlineTimer(msecs));
}

template<typename Predicate>
bool waitUntil(QWaitCondition &condition, QMutex &mutex, int msecs, Predicate holds)
{
    const QDeadlineTimer deadline(qMax(0, msecs));
    const QMutexLocker lock(&mutex);
    while (!holds() && !deadline.hasExpired())
        condition.wait(&mutex, deadline);
    return holds();
}

} // namespace

const char *ftdi_error_desc(int code)
{
    for (const ErrorRow &row : Errors) {
        if (row.code == code)
            return row.text;
    }
    return "unknown error code";
}

FT_STATUS OvFtdiChipPrivate::openHandle()
{
    QVector<quint16> candidates{productId};
    if (productId == 0)
        candidates = QVector<quint16>(ovrenta_usb_pid_list.begin(), ovrenta_usb_pid_list.end());

    const QMutexLocker lock(&deviceMutex);
    FT_STATUS status = FT_DEVICE_NOT_FOUND;
    for (const quint16 pid : qAsConst(candidates)) {
        OvFtdiChip::setVidPid(vendorId ? vendorId : OvUsb::VendorId, pid);
        status =
            openByIndex ? FT_Open(index, &handle) : FT_OpenEx(serial.toLocal8Bit(), FT_OPEN_BY_SERIAL_NUMBER, &handle);
        if (status == FT_OK)
            break;
    }
    return status;
}

bool OvFtdiChipPrivate::check(FT_STATUS status)
{
    if (status != FT_OK)
        setLastError(OvFtdiChip::translateError(status));
    return status == FT_OK;
}

OvFtdiChip::OvFtdiChip(const QString &serial, quint16 vid, quint16 pid, QObject *parent)
    : QIODevice(parent)
    , d(std::make_unique<OvFtdiChipPrivate>(this, false, OvVorantixChipInformation::OpenBySerial, serial, vid, pid))
{
}

OvFtdiChip::OvFtdiChip(int index, quint16 vid, quint16 pid, QObject *parent)
    : QIODevice(parent)
    , d(std::make_unique<OvFtdiChipPrivate>(this, true, index, QString(), vid, pid))
{
}

OvFtdiChip::OvFtdiChip(const OvVorantixChipInformation &info, QObject *parent)
    : QIODevice(parent)
    , d(std::make_unique<OvFtdiChipPrivate>(this, info.index >= 0, info.index, info.serial, info.vendorId,
                                            info.productId))
{
}

OvFtdiChip::~OvFtdiChip()
{
    OvFtdiChip::close();
}

bool OvFtdiChip::setVidPid(unsigned int vid, unsigned int pid)
{
    return FT_SetVIDPID(vid, pid) == FT_OK;
}

void OvFtdiChip::setIoMirrorLocation(const char *path)
{
    OvFtdiChipPrivate::debug_io_log_dir = QDir(QString::fromLatin1(path));
}

int OvFtdiChip::translateError(unsigned int status)
{
    for (const ErrorRow &row : Errors) {
        if (row.status == status)
            return row.code;
    }
    return OtherError;
}

bool OvFtdiChip::open(OpenMode mode)
{
    if (isOpen()) {
        setErrorString(QStringLiteral("the link is open already"));
        return false;
    }
    d->lastError = NoError;
    setErrorString(QString());

    const FT_STATUS status = d->openHandle();
    if (status != FT_OK) {
        d->failWith(translateError(status), QString::fromLocal8Bit(ftOpenFailure()));
        return false;
    }
    d->createIOThreads();
    // A buffer of QIODevice's own would hide bytes from bytesAvailable() and lose them on a write.
    return QIODevice::open(mode | Unbuffered);
}

void OvFtdiChip::close()
{
    if (!isOpen())
        return;

    d->destroyIOThreads();
    const auto closeHandle = [this](FT_HANDLE handle) {
        const FT_STATUS status = FT_Close(handle);
        if (status == FT_OK)
            d->handle = nullptr;
        return status;
    };
    if (!d->callDriver(closeHandle)) {
        d->createIOThreads();
        return;
    }
    QIODevice::close();
    d->removeEmptyMirrors();

    const QMutexLocker lock(&d->receiveMutex);
    d->receiveBuffer.clear();
}

bool OvFtdiChip::isSequential() const
{
    return false;
}

qint64 OvFtdiChip::bytesAvailable() const
{
    const QMutexLocker lock(&d->receiveMutex);
    return d->receiveBuffer.size();
}

qint64 OvFtdiChip::bytesToWrite() const
{
    const QMutexLocker lock(&d->transmitMutex);
    return d->transmitBuffer.size();
}

bool OvFtdiChip::waitForReadyRead(int msecs)
{
    return waitFor(d->bytesReceived, d->receiveMutex, msecs);
}

bool OvFtdiChip::waitForBytesWritten(int msecs)
{
    return waitFor(d->bytesSent, d->transmitMutex, msecs);
}

bool OvFtdiChip::waitForBytesAvailable(int msecs)
{
    return waitUntil(d->bytesReceived, d->receiveMutex, msecs, [this] { return !d->receiveBuffer.isEmpty(); });
}

bool OvFtdiChip::waitForAllBytesWritten(int msecs)
{
    return waitUntil(d->bytesSent, d->transmitMutex, msecs,
                     [this] { return d->transmitBuffer.isEmpty() && !d->writeInProgress; });
}

qint64 OvFtdiChip::readData(char *data, qint64 maxSize)
{
    const QMutexLocker lock(&d->receiveMutex);
    const int count = int(qMin<qint64>(maxSize, d->receiveBuffer.size()));
    if (count <= 0)
        return d->readerRunning && !d->failed ? 0 : -1;
    std::memcpy(data, d->receiveBuffer.constData(), size_t(count));
    d->receiveBuffer.remove(0, count);
    return count;
}

qint64 OvFtdiChip::writeData(const char *data, qint64 size)
{
    const QMutexLocker lock(&d->transmitMutex);
    d->transmitBuffer.append(data, int(size));
    d->bytesQueued.wakeAll();
    return size;
}

bool OvFtdiChip::getDeviceInfo(OvVorantixChipInformation *info)
{
    if (!d->deviceMutex.tryLock(DeviceInfoLockMs))
        return false;
    FtEeprom eeprom;
    FT_STATUS status = FT_EE_Read(d->handle, &eeprom);
    if (lacksEeprom(status)) {
        // Many chips keep no EEPROM that can be read; their USB descriptors tell the same.
        FtDeviceInfo listed;
        unsigned int ids = 0;
        status = FT_GetDeviceInfo(d->handle, &listed, &ids);
        eeprom = {quint16(ids >> 16), quint16(ids), {}, listed.description, listed.serial};
    }
    d->deviceMutex.unlock();
    if (!d->check(status))
        return false;

    info->index = d->openByIndex ? d->index : OvVorantixChipInformation::OpenBySerial;
    info->serial = QString::fromLatin1(eeprom.serial);
    info->description = QString::fromLatin1(eeprom.description);
    info->vendorId = eeprom.vendorId;
    info->productId = eeprom.productId;
    return true;
}

bool OvFtdiChip::purge(bool transmit, bool receive)
{
    return d->callDriver([&](FT_HANDLE handle) {
        const QMutexLocker transmitLock(&d->transmitMutex);
        const QMutexLocker receiveLock(&d->receiveMutex);
        unsigned int mask = 0;
        if (receive) {
            d->receiveBuffer.clear();
            mask |= FT_PURGE_RX;
        }
        if (transmit) {
            d->transmitBuffer.clear();
            mask |= FT_PURGE_TX;
        }
        return FT_Purge(handle, mask);
    });
}

int OvFtdiChip::lastError() const
{
    return d->lastError;
}

void OvFtdiChip::setIoMirroring(bool reads, bool writes)
{
    d->mirrorReads = reads;
    d->mirrorWrites = writes;
}

bool OvFtdiChip::resetDevice()
{
    return d->callDriver(FT_ResetDevice);
}

bool OvFtdiChip::resetPort()
{
    qCWarning(lcOvCore, "FT_ResetPort(...) is not available on this platform");
    return false;
}

bool OvFtdiChip::setTimeouts(unsigned int readMs, unsigned int writeMs)
{
    return d->callDriver(FT_SetTimeouts, readMs, writeMs);
}

bool OvFtdiChip::setResetPipeRetryCount(unsigned int count)
{
    return d->callDriver(FT_SetResetPipeRetryCount, count);
}

bool OvFtdiChip::setFlowControl(unsigned short mode, unsigned char xon, unsigned char xoff)
{
    return d->callDriver(FT_SetFlowControl, mode, xon, xoff);
}

bool OvFtdiChip::setDataCharacteristics(unsigned char wordLength, unsigned char stopBits, unsigned char parity)
{
    return d->callDriver(FT_SetDataCharacteristics, wordLength, stopBits, parity);
}

bool OvFtdiChip::setBaudRate(unsigned int baud)
{
    return d->callDriver(FT_SetBaudRate, baud);
}

bool OvFtdiChip::setChars(unsigned char eventChar, unsigned char eventEnable, unsigned char errorChar,
                          unsigned char errorEnable)
{
    return d->callDriver(FT_SetChars, eventChar, eventEnable, errorChar, errorEnable);
}

bool OvFtdiChip::setUSBParameters(unsigned int inSize, unsigned int outSize)
{
    return d->callDriver(FT_SetUSBParameters, inSize, outSize);
}

bool OvFtdiChip::setLatencyTime(unsigned char ms)
{
    return d->callDriver(FT_SetLatencyTimer, ms);
}

bool OvFtdiChip::setBitMode(unsigned char mask, unsigned char mode)
{
    return d->callDriver(FT_SetBitMode, mask, mode);
}

bool OvFtdiChip::readEE(unsigned int wordOffset, unsigned short *value)
{
    if (d->emulated && value)
        *value = 0;
    return d->callDriver(FT_ReadEE, wordOffset, value);
}

bool OvFtdiChip::writeEE(unsigned int wordOffset, unsigned short value)
{
    return d->callDriver(FT_WriteEE, wordOffset, value);
}

bool OvFtdiChip::eraseEE()
{
    return d->callDriver(FT_EraseEE);
}

bool OvFtdiChip::FTDI_EEPROM_Program(const char *description, const char *serial)
{
    return d->callDriver(replaceEepromTexts, description, serial);
}

#include "moc_ovftdichip.cpp"
