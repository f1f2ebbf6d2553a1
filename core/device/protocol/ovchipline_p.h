#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/device/ovhardwareids.h"
#include "core/device/tables/ovdevicetypes.h"

/// Which of the ZL, ZU and ZUK4 lines a chip's product id and description name. VorantixAny when the description
/// names none, VorantixNone for a product id that those lines do not use.
inline VorantixDeviceType lineNamedByChip(const OvVorantixChipInformation &chip)
{
    if (chip.productId == OvUsb::Zuk4Pid)
        return VorantixZUK4;
    if (chip.productId != OvUsb::AnalyserPid)
        return VorantixNone;

    constexpr std::pair<const char *, VorantixDeviceType> marks[] = {
        {"ZL", VorantixZL},       {"ZU-Q", VorantixZUK4}, {"ZU-W", VorantixZUK4},
        {"ZU-KTM", VorantixZUK4}, {"ZU-R", VorantixZU},   {"ZU-S", VorantixZU},
    };
    for (const auto &[mark, line] : marks) {
        if (chip.description.contains(QLatin1String(mark)))
            return line;
    }
    return VorantixAny;
}
