#pragma once

#include "core/device/protocol/ovgenericvorantixdevice.h"

/// An analyser of the K5 line that initialises itself from its files; without \a io, a template of that line.
class OVCORE_EXPORT OvK5VorantixDevice : public OvGenericVorantixDevice
{
    Q_OBJECT

public:
    explicit OvK5VorantixDevice(QIODevice *io, QObject *parent = nullptr);
};
