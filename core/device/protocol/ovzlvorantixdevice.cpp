/*
 * Sets up the generic device with VorantixZL as its fixed kind.
 */
#include "core/device/protocol/ovzlvorantixdevice.h"

OvZLVorantixDevice::OvZLVorantixDevice(QIODevice *io, QObject *parent)
    : OvGenericVorantixDevice(io, parent, VorantixZL, true)
{
}

#include "moc_ovzlvorantixdevice.cpp"
