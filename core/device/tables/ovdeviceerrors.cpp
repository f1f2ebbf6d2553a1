#include "core/device/tables/ovdeviceerrors.h"

namespace {

struct ErrorText
{
    int code;
    const char *text;
};

constexpr ErrorText errorTexts[] = {
    {OvDeviceError::UnknownVariable, "unknown VORANTIX variable"},
    {OvDeviceError::UnknownDeviceType, "unknown VORANTIX device type"},
    {OvDeviceError::IoBackend, "IO backend error"},
    {OvDeviceError::IoRead, "IO read error"},
    {OvDeviceError::IoWrite, "IO write error"},
    {OvDeviceError::VerificationFailed, "VORANTIX verification process failed"},
    {OvDeviceError::GetVariableFailed, "failed to get VORANTIX variable"},
    {OvDeviceError::SetVariableFailed, "failed to set VORANTIX variable"},
    {OvDeviceError::DeleteFileFailed, "failed to delete file from VORANTIX"},
    {OvDeviceError::FileNotFound, "VORANTIX file not found"},
    {OvDeviceError::FilesystemFull, "VORANTIX filesystem is full"},
    {OvDeviceError::AccessViolation, "VORANTIX access violation"},
    {OvDeviceError::UnexpectedData, "received unexpected data from VORANTIX"},
    {OvDeviceError::UnknownReply, "received a unknown reply from VORANTIX"},
    {OvDeviceError::UnexpectedReply, "received a unexpected reply from VORANTIX"},
    {OvDeviceError::Unknown, "unknown VORANTIX error"},
};

} // namespace

QString vorantix_error_desc(int code)
{
    for (const ErrorText &row : errorTexts) {
        if (row.code == code)
            return QString::fromLatin1(row.text);
    }
    return QStringLiteral("unknown error code");
}
