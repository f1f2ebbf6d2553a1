/*
 * Puts changes of reference, dynamic, noise and automatic levelling on the undo stack for any
 * target that implements OvSpectrogramInterface. Single values use the value command templates.
 * The pair of levels and the fit to the data have commands of their own, since they change several
 * values in one step. Those two store the old values themselves and ask for the target before each
 * use, so once it is deleted they change no levels.
 */
#include "graphics/scenes/undo/ovspectogramcommands.h"

namespace OvSpectogramCommand {

SetReference::SetReference(OvSpectrogramInterface *target, double reference, QUndoCommand *parent)
    : OvMergingValueCommand(target, &OvSpectrogramInterface::setReference, &OvSpectrogramInterface::reference,
                            reference, parent)
{
    setText(OvUndoCommand::tr("Adjust Reference Level"));
    setMergeName(QStringLiteral("OvSpectrumControlWidget::SetReference"));
}

SetDynamic::SetDynamic(OvSpectrogramInterface *target, double dynamic, QUndoCommand *parent)
    : OvMergingValueCommand(target, &OvSpectrogramInterface::setDynamic, &OvSpectrogramInterface::dynamic, dynamic,
                            parent)
{
    setText(OvUndoCommand::tr("Adjust Dynamic"));
    setMergeName(QStringLiteral("OvSpectrumControlWidget::SetDynamic"));
}

SetNoise::SetNoise(OvSpectrogramInterface *target, double noise, QUndoCommand *parent)
    : OvMergingValueCommand(target, &OvSpectrogramInterface::setNoise, &OvSpectrogramInterface::noise, noise, parent)
{
    setText(OvUndoCommand::tr("Adjust Noise Level"));
    setMergeName(QStringLiteral("OvSpectrumControlWidget::SetNoise"));
}

SetEnableAutoAdjustLevel::SetEnableAutoAdjustLevel(OvSpectrogramInterface *target, bool enable, QUndoCommand *parent)
    : OvSetValueCommand(target, &OvSpectrogramInterface::setAutoAdjustLevel, &OvSpectrogramInterface::isAutoAdjustLevel,
                        enable, parent)
{
    setText(OvUndoCommand::tr("%1 Auto Level").arg(enableOrDisable(enable)));
}

SetReferenceAndDynamic::SetReferenceAndDynamic(OvSpectrogramInterface *target, double reference, double dynamic,
                                               QUndoCommand *parent)
    : OvUndoCommand(parent)
    , m_target(target)
    , m_new{reference, dynamic}
{
    // Without a target the old levels stay zero, and apply() does not use them.
    if (target)
        m_old = {target->reference(), target->dynamic()};
    setText(OvUndoCommand::tr("Adjust Reference and Dynamic"));
    setMergeName(QStringLiteral("OvSpectrumControlWidget::SetReferenceAndDynamic"));
}

void SetReferenceAndDynamic::redo()
{
    apply(m_new);
}

void SetReferenceAndDynamic::undo()
{
    apply(m_old);
}

bool SetReferenceAndDynamic::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetReferenceAndDynamic *>(other);
    // The target must be alive as well as the same, since two deleted targets would both compare
    // as null.
    if (!newer || !m_target.get() || newer->m_target.get() != m_target.get())
        return false;
    // Only the new levels are taken over. After -20 to -30 and then -30 to -40, undo goes back to
    // -20.
    m_new = newer->m_new;
    return true;
}

void SetReferenceAndDynamic::apply(const Levels &levels)
{
    if (OvSpectrogramInterface *target = m_target.get()) {
        target->setReference(levels.reference);
        target->setDynamic(levels.dynamic);
    }
}

AdjustLevel::AdjustLevel(OvSpectrogramInterface *target, QUndoCommand *parent)
    : OvUndoCommand(parent)
    , m_target(target)
{
    setText(OvUndoCommand::tr("Adjust Level"));
    rememberLevels();
}

void AdjustLevel::redo()
{
    // Read again, since the levels may have changed after construction or the last undo. This has
    // to come before adjustLevel(), or undo would restore the fitted values. A repeated redo fits
    // anew and may end at other levels than the first.
    rememberLevels();
    if (OvSpectrogramInterface *target = m_target.get())
        target->adjustLevel(true);
    QUndoCommand::redo();
}

void AdjustLevel::undo()
{
    if (OvSpectrogramInterface *target = m_target.get()) {
        // The levels are set after the prefix, so anything a change of prefix does to them is
        // overwritten.
        target->setUnitScaling(m_oldScaling);
        target->setDynamic(m_oldDynamic);
        target->setReference(m_oldReference);
    }
    QUndoCommand::undo();
}

void AdjustLevel::rememberLevels()
{
    if (const OvSpectrogramInterface *target = m_target.get()) {
        m_oldScaling = target->unitScaling();
        m_oldReference = target->reference();
        m_oldDynamic = target->dynamic();
    }
}

} // namespace OvSpectogramCommand
