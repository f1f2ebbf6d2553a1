#pragma once

#include "core/ovcore_export.h"

#include <QEvent>

/// Tells the caller of OvVorantixFactory::openDevice() how far a USB open has come.
class OVCORE_EXPORT OvVorantixConnectEvent : public QEvent
{
public:
    enum ConnectState : int {
        OpenRequested = 1,
        ChipCreated = 2,
        ChipOpened = 3,
        LinkConfigured = 4,
        DeviceCreated = 5,
        Reserved = 6, ///< Never sent.
        LineChecked = 7,
        Initialized = 8, ///< Sent only for a device that need not read its files any more.
    };

    explicit OvVorantixConnectEvent(int state);
    ~OvVorantixConnectEvent() override;

    /// The type() of these events. The first USB open replaces QEvent::User by a registered type.
    static int eventType;

    ConnectState state;
};
