#pragma once

#include "core/ovcore_export.h"

#include <QPointer>

class OvVorantixDevice;

/// Mix-in for an object that works on one device at a time. It does not own the device.
class OVCORE_EXPORT OvVorantixInterface
{
public:
    OvVorantixInterface();
    virtual ~OvVorantixInterface();

    /// Makes \a device the current one and, if that is a change, calls deviceChanged().
    void setDevice(OvVorantixDevice *device);
    /// The current device; null when there is none or it has been destroyed.
    OvVorantixDevice *device() const { return m_device.isNull() ? nullptr : m_current; }

protected:
    /// Either may be null. A device that was destroyed while it was current is given as null.
    virtual void deviceChanged(OvVorantixDevice *previous, OvVorantixDevice *current) = 0;

private:
    Q_DISABLE_COPY(OvVorantixInterface)

    QPointer<QObject> m_device; ///< Tells whether m_current still lives.
    OvVorantixDevice *m_current = nullptr;
    bool m_hasDevice = false;
};
