#pragma once

#include "graphics/scenes/undo/ovundocommand.h"

/// Sets one value through a setter of its target, and sets the old value back on undo.
template<typename Target, typename Value>
class OvSetValueCommand : public OvUndoCommand
{
public:
    using Setter = void (Target::*)(Value);
    using Getter = Value (Target::*)() const;

    /// Reads the old value through \a getter now. A null \a target makes a command without effect.
    OvSetValueCommand(Target *target, Setter setter, Getter getter, Value newValue, QUndoCommand *parent = nullptr)
        : OvUndoCommand(parent)
        , m_target(target)
        , m_setter(setter)
        , m_oldValue(target && getter ? (target->*getter)() : Value())
        , m_newValue(newValue)
    {
    }

    void redo() override
    {
        apply(m_newValue);
        QUndoCommand::redo();
    }

    void undo() override
    {
        apply(m_oldValue);
        QUndoCommand::undo();
    }

protected:
    /// Null once the target has been deleted.
    Target *target() const { return m_target.get(); }
    Value oldValue() const { return m_oldValue; }
    Value newValue() const { return m_newValue; }
    void setOldValue(Value value) { m_oldValue = value; }
    void setNewValue(Value value) { m_newValue = value; }

    /// \a other, if it is a command of the same kind for the same living target; else null.
    const OvSetValueCommand *mergeCandidate(const QUndoCommand *other) const
    {
        const auto *command = other->id() == id() ? dynamic_cast<const OvSetValueCommand *>(other) : nullptr;
        return command && target() && command->target() == target() ? command : nullptr;
    }

private:
    void apply(Value value)
    {
        if (target() && m_setter) {
            (target()->*m_setter)(value);
        }
    }

    OvCommandTarget<Target> m_target;
    Setter m_setter;
    Value m_oldValue;
    Value m_newValue;
};

/// A value command that makes one stack entry of a burst of changes, such as wheel steps.
/// The derived constructor calls setMergeName().
template<typename Target, typename Value>
class OvMergingValueCommand : public OvSetValueCommand<Target, Value>
{
public:
    using OvSetValueCommand<Target, Value>::OvSetValueCommand;

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *newer = dynamic_cast<const OvMergingValueCommand *>(this->mergeCandidate(other));
        if (newer) {
            this->setNewValue(newer->newValue());
        }
        return newer != nullptr;
    }
};
