/*
 * Writes device variables and sweep profiles so that the undo stack can take the changes back. The
 * targets are held in QPointers, so once a target is deleted redo() and undo() skip it and still
 * run the child commands through the base class.
 */
#include "graphics/scenes/undo/ovvorantixcommands.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"

namespace OvVorantixCommand {

SetDeviceVariable::SetDeviceVariable(OvVorantixDevice *device, vid_t id, float newValue, float oldValue,
                                     bool resetSweep, QUndoCommand *parent)
    : OvUndoCommand(parent)
    , m_device(device)
    , m_id(id)
    , m_newValue(newValue)
    , m_oldValue(oldValue)
    , m_resetSweep(resetSweep)
{
    // The cache is read here because redo() has not yet written the new value. A negative argument
    // always means unknown: -10 is replaced by the cached value.
    if (oldValue < 0.0f && device) {
        m_oldValue = device->cache()->value(id);
        m_oldValueKnown = device->cache()->hasValue(id);
    }
}

void SetDeviceVariable::redo()
{
    write(m_newValue);
    QUndoCommand::redo();
}

void SetDeviceVariable::undo()
{
    if (m_oldValueKnown)
        write(m_oldValue);
    QUndoCommand::undo();
}

void SetDeviceVariable::write(float value)
{
    if (m_device)
        m_device->setVariable(m_id, value);
    if (m_device && m_resetSweep)
        m_device->resetSweep();
}

SetSweepProfile::SetSweepProfile(OvSweepProcessor *processor, OvProfile *profile, QUndoCommand *parent)
    : OvUndoCommand(parent)
    , m_processor(processor)
    , m_newProfile(profile)
{
}

SetSweepProfile::~SetSweepProfile() = default;

void SetSweepProfile::redo()
{
    if (m_processor) {
        // Read at each redo, not at construction, so undo() returns to the profile in use just
        // before. If that one is deleted meanwhile, the pointer is null and undo() selects none.
        m_oldProfile = m_processor->profile();
        m_processor->setProfile(m_newProfile, true);
    }
    setText(OvUndoCommand::tr("Set Profile %1").arg(m_newProfile ? m_newProfile->id() : OvUndoCommand::tr("(none)")));
    QUndoCommand::redo();
}

void SetSweepProfile::undo()
{
    if (m_processor)
        m_processor->setProfile(m_oldProfile, true);
    QUndoCommand::undo();
}

} // namespace OvVorantixCommand
