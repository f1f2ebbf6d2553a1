#include "core/device/protocol/ovzuvorantixdevice.h"

OvZUVorantixDevice::OvZUVorantixDevice(QIODevice *io, QObject *parent)
    : OvGenericVorantixDevice(io, parent, VorantixZU, true)
{
}

#include "moc_ovzuvorantixdevice.cpp"
