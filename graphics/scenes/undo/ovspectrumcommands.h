#pragma once

#include "data/channels/ovchannelinfo.h"
#include "graphics/ovgraphics_export.h"
#include "graphics/scenes/undo/ovsetvaluecommand.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QPointer>

/// Undoable changes to a spectrum plot.
namespace OvSpectrumCommand {

class OVGRAPHICS_EXPORT SetEnableTraceIndicator : public OvSetValueCommand<OvGraphicsSpectrumWidget, bool>
{
public:
    SetEnableTraceIndicator(OvGraphicsSpectrumWidget *widget, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableSmoothLines : public OvSetValueCommand<OvGraphicsSpectrumWidget, bool>
{
public:
    SetEnableSmoothLines(OvGraphicsSpectrumWidget *widget, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableSmoothLinesFilled : public OvSetValueCommand<OvGraphicsSpectrumWidget, bool>
{
public:
    SetEnableSmoothLinesFilled(OvGraphicsSpectrumWidget *widget, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetChannelInfoEnabled : public OvSetValueCommand<OvGraphicsSpectrumWidget, bool>
{
public:
    SetChannelInfoEnabled(OvGraphicsSpectrumWidget *widget, bool enable, QUndoCommand *parent = nullptr);
};

/// Gives the plot a channel definition, or none. A definition that its owner has destroyed since
/// counts as none. Merges only with a command that has the same effect.
class OVGRAPHICS_EXPORT SetChannelInfo : public OvSetValueCommand<OvGraphicsSpectrumWidget, const OvChannelInfo *>
{
public:
    SetChannelInfo(OvGraphicsSpectrumWidget *widget, const OvChannelInfo *channelInfo, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void forgetDestroyedDefinitions();

    const OvChannelInfo::Guard m_oldDefinition;
    const OvChannelInfo::Guard m_newDefinition;
};

class OVGRAPHICS_EXPORT SetTraceAverageBufferSize : public OvMergingValueCommand<OvGraphicsSpectrumWidget, uint>
{
public:
    SetTraceAverageBufferSize(OvGraphicsSpectrumWidget *widget, uint size, QUndoCommand *parent = nullptr);
};

/// The base of AddTrace and RemoveTrace, which do not own the trace and do not run child commands.
class OVGRAPHICS_EXPORT TraceCommand : public OvUndoCommand
{
public:
    ~TraceCommand() override;

protected:
    TraceCommand(OvGraphicsSpectrumWidget *widget, OvSpectrumTrace *trace, QUndoCommand *parent);

    /// Adds the trace and gives it back what remove() took: its activity and its trigger.
    void add();
    void remove();

private:
    QPointer<OvGraphicsSpectrumWidget> m_widget;
    QPointer<OvSpectrumTrace> m_trace;
    bool m_wasActive = false;
    bool m_hadTrigger = false;
};

class OVGRAPHICS_EXPORT AddTrace : public TraceCommand
{
public:
    AddTrace(OvGraphicsSpectrumWidget *widget, OvSpectrumTrace *trace, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
};

class OVGRAPHICS_EXPORT RemoveTrace : public TraceCommand
{
public:
    RemoveTrace(OvGraphicsSpectrumWidget *widget, OvSpectrumTrace *trace, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
};

} // namespace OvSpectrumCommand
