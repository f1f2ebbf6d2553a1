/*
 * Declares one command type per setting of the limit scene, each no more than a constructor over
 * the value command templates, which hold the target, both values and the redo and undo logic.
 * Pushing a command onto a QUndoStack runs its redo at once and hands it to the stack. A command
 * given a parent is instead owned and run by that parent.
 */
#pragma once

#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/scenes/undo/ovsetvaluecommand.h"

/// Undoable changes to the limit bars. The numbers merge, the switches do not.
namespace OvLimitCommands {

// A merged entry keeps its own old value and takes over the newest new one.
class OVGRAPHICS_EXPORT SetScale : public OvMergingValueCommand<OvGraphicsLimitScene, double>
{
public:
    SetScale(OvGraphicsLimitScene *target, double scale, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetPeakCount : public OvMergingValueCommand<OvGraphicsLimitScene, int>
{
public:
    SetPeakCount(OvGraphicsLimitScene *target, int count, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetTimeFrame : public OvMergingValueCommand<OvGraphicsLimitScene, int>
{
public:
    SetTimeFrame(OvGraphicsLimitScene *target, int seconds, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableLogarithmicScaling : public OvSetValueCommand<OvGraphicsLimitScene, bool>
{
public:
    // Undo returns to the state found at construction, not to the opposite of enable, so switching
    // on what is already on leaves undo with nothing to change.
    SetEnableLogarithmicScaling(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableCurrent : public OvSetValueCommand<OvGraphicsLimitScene, bool>
{
public:
    SetEnableCurrent(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableAverage : public OvSetValueCommand<OvGraphicsLimitScene, bool>
{
public:
    SetEnableAverage(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableMaximum : public OvSetValueCommand<OvGraphicsLimitScene, bool>
{
public:
    SetEnableMaximum(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableMaximumAverage : public OvSetValueCommand<OvGraphicsLimitScene, bool>
{
public:
    SetEnableMaximumAverage(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableMaximumAbsolute : public OvSetValueCommand<OvGraphicsLimitScene, bool>
{
public:
    SetEnableMaximumAbsolute(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent = nullptr);
};

} // namespace OvLimitCommands
