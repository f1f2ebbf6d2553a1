#pragma once

#include "core/values/units/emconv.h"
#include "graphics/ovgraphics_export.h"

/// The level settings that plot widgets and plot scenes have in common.
class OVGRAPHICS_EXPORT OvSpectrogramInterface
{
public:
    /// The levels that a new plot shows, in dBm.
    static constexpr double DefaultReference = -170.0;
    static constexpr double DefaultDynamic = 170.0;
    static constexpr double DefaultNoise = -170.0;

    virtual ~OvSpectrogramInterface() = default;

    /// The level at the LOWER edge of the plot, in the display unit with its prefix.
    virtual double reference() const = 0;
    /// The height of the level range: the upper edge is reference() + dynamic().
    virtual double dynamic() const = 0;
    /// The noise floor; lower levels are not shown as they are.
    virtual double noise() const = 0;
    /// Whether the levels are fitted to the data after every sweep.
    virtual bool isAutoAdjustLevel() const = 0;
    /// The display unit; null when an unknown unit was asked for.
    virtual const emu_entry *measureUnit() const = 0;
    /// The SI prefix of a linear display unit; null for none.
    virtual const emsi_unit *unitScaling() const = 0;
    virtual bool isFrequencyScalingLogarithmic() const = 0;

    virtual void setAutoAdjustLevel(bool enabled) = 0;
    /// Asks for the levels to be fitted once; with \a force even when the data is in view.
    virtual void adjustLevel(bool force) = 0;
    virtual void setReference(double reference) = 0;
    virtual void setDynamic(double dynamic) = 0;
    virtual void setNoise(double noise) = 0;
    virtual void setMeasureUnit(const emu_entry *unit) = 0;
    virtual void setUnitScaling(const emsi_unit *scaling) = 0;
    virtual void setFrequencyScalingLogarithmic(bool enabled) = 0;

    /// The id to convert levels to: the display unit's, or -1 (which converts nothing) without one.
    int displayUnitId() const;
    /// False for dB units and without a display unit.
    bool hasLinearUnit() const;
    /// The factor of unitScaling(); 1 without a prefix.
    double unitScalingFactor() const;
};
