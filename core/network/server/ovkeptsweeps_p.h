#pragma once

#include "core/device/tables/ovdevicetypes.h"
#include "core/network/server/ovtcpserver.h"

#include <array>

/// The last finished sweep and the traces of that moment, without the peaks of the custom list.
///
/// Clients seldom ask for the traces, so the peaks are removed only when one does.
class OvKeptSweeps
{
public:
    /// Keeps \a finished and the traces of \a processor, which has a device.
    void keep(const OvSweep &finished, const OvSweepProcessor &processor);
    const OvSweep &sweep(OvTcpServer::KeptSweep which);
    /// Does what was put off. Call it before the processor's peak list changes or the processor goes.
    void settle();

private:
    struct Entry
    {
        OvSweep sweep;
        bool hasPeaks = false;
    };

    void removePeaks(Entry &entry) const;

    std::array<Entry, OvTcpServer::AverageSweep + 1> m_entries;

    // What the sweeps were measured with.
    const OvSweepProcessor *m_processor = nullptr;
    OvFrequency m_bandwidth;
    VorantixDeviceType m_line = VorantixZU;
    float m_zeroLevel = 0.0f;
    int m_sensor = 0;
};
