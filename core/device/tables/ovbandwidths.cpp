#include "core/device/tables/ovbandwidths.h"

#include "core/values/ovnumeric.h"

namespace {
constexpr int SpecialFilterOffset = OvBandwidth::FirstSpecialFilterOnDevice - OvBandwidth::FirstSpecialFilter;
}

const QList<rbwsetup> &OvBandwidth::zlTable()
{
    static const QList<rbwsetup> table = {
        {{10, OvFrequency::MHz}, "10 MHz"},   {{3, OvFrequency::MHz}, "3 MHz"},     {{1, OvFrequency::MHz}, "1 MHz"},
        {{300, OvFrequency::kHz}, "300 kHz"}, {{100, OvFrequency::kHz}, "100 kHz"}, {{30, OvFrequency::kHz}, "30 kHz"},
        {{10, OvFrequency::kHz}, "10 kHz"},   {{3, OvFrequency::kHz}, "3 kHz"},     {{1, OvFrequency::kHz}, "1 kHz"},
        {{300, OvFrequency::Hz}, "300 Hz"},   {{100, OvFrequency::Hz}, "100 Hz"},   {{30, OvFrequency::Hz}, "30 Hz"},
        {{10, OvFrequency::Hz}, "10 Hz"},     {{3, OvFrequency::Hz}, "3 Hz"},       {{1, OvFrequency::Hz}, "1 Hz"},
        {{3, OvFrequency::dHz}, "0.3 Hz"},
    };
    return table;
}

const QList<rbwsetup> &OvBandwidth::zuTable()
{
    static const QList<rbwsetup> table = {
        {{50, OvFrequency::MHz}, "Full"},
        {{3, OvFrequency::MHz}, "3 MHz"},
        {{1, OvFrequency::MHz}, "1 MHz"},
        {{300, OvFrequency::kHz}, "300 kHz"},
        {{100, OvFrequency::kHz}, "100 kHz"},
        {{30, OvFrequency::kHz}, "30 kHz"},
        {{10, OvFrequency::kHz}, "10 kHz"},
        {{3, OvFrequency::kHz}, "3 kHz"},
        {{1, OvFrequency::kHz}, "1 kHz"},
        // The special filters
        {{120, OvFrequency::kHz}, "120 kHz"},
        {{9, OvFrequency::kHz}, "9 kHz"},
        {{200, OvFrequency::Hz}, "200 Hz"},
        {{5, OvFrequency::MHz}, "5 MHz"},
        {{200, OvFrequency::kHz}, "200 kHz"},
        {{1500, OvFrequency::kHz}, "1500 kHz"},
    };
    return table;
}

int OvBandwidth::toDeviceIndex(int listIndex)
{
    return listIndex < FirstSpecialFilter ? listIndex : Ov::saturatingAdd(listIndex, SpecialFilterOffset);
}

int OvBandwidth::toListIndex(int deviceIndex)
{
    return deviceIndex < FirstSpecialFilterOnDevice ? deviceIndex : deviceIndex - SpecialFilterOffset;
}

const QList<attsetup> &OvAttenuator::zlTable()
{
    static const QList<attsetup> table = zuTable() + QList<attsetup>{{40, "40 dB"}};
    return table;
}

const QList<attsetup> &OvAttenuator::zuTable()
{
    static const QList<attsetup> table = {
        {Automatic, "Auto"}, {0, "0 dB"}, {10, "10 dB"}, {20, "20 dB"}, {30, "30 dB"}};
    return table;
}
