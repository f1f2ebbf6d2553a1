#pragma once

#include "core/sweep/suppression/ovpeaksuppression.h"
#include "core/values/ovfrequency.h"

#include <memory>

class OvPeakTracker;

/// Suppresses the comb of peaks that a ZU analyser shows at the multiples of a fixed spacing.
///
/// The window around each line depends on the resolution bandwidth; while that is unknown, points
/// pass unchanged.
class OVCORE_EXPORT OvPeakSuppressionFixed : public OvPeakSuppression
{
public:
    OvPeakSuppressionFixed(OvSweepProcessor *processor, const OvFrequency &spacing);
    ~OvPeakSuppressionFixed() override;

    void updateData(OvMeasurementValue &value) override;
    /// Keeps the noise level and the signal factor.
    void reset() override;

protected:
    OvPeakTracker &tracker() { return *m_tracker; }
    /// Notes \a frequency and returns whether it lies below the previous one.
    bool beginsSweep(const OvFrequency &frequency);
    /// Whether \a level is to be replaced. A real signal, which exceeds the mean by \a threshold times
    /// the signal factor, restores the head sweep instead.
    bool isSpurious(double level, double threshold);

private:
    OvFrequency m_spacing;
    OvFrequency m_lastFrequency;
    const std::unique_ptr<OvPeakTracker> m_tracker;
};
