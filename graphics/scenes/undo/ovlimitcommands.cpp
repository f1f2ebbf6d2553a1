/*
 * Each command here ties one property of the limit scene to the undo stack by handing its setter
 * and getter to a value command template. The base class reads the old value when the command is
 * built, calls the setter with the new one on redo and puts the old one back on undo. The
 * constructors only choose the methods, the stack text and the merge name. Build a command just
 * before pushing it, or the old value may be out of date.
 */
#include "graphics/scenes/undo/ovlimitcommands.h"

namespace OvLimitCommands {

namespace {

using Scene = OvGraphicsLimitScene;

// The word names the state that redo sets. It goes into the stack text once, at construction, and
// does not follow an undo.
QString enabledOrDisabled(bool enabled)
{
    return enabled ? OvUndoCommand::tr("Enabled") : OvUndoCommand::tr("Disabled");
}

} // namespace

SetScale::SetScale(OvGraphicsLimitScene *target, double scale, QUndoCommand *parent)
    : OvMergingValueCommand(target, &Scene::setScale, &Scene::scale, scale, parent)
{
    setText(OvUndoCommand::tr("Scaling"));
    // Steps from 1.0 to 1.1 and on to 1.2 become one entry, and its undo returns to 1.0.
    setMergeName(QStringLiteral("OvLimitCommands::SetScale"));
}

SetPeakCount::SetPeakCount(OvGraphicsLimitScene *target, int count, QUndoCommand *parent)
    : OvMergingValueCommand(target, &Scene::setPeakCount, &Scene::peakCount, count, parent)
{
    setText(OvUndoCommand::tr("Changed Peak Count"));
    // Peak count and time frame use the same template with the same types, so the cast in
    // mergeWith() cannot tell them apart. Only the id can, which is why each needs a merge name of
    // its own.
    setMergeName(QStringLiteral("OvLimitCommands::SetPeakCount"));
}

SetTimeFrame::SetTimeFrame(OvGraphicsLimitScene *target, int seconds, QUndoCommand *parent)
    : OvMergingValueCommand(target, &Scene::setTimeFrame, &Scene::timeFrame, seconds, parent)
{
    setText(OvUndoCommand::tr("Changed Timeframe"));
    setMergeName(QStringLiteral("OvLimitCommands::SetTimeFrame"));
}

SetEnableLogarithmicScaling::SetEnableLogarithmicScaling(OvGraphicsLimitScene *target, bool enable,
                                                         QUndoCommand *parent)
    : OvSetValueCommand(target, &Scene::setEnableLogarithmicScaling, &Scene::isLogarithmicScalingEnabled, enable,
                        parent)
{
    // The marker is filled in after translation, so a translation can move the word within the
    // sentence.
    setText(OvUndoCommand::tr("Logarithmic Scaling %1").arg(enabledOrDisabled(enable)));
    setMergeName(QStringLiteral("OvLimitCommands::SetEnableLogarithmicScale"));
}

SetEnableCurrent::SetEnableCurrent(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(target, &Scene::setEnableCurrent, &Scene::isEnabledCurrent, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Current").arg(enabledOrDisabled(enable)));
    setMergeName(QStringLiteral("OvLimitCommands::SetEnableCurrent"));
}

SetEnableAverage::SetEnableAverage(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(target, &Scene::setEnableAverage, &Scene::isEnabledAverage, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Average").arg(enabledOrDisabled(enable)));
    setMergeName(QStringLiteral("OvLimitCommands::SetEnableAverage"));
}

SetEnableMaximum::SetEnableMaximum(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(target, &Scene::setEnableMaximum, &Scene::isEnabledMaximum, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Maximum").arg(enabledOrDisabled(enable)));
    setMergeName(QStringLiteral("OvLimitCommands::SetEnableMaximum"));
}

SetEnableMaximumAverage::SetEnableMaximumAverage(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(target, &Scene::setEnableMaximumAverage, &Scene::isEnabledMaximumAverage, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Maximum Average").arg(enabledOrDisabled(enable)));
    setMergeName(QStringLiteral("OvLimitCommands::SetEnableMaximumAverage"));
}

SetEnableMaximumAbsolute::SetEnableMaximumAbsolute(OvGraphicsLimitScene *target, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(target, &Scene::setEnableMaximumAbsolute, &Scene::isEnabledMaximumAbsolute, enable, parent)
{
    setText(OvUndoCommand::tr("%1 Absolute Maximum").arg(enabledOrDisabled(enable)));
    setMergeName(QStringLiteral("OvLimitCommands::SetEnableMaximum Absolute"));
}

} // namespace OvLimitCommands
