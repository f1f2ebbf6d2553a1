#pragma once

#include "core/ovcore_export.h"

#include <QtGlobal>

class QByteArray;
class QDate;

/// The ids of the files that an analyser stores.
namespace OvDeviceFile {
enum : quint16 {
    None = 0, ///< Reserved; no file has this id.
    SignalFactor = 6,
    Calibration = 10,
    DeviceInformation = 30,
    CalibrationDate = 31,
    FirmwareHistory = 38,
    FilesystemIndex = 40,
    TemporaryData = 43,
    ScanProgram = 150,
    DectScan = 170,
    LoggerProgram = 200,
    LoggerData = 1000,
};

/// The date in the \a contents of the CalibrationDate file; null when they hold none.
OVCORE_EXPORT QDate calibrationDateFrom(const QByteArray &contents);
} // namespace OvDeviceFile

/// The values of device_file_desc::kind.
namespace OvDeviceFileKind {
enum : quint32 { Program = 0, Firmware = 1, LoggerData = 2 };
}

/// One row of the device file table.
struct device_file_desc
{
    quint32 id;
    quint32 kind;
    char group[64];
    char text[128];
};

/// The row of the file \a id, or null.
OVCORE_EXPORT const device_file_desc *lookup_file_desc(unsigned int id);
/// The row at \a index, or null outside the table.
OVCORE_EXPORT const device_file_desc *get_vorantix_filedesc(int index);
