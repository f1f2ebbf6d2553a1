/*
 * Stamps reply events with their own run-time registered type and carries the table row as a
 * pointer, without copying the row.
 */
#include "core/device/protocol/ovvorantixreplyevent.h"

namespace {
const auto registeredType = QEvent::Type(QEvent::registerEventType());
}

OvVorantixReplyEvent::OvVorantixReplyEvent(const reply_desc *reply, QByteArray data)
    : QEvent(registeredType)
    , reply(reply)
    , data(std::move(data))
{
}

OvVorantixReplyEvent::~OvVorantixReplyEvent() = default;

QEvent::Type OvVorantixReplyEvent::eventType()
{
    return registeredType;
}
