/*
 * Sorts chips into groups by product id and description, and rejects a group whose flag is off.
 * checkDevice() judges a chip that was found, while productIds() narrows the search beforehand;
 * both read the same four flags, so a new group has to be added to both.
 */
#include "core/device/discovery/ovvorantixdevicefilter.h"

#include "core/device/ovhardwareids.h"

namespace {

bool isChannelA(const OvVorantixChipInformation &chip)
{
    return chip.description.endsWith(QLatin1String(" A"));
}

bool isPreampChannel(const OvVorantixChipInformation &chip)
{
    // For a dual-channel chip the channel letter alone decides, whatever the description begins
    // with.
    if (chip.productId == OvUsb::DualChannelPreampPid)
        return isChannelA(chip);
    return chip.description.startsWith(QLatin1String("Preamp"))
           && (chip.productId == OvUsb::SingleChannelPreampPid || isChannelA(chip));
}

bool isLoggerChannel(const OvVorantixChipInformation &chip)
{
    return chip.productId == OvUsb::GpsLoggerPid && isChannelA(chip);
}

} // namespace

OvVorantixDeviceFilter::OvVorantixDeviceFilter(bool acceptZuk4, bool acceptPreamps, bool acceptGpsLoggers, bool invert)
    : m_acceptZuk4(acceptZuk4)
    , m_acceptPreamps(acceptPreamps)
    , m_acceptGpsLoggers(acceptGpsLoggers)
    , m_invert(invert)
{
}

OvVorantixDeviceFilter::~OvVorantixDeviceFilter() = default;

bool OvVorantixDeviceFilter::checkDevice(const OvVorantixChipInformation &info) const
{
    const bool rejected = (!m_acceptPreamps && isPreampChannel(info))
                          || (!m_acceptZuk4 && info.productId == OvUsb::Zuk4Pid)
                          || (!m_acceptGpsLoggers && isLoggerChannel(info));
    return m_invert ? rejected : !rejected;
}

QList<unsigned int> OvVorantixDeviceFilter::productIds() const
{
    QList<unsigned int> ids;
    if (!m_invert)
        ids << OvUsb::AnalyserPid << OvUsb::K5Pid;
    // A group is wanted when its flag differs from the inversion: acceptZuk4 false with invert
    // true gives false != true, and the id is searched.
    if (m_acceptZuk4 != m_invert)
        ids << OvUsb::Zuk4Pid;
    if (m_acceptGpsLoggers != m_invert)
        ids << OvUsb::GpsLoggerPid;
    if (m_acceptPreamps != m_invert)
        ids << OvUsb::DualChannelPreampPid << OvUsb::SingleChannelPreampPid;
    return ids;
}
