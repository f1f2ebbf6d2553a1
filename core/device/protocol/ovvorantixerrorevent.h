#pragma once

#include "core/ovcore_export.h"

#include <QByteArray>
#include <QEvent>

/// Carries an error from the reader thread to its device.
class OVCORE_EXPORT OvVorantixErrorEvent : public QEvent
{
public:
    OvVorantixErrorEvent(int errorCode, QByteArray data);
    ~OvVorantixErrorEvent() override;

    /// The type() of these events.
    static QEvent::Type eventType();

    int errorCode;   ///< An OvDeviceError code.
    QByteArray data; ///< The offending bytes.
};
