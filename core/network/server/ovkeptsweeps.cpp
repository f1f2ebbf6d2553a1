/*
 * Stores a finished sweep with three traces and puts off the peak removal until an entry is asked
 * for or settle() is called. keep() therefore also notes the processor and the device's values of
 * that moment, with which the later removal works.
 */
#include "core/network/server/ovkeptsweeps_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"

#include <utility>

void OvKeptSweeps::keep(const OvSweep &finished, const OvSweepProcessor &processor)
{
    // In any other mode the processor has suppressed point by point.
    const bool hasPeaks = processor.peakSuppression() == OvSweepProcessor::SuppressionDisabled;
    m_entries[OvTcpServer::CurrentSweep] = {finished, hasPeaks};
    m_entries[OvTcpServer::MaximumSweep] = {processor.trace(OvSweepProcessor::MaximumTrace), hasPeaks};
    m_entries[OvTcpServer::MinimumSweep] = {processor.trace(OvSweepProcessor::MinimumTrace), hasPeaks};
    m_entries[OvTcpServer::AverageSweep] = {processor.trace(OvSweepProcessor::AverageTrace), hasPeaks};

    const OvVorantixDevice &device = *processor.device();
    m_processor = &processor;
    m_line = device.isDeviceType(VorantixZL) ? VorantixZL : VorantixZU;
    m_zeroLevel = float(device.zeroLevel());
    m_bandwidth = device.cache()->frequency(OvVar::ResolutionBandwidth);
    if (m_line == VorantixZL)
        m_sensor = device.cache()->intValue(OvVar::Sensor);
}

// The reference leads into the stored entry, so the next keep() changes what it shows.
const OvSweep &OvKeptSweeps::sweep(OvTcpServer::KeptSweep which)
{
    Entry &entry = m_entries.at(which);
    removePeaks(entry);
    return entry.sweep;
}

void OvKeptSweeps::settle()
{
    for (Entry &entry : m_entries)
        removePeaks(entry);
}

void OvKeptSweeps::removePeaks(Entry &entry) const
{
    // exchange() clears the flag, so an entry is treated at most once per keep(). Before the first
    // keep() the flags are false and the null processor is not touched.
    if (std::exchange(entry.hasPeaks, false))
        entry.sweep = m_processor->applyPeakSuppressionOnSweep(entry.sweep, m_bandwidth, m_line, m_zeroLevel, m_sensor);
}
