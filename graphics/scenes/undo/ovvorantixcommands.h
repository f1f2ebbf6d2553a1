#pragma once

#include "core/device/base/ovvorantixdevice.h"
#include "graphics/scenes/undo/ovundocommand.h"

class OvProfile;
class OvSweepProcessor;

/// Undoable changes to a device or its sweep processor.
namespace OvVorantixCommand {

/// Writes a device variable, in the device's own units.
class OVGRAPHICS_EXPORT SetDeviceVariable : public OvUndoCommand
{
public:
    /// A negative \a oldValue is read from the device's cache; when that has none either, undo
    /// writes nothing. With \a resetSweep the sweep restarts after each write.
    SetDeviceVariable(OvVorantixDevice *device, vid_t id, float newValue, float oldValue, bool resetSweep,
                      QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    void write(float value);

    QPointer<OvVorantixDevice> m_device;
    vid_t m_id;
    float m_newValue;
    float m_oldValue;
    bool m_oldValueKnown = true;
    bool m_resetSweep;
};

/// Selects a measurement profile, or none. Its text is set when it is pushed.
class OVGRAPHICS_EXPORT SetSweepProfile : public OvUndoCommand
{
public:
    SetSweepProfile(OvSweepProcessor *processor, OvProfile *profile, QUndoCommand *parent = nullptr);
    ~SetSweepProfile() override;

    void redo() override;
    void undo() override;

private:
    QPointer<OvSweepProcessor> m_processor;
    QPointer<OvProfile> m_oldProfile;
    QPointer<OvProfile> m_newProfile;
};

} // namespace OvVorantixCommand
