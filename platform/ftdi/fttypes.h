#pragma once

#include <QByteArray>

/// The result of every driver call.
enum FT_STATUS : unsigned int {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
    FT_DEVICE_LIST_NOT_READY = 19,
};

/// The kinds of chip that callers tell apart.
enum class FtChipType { Other = 3, Ft2232C = 4, Ft2232H = 6 };

/// What a chip's configuration EEPROM says. The texts carry no channel letter.
struct FtEeprom
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QByteArray manufacturer;
    QByteArray description;
    QByteArray serial;
    bool channelAIsFifo = false;
    bool channelBIsFifo = false;
};
