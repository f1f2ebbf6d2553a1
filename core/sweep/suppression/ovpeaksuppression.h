#pragma once

#include "core/ovcore_export.h"
#include "core/sweep/processor/ovsweepprocessorinterface.h"

#include <QObject>

class OvMeasurementValue;

/// Removes an analyser's own spurious peaks from the points of a sweep processor.
///
/// A point on a suspicious frequency that does not rise clearly above the noise around it is
/// replaced by that noise. If a later point of the same peak proves a real signal, the replaced
/// levels are put back into the processor's head sweep.
class OVCORE_EXPORT OvPeakSuppression : public OvSweepProcessorInterface, public QObject
{
public:
    explicit OvPeakSuppression(OvSweepProcessor *processor);
    ~OvPeakSuppression() override;

    /// Examines the point that the processor is about to place, and may change its level.
    virtual void updateData(OvMeasurementValue &value) = 0;
    /// Forgets the points seen so far. This class sets the signal factor to 1.
    virtual void reset();

    /// The scale of the thresholds that a real signal has to exceed.
    float signalFactor() const { return m_signalFactor; }
    void setSignalFactor(float factor) { m_signalFactor = factor; }

protected:
    /// Calls reset().
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;

private:
    float m_signalFactor = 1.0f;
};
