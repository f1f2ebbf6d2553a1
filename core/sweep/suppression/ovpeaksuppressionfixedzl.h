#pragma once

#include "core/sweep/suppression/ovpeaksuppressionfixed.h"

#include <QMap>

#include <array>

/// Suppresses the peaks of a ZL analyser: a comb of 128 kHz below 10 MHz and a few single
/// frequencies, with heights that depend on the sensor. Levels are in the sensor's linear unit.
class OVCORE_EXPORT OvPeakSuppressionFixedZL : public OvPeakSuppressionFixed
{
public:
    /// The tables of checkPeakTable().
    enum Table { MagneticPeaks, ElectricPeaks, AnalogPeaks, MagneticComb, ElectricComb, AnalogComb, TableCount };

    explicit OvPeakSuppressionFixedZL(OvSweepProcessor *processor);

    void updateData(OvMeasurementValue &value) override;

    /// If \a value lies in a window of \a width around a frequency of \a table, holds the point and
    /// returns the threshold there; otherwise returns 0.
    double checkPeakTable(const OvMeasurementValue &value, int table, const OvFrequency &width);

private:
    std::array<QMap<OvFrequency, double>, TableCount> m_tables;
};
