#include "core/sweep/suppression/ovpeaksuppressionfixedzl.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/suppression/ovpeaktracker_p.h"

namespace {

constexpr int NoiseSamplesNeeded = 2;
constexpr double PeakRiseFactor = 1.25;

// The wide filters, up to this index, get no window: only an exact hit counts.
constexpr int LastWideFilter = 3;
constexpr double WindowBandwidths = 10.0;

constexpr int CombSpacingKilohertz = 128;
constexpr int CombEndKilohertz = 10000;
// Wider windows would leave too little between the comb's lines to learn the noise from.
constexpr int CombWindowLimitKilohertz = 65;

// The thresholds of the magnetic (T), electric (V/m) and analog (V) tables.
constexpr int SensorKinds = 3;
constexpr double NoPeak = 0.0;
constexpr double CombThresholds[SensorKinds] = {1e-9, 15.0, 2e-5};
constexpr struct
{
    int kilohertz;
    double thresholds[SensorKinds];
} SinglePeaks[] = {
    {1600, {1e-10, 5.0, 3e-5}},  {3200, {5e-12, 50.0, 2e-4}},    {4800, {2e-12, 30.0, 1e-4}},
    {6400, {2e-12, 50.0, 2e-4}}, {8000, {1e-12, 20.0, 1e-4}},    {9600, {1e-12, 5.0, 5e-5}},
    {10000, {1e-12, 5.0, 5e-5}}, {11200, {1e-12, NoPeak, 5e-5}}, {12800, {NoPeak, NoPeak, 1e-5}},
};

int peakTableOf(int sensor)
{
    if (sensor == OvSensor::Analog)
        return OvPeakSuppressionFixedZL::AnalogPeaks;
    return sensor == OvSensor::Electric ? OvPeakSuppressionFixedZL::ElectricPeaks
                                        : OvPeakSuppressionFixedZL::MagneticPeaks;
}

int combTableOf(int peakTable)
{
    return peakTable + SensorKinds;
}

} // namespace

OvPeakSuppressionFixedZL::OvPeakSuppressionFixedZL(OvSweepProcessor *processor)
    : OvPeakSuppressionFixed(processor, OvFrequency(CombSpacingKilohertz, OvFrequency::kHz))
{
    tracker() = OvPeakTracker(NoiseSamplesNeeded, 0.0);

    for (int kind = 0; kind < SensorKinds; ++kind) {
        for (const auto &peak : SinglePeaks) {
            if (peak.thresholds[kind] != NoPeak)
                m_tables[kind].insert(OvFrequency(peak.kilohertz, OvFrequency::kHz), peak.thresholds[kind]);
        }
        for (int line = CombSpacingKilohertz; line < CombEndKilohertz; line += CombSpacingKilohertz)
            m_tables[combTableOf(kind)].insert(OvFrequency(line, OvFrequency::kHz), CombThresholds[kind]);
    }
}

double OvPeakSuppressionFixedZL::checkPeakTable(const OvMeasurementValue &value, int table, const OvFrequency &width)
{
    if (!processor() || table < 0 || table >= TableCount)
        return NoPeak;

    const QMap<OvFrequency, double> &peaks = m_tables[table];
    const OvFrequency halfWidth = width / 2.0;
    const qint64 reach = halfWidth.intValue();
    const qint64 hertz = value.frequency.intValue();
    const auto peak = peaks.lowerBound(OvFrequency(Ov::saturatingSubtract(hertz, reach), OvFrequency::Hz));
    if (peak == peaks.end() || (peak.key() - value.frequency).absIntValue() > reach
        || value.frequency < peaks.firstKey() - halfWidth)
        return NoPeak;

    tracker().hold(processor()->currentHeadPos(), value.value, PeakRiseFactor * tracker().noiseLevel());
    return peak.value();
}

void OvPeakSuppressionFixedZL::updateData(OvMeasurementValue &value)
{
    if (!isProcessorReady())
        return;
    const OvVorantixVariablesCache *cache = processor()->cache();
    const bool narrowFilter = cache->intValue(OvVar::ResolutionBandwidth) > LastWideFilter;
    const OvFrequency window =
        narrowFilter ? cache->frequency(OvVar::ResolutionBandwidth) * WindowBandwidths : OvFrequency();

    const bool newSweep = beginsSweep(value.frequency);
    if (newSweep) {
        reset();
        tracker().setNoiseLevel(0.0);
    }

    const int table = peakTableOf(value.sensorIndex);
    double threshold = checkPeakTable(value, table, window);
    if (window < OvFrequency(CombWindowLimitKilohertz, OvFrequency::kHz))
        threshold = std::max(threshold, checkPeakTable(value, combTableOf(table), window));

    if (threshold == NoPeak) {
        if (tracker().isInPeak())
            reset();
        else
            tracker().learn(value.value);
    }

    if (!tracker().isInPeak() || newSweep || cache->frequency(OvVar::SpanFrequency) <= window)
        tracker().followNoise();
    else if (isSpurious(value.value, threshold))
        value.value = tracker().linearNoise();
}
