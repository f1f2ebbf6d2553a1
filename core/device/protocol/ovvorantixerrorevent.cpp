/*
 * Stamps error events with one type registered with Qt at run time, which receivers compare with
 * type() to recognise them.
 */
#include "core/device/protocol/ovvorantixerrorevent.h"

namespace {
const auto registeredType = QEvent::Type(QEvent::registerEventType());
}

OvVorantixErrorEvent::OvVorantixErrorEvent(int errorCode, QByteArray data)
    : QEvent(registeredType)
    , errorCode(errorCode)
    , data(std::move(data))
{
}

OvVorantixErrorEvent::~OvVorantixErrorEvent() = default;

QEvent::Type OvVorantixErrorEvent::eventType()
{
    return registeredType;
}
