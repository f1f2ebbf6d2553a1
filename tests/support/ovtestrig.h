#pragma once

#include "core/sweep/processor/ovsweepprocessor.h"
#include "tests/support/ovtestdevice.h"

namespace OvTest {

/// A real sweep processor with the operations for sources that end made public.
class Processor : public OvSweepProcessor
{
public:
    using OvSweepProcessor::finishRunningSweep;
    using OvSweepProcessor::OvSweepProcessor;
    using OvSweepProcessor::stopBoundaryTimer;
};

/// A processor on a sweeping Device, for pushing known sweeps through it at once, without timers.
///
/// \code
/// OvTest::Rig rig;                        // ZUK4, 100 to 200 MHz
/// plot.setProcessor(&rig.processor);
/// rig.sweep({-80, -30, -80});             // 100, 150 and 200 MHz; sweepFinished() has been emitted
/// \endcode
/// Declare it before its consumers, so that it outlives them. All sweeps between two changes of
/// settings need the same number of points.
class Rig
{
public:
    explicit Rig(VorantixDeviceType line = VorantixZUK4);

    /// Writes a device variable. If that makes a boundary, it is announced before this returns.
    void set(vid_t vid, float value);
    /// Likewise. Equal ends give time-domain mode, where a sweep has up to 51 points.
    void setRange(const OvFrequency &start, const OvFrequency &stop);

    /// A point in the device's unit and from its sensor, with a rising timestamp.
    OvMeasurementValue point(const OvFrequency &frequency, double level);
    /// One pass, spread evenly over the range. In three-axis mode \a levels are X, Y, Z, X, Y, Z...
    QList<OvMeasurementValue> points(const QVector<double> &levels);

    /// Processes \a points. The sweep is left running, as a device leaves it.
    void feed(const QList<OvMeasurementValue> &points);
    /// Processes points(\a levels) and finishes the sweep.
    void sweep(const QVector<double> &levels);

    Device device;
    Processor processor;

private:
    void settle(int groupBefore);

    quint32 m_clock = 0;
};

/// The levels of a sweep, for QCOMPARE.
QVector<double> levelsOf(const QList<OvMeasurementValue> &sweep);

} // namespace OvTest
