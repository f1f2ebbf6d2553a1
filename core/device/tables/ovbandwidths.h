#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QList>

/// One selectable resolution or video bandwidth.
struct rbwsetup
{
    OvFrequency frequency;
    char label[16];
};

/// One attenuator setting.
struct attsetup
{
    int value; ///< In dB, or OvAttenuator::Automatic.
    char label[8];
};

namespace OvBandwidth {
/// The bandwidths of the ZL line, from wide to narrow.
OVCORE_EXPORT const QList<rbwsetup> &zlTable();
/// The bandwidths of the other lines. The plain ZU line has only the first PlainZuCount of them.
OVCORE_EXPORT const QList<rbwsetup> &zuTable();

constexpr int PlainZuCount = 5;
/// The row of zuTable() at which the special filters of the ZUK4 and K5 lines begin.
constexpr int FirstSpecialFilter = 9;
/// The number that the analyser itself gives to that row.
constexpr int FirstSpecialFilterOnDevice = 100;

/// The analyser's number for a row of zuTable().
OVCORE_EXPORT int toDeviceIndex(int listIndex);
/// The row of zuTable() for an analyser's number. A value that is a row already comes back unchanged.
OVCORE_EXPORT int toListIndex(int deviceIndex);
} // namespace OvBandwidth

namespace OvAttenuator {
constexpr int Automatic = -10;

/// The attenuator settings of the ZL line.
OVCORE_EXPORT const QList<attsetup> &zlTable();
/// The attenuator settings of the other lines.
OVCORE_EXPORT const QList<attsetup> &zuTable();
} // namespace OvAttenuator
