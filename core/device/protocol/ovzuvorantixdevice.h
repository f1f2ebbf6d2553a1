#pragma once

#include "core/device/protocol/ovgenericvorantixdevice.h"

/// An analyser of the ZU line that initialises itself from its files; without \a io, a template of that line.
class OVCORE_EXPORT OvZUVorantixDevice : public OvGenericVorantixDevice
{
    Q_OBJECT

public:
    explicit OvZUVorantixDevice(QIODevice *io, QObject *parent = nullptr);
};
