#pragma once

#include "core/ovcore_export.h"
#include "core/values/calibration/ovcalibrationdata.h"

class QByteArray;

/// The calibration table in the EEPROM of an external preamplifier.
namespace OvPreampTable {

/// The curve that \a raw holds. A cut table gives the levels that are complete, one of an unknown
/// version none.
OVCORE_EXPORT OvCalibrationData parse(const QByteArray &raw);

/// The big-endian number of \a size bytes, at most 4, at \a pos. Bytes outside \a data count as 0.
OVCORE_EXPORT quint32 readNumber(const QByteArray &data, int pos, int size);

} // namespace OvPreampTable
