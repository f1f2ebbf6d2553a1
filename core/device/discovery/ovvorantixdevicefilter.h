#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/ovcore_export.h"

#include <QList>

/// Decides which of the attached chips an OvVorantixDeviceList reports.
class OVCORE_EXPORT OvVorantixDeviceFilter
{
public:
    /// Accepts everything but the groups whose flag is false; \a invert turns each answer round.
    OvVorantixDeviceFilter(bool acceptZuk4, bool acceptPreamps, bool acceptGpsLoggers, bool invert);
    virtual ~OvVorantixDeviceFilter();

    virtual bool checkDevice(const OvVorantixChipInformation &info) const;

    /// The USB product ids that are worth searching with this filter.
    QList<unsigned int> productIds() const;

private:
    bool m_acceptZuk4;
    bool m_acceptPreamps;
    bool m_acceptGpsLoggers;
    bool m_invert;
};
