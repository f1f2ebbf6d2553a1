#pragma once

#include <QVector>

class OvGenericRasterAxis;

/// A tick that an axis is to make.
struct OvTick
{
    double position;
    double value;
};

/// The ticks that the scaling mode, the boundaries and the tick count of \a axis call for.
QVector<OvTick> ovTicksFor(const OvGenericRasterAxis &axis);
