#pragma once

// The driver calls that the FTDI link needs. They deal in channels: each interface of a chip has an
// index of its own, and on a chip with several its letter ends the serial and the description.
//
// A call on a null handle answers FT_INVALID_HANDLE. The caller serialises the calls on one handle.

#include "platform/ftdi/fttypes.h"

#include <QVector>

class FtEvent;
class FtLink;

using FT_HANDLE = FtLink *;

enum FtPurgeMask : unsigned int { FT_PURGE_RX = 1, FT_PURGE_TX = 2 };
enum FtEventMask : unsigned int { FT_EVENT_RXCHAR = 1, FT_EVENT_MODEM_STATUS = 2 };
enum FtListText { FT_OPEN_BY_SERIAL_NUMBER = 1, FT_OPEN_BY_DESCRIPTION = 2 };

/// One channel in the list of FT_GetDeviceInfoList().
struct FtDeviceInfo
{
    FtChipType type = FtChipType::Other;
    QByteArray serial;
    QByteArray description;
};

/// Selects, for the calling thread, the chips that are listed and opened.
FT_STATUS FT_SetVIDPID(unsigned int vendorId, unsigned int productId);

/// Counts the channels.
FT_STATUS FT_ListDevices(unsigned int *count);
/// Reads a channel's serial (at most 16 characters) or description (at most 64).
FT_STATUS FT_ListDevices(unsigned int index, QByteArray *text, FtListText which);
/// Takes, for the calling thread, the snapshot that FT_GetDeviceInfoList() answers with.
FT_STATUS FT_CreateDeviceInfoList(unsigned int *count);
FT_STATUS FT_GetDeviceInfoList(QVector<FtDeviceInfo> *nodes, unsigned int *count);

/// A channel that is busy, or that the user may not access, gives FT_DEVICE_NOT_OPENED.
FT_STATUS FT_Open(int index, FT_HANDLE *handle);
/// Opens by serial or description. A text without a channel letter means channel A.
FT_STATUS FT_OpenEx(const QByteArray &text, FtListText which, FT_HANDLE *handle);
/// The driver's own words for why the calling thread's last FT_Open() or FT_OpenEx() failed, such as
/// a lack of access rights. Empty when it gave none.
QByteArray ftOpenFailure();
/// The handle stays valid when this fails.
FT_STATUS FT_Close(FT_HANDLE handle);
/// The channel as the device list showed it at the open, and its ids as vendor << 16 | product. Needs
/// no transfer, so it also serves a chip whose EEPROM cannot be read.
FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FtDeviceInfo *info, unsigned int *id);

/// With FT_EVENT_RXCHAR in \a mask, sets \a event whenever there are bytes to read or the USB has
/// failed, also if that is so already. There are no modem events. The event must outlive its use.
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, unsigned int mask, FtEvent *event);
/// Counts the bytes to read. After a USB error, answers FT_IO_ERROR once they have been read.
FT_STATUS FT_GetStatus(FT_HANDLE handle, unsigned int *rxQueued);
/// Takes up to \a count bytes, waiting for missing ones no longer than the read time-out.
FT_STATUS FT_Read(FT_HANDLE handle, unsigned int count, QByteArray *bytes);
FT_STATUS FT_Write(FT_HANDLE handle, const QByteArray &bytes, unsigned int *written);
FT_STATUS FT_Purge(FT_HANDLE handle, unsigned int mask);

FT_STATUS FT_ResetDevice(FT_HANDLE handle);
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, unsigned int baud);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, quint8 wordLength, quint8 stopBits, quint8 parity);
FT_STATUS FT_SetFlowControl(FT_HANDLE handle, quint16 mode, quint8 xon, quint8 xoff);
FT_STATUS FT_SetChars(FT_HANDLE handle, quint8 eventChar, quint8 eventEnabled, quint8 errorChar, quint8 errorEnabled);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, unsigned int readMs, unsigned int writeMs);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, quint8 ms);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, unsigned int inSize, unsigned int outSize);
FT_STATUS FT_SetBitMode(FT_HANDLE handle, quint8 mask, quint8 mode);
/// Has no counterpart in libftdi: succeeds and does nothing.
FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE handle, unsigned int count);

FT_STATUS FT_ReadEE(FT_HANDLE handle, unsigned int wordOffset, quint16 *value);
FT_STATUS FT_WriteEE(FT_HANDLE handle, unsigned int wordOffset, quint16 value);
FT_STATUS FT_EraseEE(FT_HANDLE handle);
/// Reads the EEPROM; the serial is cut to 15 characters, the other texts to 63.
FT_STATUS FT_EE_Read(FT_HANDLE handle, FtEeprom *eeprom);
/// Stores the texts of \a eeprom, cut likewise. Resets the chip.
FT_STATUS FT_EE_Program(FT_HANDLE handle, const FtEeprom &eeprom);
/// As FT_EE_Read(), but refuses a chip of another type than \a type.
FT_STATUS FT_EEPROM_Read(FT_HANDLE handle, FtChipType type, FtEeprom *eeprom);
