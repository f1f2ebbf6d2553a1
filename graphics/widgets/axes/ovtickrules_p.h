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

/// The decimals without which one of the round \a ticks of \a axis would name another value than its own.
int ovDecimalsForRoundTicks(const OvGenericRasterAxis &axis, const QVector<OvTick> &ticks);

/// The decimals that show \a value in full, at most four: those of the finest round step.
int ovDecimalsOf(double value);
