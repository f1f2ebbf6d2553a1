/*
 * Wraps changes to the spectrum widget as undo steps: display switches, the averaging buffer, the
 * channel definition and the adding or removal of traces. Simple values go through the value
 * command templates. A channel definition is held as a plain pointer beside a guard, checked
 * before redo, undo and merging, because the definition may be destroyed while the command waits
 * on the stack. Adding and removing a trace share two operations in opposite roles, and remove()
 * stores the state that a following add() restores.
 */
#include "graphics/scenes/undo/ovspectrumcommands.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "graphics/widgets/traces/ovspectrumtriggertrace.h"

namespace OvSpectrumCommand {

using Plot = OvGraphicsSpectrumWidget;

SetEnableTraceIndicator::SetEnableTraceIndicator(Plot *widget, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(widget, &Plot::setEnableIndicator, &Plot::isIndicatorEnabled, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Trace-Indicator").arg(enableOrDisable(enable)));
}

SetEnableSmoothLines::SetEnableSmoothLines(Plot *widget, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(widget, &Plot::setSmoothLines, &Plot::isSmoothLines, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Smooth-Lines").arg(enableOrDisable(enable)));
}

SetEnableSmoothLinesFilled::SetEnableSmoothLinesFilled(Plot *widget, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(widget, &Plot::setSmoothLinesFilled, &Plot::isSmoothLinesFilled, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Sweep Background").arg(enableOrDisable(enable)));
}

SetChannelInfoEnabled::SetChannelInfoEnabled(Plot *widget, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(widget, &Plot::setChannelInfoEnabled, &Plot::isChannelInfoEnabled, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Channel Display").arg(enableOrDisable(enable)));
}

// The base class is initialised first, so oldValue() already holds the definition read from the
// widget when its guard is made.
SetChannelInfo::SetChannelInfo(Plot *widget, const OvChannelInfo *channelInfo, QUndoCommand *parent)
    : OvSetValueCommand(widget, &Plot::setChannelInfo, &Plot::givenChannelInfo, channelInfo, parent)
    , m_oldDefinition(OvChannelInfo::guard(oldValue()))
    , m_newDefinition(OvChannelInfo::guard(channelInfo))
{
    setText(channelInfo ? OvUndoCommand::tr("Set Channel Info %1").arg(channelInfo->name(false))
                        : OvUndoCommand::tr("Unset Channel Info"));
    setMergeName(QStringLiteral("OvSpectrumControlWidget::SetChannelInfo"));
}

void SetChannelInfo::redo()
{
    // Has to precede the base call, which would otherwise hand the widget a pointer to a destroyed
    // definition.
    forgetDestroyedDefinitions();
    OvSetValueCommand::redo();
}

void SetChannelInfo::undo()
{
    forgetDestroyedDefinitions();
    OvSetValueCommand::undo();
}

bool SetChannelInfo::mergeWith(const QUndoCommand *other)
{
    forgetDestroyedDefinitions();
    const auto *newer = dynamic_cast<const SetChannelInfo *>(mergeCandidate(other));
    // Only a command that sets the same definition is absorbed, so nothing has to be copied from
    // it: after A to B, a further B to B merges, while B to C stays separate. Two commands that
    // unset the definition must also share the old one.
    return newer && newer->newValue() == newValue() && (!newValue() || newer->oldValue() == oldValue());
}

void SetChannelInfo::forgetDestroyedDefinitions()
{
    // An expired definition becomes null, so an undo that would have brought it back unsets the
    // channel info instead.
    if (m_oldDefinition.expired())
        setOldValue(nullptr);
    if (m_newDefinition.expired())
        setNewValue(nullptr);
}

SetTraceAverageBufferSize::SetTraceAverageBufferSize(Plot *widget, uint size, QUndoCommand *parent)
    : OvMergingValueCommand(widget, &Plot::setAverageBufferSize, &Plot::traceAverageBufferSize, size, parent)
{
    setText(OvUndoCommand::tr("Set Trace-Average Buffer Size"));
    setMergeName(QStringLiteral("OvSpectrumControlWidget::SetTraceAverageBufferSize"));
}

TraceCommand::TraceCommand(Plot *widget, OvSpectrumTrace *trace, QUndoCommand *parent)
    : OvUndoCommand(parent)
    , m_widget(widget)
    , m_trace(trace)
{
}

TraceCommand::~TraceCommand() = default;

void TraceCommand::add()
{
    if (!m_widget || !m_trace)
        return;

    m_widget->addTrace(m_trace);
    if (m_wasActive)
        m_trace->setActive(true);

    const auto *triggerTrace = qobject_cast<OvSpectrumTriggerTrace *>(m_trace);
    OvSweepProcessor *processor = m_widget->processor();
    // remove() sets m_hadTrigger only for a trigger trace, so the cast above succeeds whenever the
    // flag came from there. The contains() test keeps a trigger that is already present from being
    // inserted twice.
    if (m_hadTrigger && processor && !processor->triggers().contains(triggerTrace->trigger()))
        processor->insertTrigger(triggerTrace->trigger());
}

void TraceCommand::remove()
{
    if (!m_widget || !m_trace)
        return;

    const auto *triggerTrace = qobject_cast<OvSpectrumTriggerTrace *>(m_trace);
    const OvSweepProcessor *processor = m_widget->processor();
    // Trigger and active state are recorded while the trace is still on the widget; add() needs
    // both to bring it back as it was.
    m_hadTrigger = triggerTrace && processor && processor->triggers().contains(triggerTrace->trigger());
    m_wasActive = m_trace->isActive();
    m_widget->removeTrace(m_trace);
}

AddTrace::AddTrace(Plot *widget, OvSpectrumTrace *trace, QUndoCommand *parent)
    : TraceCommand(widget, trace, parent)
{
}

void AddTrace::redo()
{
    add();
}

void AddTrace::undo()
{
    remove();
}

RemoveTrace::RemoveTrace(Plot *widget, OvSpectrumTrace *trace, QUndoCommand *parent)
    : TraceCommand(widget, trace, parent)
{
}

void RemoveTrace::redo()
{
    remove();
}

void RemoveTrace::undo()
{
    add();
}

} // namespace OvSpectrumCommand
