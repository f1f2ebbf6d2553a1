#include "core/device/base/ovvorantixinterface.h"

#include "core/device/base/ovvorantixdevice.h"

OvVorantixInterface::OvVorantixInterface() = default;

OvVorantixInterface::~OvVorantixInterface() = default;

void OvVorantixInterface::setDevice(OvVorantixDevice *device)
{
    OvVorantixDevice *const previous = this->device();
    // Letting go of a device that is already destroyed is a change, too.
    const bool previousIsGone = m_hasDevice && !previous;
    if (device == previous && !previousIsGone)
        return;

    m_device = device;
    m_current = device;
    m_hasDevice = device != nullptr;
    deviceChanged(previous, device);
}
