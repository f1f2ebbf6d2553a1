#pragma once

#include "graphics/ovgraphics_export.h"

class QString;

// What plot widgets ask of the scene they stand in. A widget finds these interfaces with a
// dynamic_cast of its scene() and does without them in any other QGraphicsScene.

/// Implemented by every plot scene.
class OVGRAPHICS_EXPORT OvPlotSceneInterface
{
public:
    virtual ~OvPlotSceneInterface() = default;

    virtual void setSceneTitle(const QString &title) = 0;
};

/// Implemented by the scene of the limit bars.
class OVGRAPHICS_EXPORT OvLimitSceneInterface
{
public:
    virtual ~OvLimitSceneInterface() = default;

    /// Whether the bars choose their own scale after every sweep.
    virtual bool scalesAutomatically() const = 0;
};

/// Implemented by the scene of the channel power bars.
class OVGRAPHICS_EXPORT OvChannelPowerSceneInterface
{
public:
    virtual ~OvChannelPowerSceneInterface() = default;

    /// Fits the levels to \a min .. \a max, given in the display unit without prefix.
    virtual void adjustLevelUsingMinMax(double min, double max, bool force) = 0;
};
