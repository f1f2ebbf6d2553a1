#pragma once

#include "core/values/ovmeasurementvalue.h"

#include <cmath>

/// Whether \a point can be expressed in the unit \a unitId, by the conversion table or by its probe factor.
inline bool ovIsConvertible(const OvMeasurementValue &point, int unitId)
{
    double level = 0.0;
    if (emconv4(point.value, point.unitId, &level, unitId) == EMCONV_OK)
        return true;
    return point.isProbeReading() && emu_find(unitId) && !std::isnan(point.convertTo(unitId).value);
}
