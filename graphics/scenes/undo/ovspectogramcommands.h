#pragma once

#include "graphics/scenes/undo/ovsetvaluecommand.h"
#include "graphics/widgets/base/ovspectrograminterface.h"

/// Undoable changes to the levels of a plot scene or plot widget.
namespace OvSpectogramCommand {

class OVGRAPHICS_EXPORT SetReference : public OvMergingValueCommand<OvSpectrogramInterface, double>
{
public:
    SetReference(OvSpectrogramInterface *target, double reference, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetDynamic : public OvMergingValueCommand<OvSpectrogramInterface, double>
{
public:
    SetDynamic(OvSpectrogramInterface *target, double dynamic, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetNoise : public OvMergingValueCommand<OvSpectrogramInterface, double>
{
public:
    SetNoise(OvSpectrogramInterface *target, double noise, QUndoCommand *parent = nullptr);
};

class OVGRAPHICS_EXPORT SetEnableAutoAdjustLevel : public OvSetValueCommand<OvSpectrogramInterface, bool>
{
public:
    SetEnableAutoAdjustLevel(OvSpectrogramInterface *target, bool enable, QUndoCommand *parent = nullptr);
};

/// Sets both edges of the level range in one step. Merges; does not run child commands.
class OVGRAPHICS_EXPORT SetReferenceAndDynamic : public OvUndoCommand
{
public:
    SetReferenceAndDynamic(OvSpectrogramInterface *target, double reference, double dynamic,
                           QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    struct Levels
    {
        double reference = 0.0;
        double dynamic = 0.0;
    };

    void apply(const Levels &levels);

    OvCommandTarget<OvSpectrogramInterface> m_target;
    Levels m_old;
    Levels m_new;
};

/// Fits the levels to the data; undo brings back the prefix and levels from before.
class OVGRAPHICS_EXPORT AdjustLevel : public OvUndoCommand
{
public:
    explicit AdjustLevel(OvSpectrogramInterface *target, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    void rememberLevels();

    OvCommandTarget<OvSpectrogramInterface> m_target;
    const emsi_unit *m_oldScaling = nullptr;
    double m_oldReference = 0.0;
    double m_oldDynamic = 0.0;
};

} // namespace OvSpectogramCommand
