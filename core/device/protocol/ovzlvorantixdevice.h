#pragma once

#include "core/device/protocol/ovgenericvorantixdevice.h"

/// An analyser of the ZL line that initialises itself from its files; without \a io, a template of that line.
class OVCORE_EXPORT OvZLVorantixDevice : public OvGenericVorantixDevice
{
    Q_OBJECT

public:
    explicit OvZLVorantixDevice(QIODevice *io, QObject *parent = nullptr);
};
