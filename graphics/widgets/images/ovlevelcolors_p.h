#pragma once

#include "core/values/ovmeasurementvalue.h"
#include "graphics/widgets/base/ovspectrograminterface.h"

#include <QColor>

// What the waterfall and the histogram have in common.

/// The ends of their colour tables: red for the most, blue for the least.
inline QColor ovHotColor()
{
    return QColor::fromHsv(0, 255, 255);
}

inline QColor ovColdColor()
{
    return QColor::fromHsv(240, 255, 255);
}

/// A copy of a plot's level settings, which any thread may use.
struct OvLevelSettings
{
    explicit OvLevelSettings(const OvSpectrogramInterface &plot)
        : unitId(plot.displayUnitId())
        , linear(plot.hasLinearUnit())
        , prefixFactor(plot.measureUnit() ? plot.unitScalingFactor() : 1.0)
        , reference(plot.reference())
        , dynamic(plot.dynamic())
        , noise(plot.noise())
    {
    }

    /// The level of \a point in the display unit with its prefix; NaN if it cannot be converted.
    double levelOf(const OvMeasurementValue &point) const { return point.convertTo(unitId).value / prefixFactor; }
    bool operator==(const OvLevelSettings &other) const
    {
        return unitId == other.unitId && linear == other.linear && prefixFactor == other.prefixFactor
               && reference == other.reference && dynamic == other.dynamic && noise == other.noise;
    }

    /// Whether \a level is in a dB unit and lies below the noise floor.
    bool isNoise(double level) const { return !linear && level < noise; }

    int unitId;
    bool linear;
    double prefixFactor;
    double reference;
    double dynamic;
    double noise;
};
