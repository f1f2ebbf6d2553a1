#pragma once

#include "core/device/tables/ovdevicevariables.h"
#include "core/ovcore_export.h"

#include <QObject>

class OvGenericVorantixDevice;
class QEventLoop;
class QIODevice;

/// Tells which line of analyser is behind a link.
class OVCORE_EXPORT OvVorantixIdentification : public QObject
{
    Q_OBJECT

public:
    /// Asks over \a io, through a device of its own. Blocks like the constructor of OvGenericVorantixDevice.
    explicit OvVorantixIdentification(QIODevice *io, QObject *parent = nullptr);
    /// Asks \a device, which stays its owner's and must outlive the questions.
    explicit OvVorantixIdentification(OvGenericVorantixDevice *device, QObject *parent = nullptr);
    ~OvVorantixIdentification() override;

    /// The line by the variables that the analyser has: VorantixZL, VorantixZU or VorantixZUK4. Handles events for
    /// up to two seconds; VorantixNone when no answer comes, or one for another variable comes first.
    VorantixDeviceType identifyByVariable();
    /// The line by the USB product id and description: VorantixAny when the description names none, VorantixNone for
    /// a product id other than those of the ZL, ZU and ZUK4 lines.
    VorantixDeviceType identifyByInfo();

public Q_SLOTS:
    /// Takes the device's answers while identifyByVariable() runs.
    void variableRead(vid_t vid, float value);

private:
    OvGenericVorantixDevice *m_device;
    QEventLoop *const m_loop;
    VorantixDeviceType m_result = VorantixNone;
    bool m_finished = false;
};
