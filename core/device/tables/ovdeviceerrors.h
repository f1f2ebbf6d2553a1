#pragma once

#include "core/ovcore_export.h"

#include <QString>

/// The codes of OvVorantixDevice::lastError() and OvVorantixDevice::error().
namespace OvDeviceError {
enum : int {
    None = 0,
    UnknownVariable = 1,
    UnknownDeviceType = 2,
    IoBackend = 3,
    IoRead = 4,
    IoWrite = 5,
    VerificationFailed = 6,
    GetVariableFailed = 7,
    SetVariableFailed = 8,
    DeleteFileFailed = 9,
    FileNotFound = 10,
    FilesystemFull = 11,
    AccessViolation = 12,
    UnexpectedData = 13,
    UnknownReply = 14,
    UnexpectedReply = 15,
    Unknown = 16,
};
}

/// The text of a device error; "unknown error code" for a code that is none.
OVCORE_EXPORT QString vorantix_error_desc(int code);
