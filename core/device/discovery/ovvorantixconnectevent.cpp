/*
 * Wraps one stage number in a Qt event whose type is read at construction.
 */
#include "core/device/discovery/ovvorantixconnectevent.h"

int OvVorantixConnectEvent::eventType = QEvent::User;

OvVorantixConnectEvent::OvVorantixConnectEvent(int state)
    : QEvent(Type(eventType))
    , state(ConnectState(state))
{
}

OvVorantixConnectEvent::~OvVorantixConnectEvent() = default;
