/*
 * Fixes the line and the file reading that the base class leaves to its caller.
 */
#include "core/device/protocol/ovk5vorantixdevice.h"

OvK5VorantixDevice::OvK5VorantixDevice(QIODevice *io, QObject *parent)
    : OvGenericVorantixDevice(io, parent, VorantixK5, true)
{
}

#include "moc_ovk5vorantixdevice.cpp"
