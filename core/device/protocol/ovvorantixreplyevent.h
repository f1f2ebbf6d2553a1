#pragma once

#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/ovcore_export.h"

#include <QEvent>

/// Carries one whole reply from the reader thread to its device.
class OVCORE_EXPORT OvVorantixReplyEvent : public QEvent
{
public:
    OvVorantixReplyEvent(const reply_desc *reply, QByteArray data);
    ~OvVorantixReplyEvent() override;

    /// The type() of these events.
    static QEvent::Type eventType();

    const reply_desc *reply; ///< A row of the constant reply table.
    QByteArray data;         ///< With the code byte.
};
