#include "core/device/protocol/ovzuk4vorantixdevice.h"

OvZUK4VorantixDevice::OvZUK4VorantixDevice(QIODevice *io, QObject *parent)
    : OvGenericVorantixDevice(io, parent, VorantixZUK4, true)
{
}

#include "moc_ovzuk4vorantixdevice.cpp"
