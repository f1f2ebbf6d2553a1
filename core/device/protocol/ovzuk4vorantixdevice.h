#pragma once

#include "core/device/protocol/ovgenericvorantixdevice.h"

/// An analyser of the ZUK4 line that initialises itself from its files; without \a io, a template of that line.
class OVCORE_EXPORT OvZUK4VorantixDevice : public OvGenericVorantixDevice
{
    Q_OBJECT

public:
    explicit OvZUK4VorantixDevice(QIODevice *io, QObject *parent = nullptr);
};
