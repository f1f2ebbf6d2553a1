#pragma once

#include "core/sweep/ovsweep.h"

namespace OvTest {

/// When the first sweep of recordedSweep() starts.
QDateTime recordingEpoch();

/// Sweep \a number of a made-up run: \a points points in dBm, 1 MHz apart from \a startMHz on, at a
/// level of -50 - \a number. It starts \a number seconds after recordingEpoch() and takes 400 ms.
OvSweep recordedSweep(int number, int points = 4, int startMHz = 100);

/// A position that is different for each \a number, and that the zdr format stores without loss.
OvGeoData recordedPosition(int number);

/// A whole zdr recording of \a sweeps, made by a ZUK4 analyser set to the range of the first.
QByteArray zdrRecording(const QList<OvSweep> &sweeps);

} // namespace OvTest
