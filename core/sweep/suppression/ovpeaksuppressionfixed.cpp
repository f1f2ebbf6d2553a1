/*
 * Replaces levels near the multiples of a fixed spacing by the noise around them. updateData()
 * finds the distance to the nearest multiple, lets the tracker hold or learn the point, and then
 * judges it against a threshold for its frequency. The window depends on the index of the
 * resolution bandwidth. The first point of a new sweep keeps its level.
 */
#include "core/sweep/suppression/ovpeaksuppressionfixed.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/suppression/ovpeaktracker_p.h"

#include <utility>

namespace {

constexpr int NoiseSamplesNeeded = 3;
constexpr double InitialNoiseLevel = -170.0;

// By the index of the resolution bandwidth.
constexpr int WindowKilohertz[] = {0, 3800, 2400, 700, 600, 300, 300, 280, 280, 400, 300, 200, 6000, 3000, 2600};

/// By how many dB a real signal rises above the noise at \a frequency.
double thresholdAt(const OvFrequency &frequency)
{
    constexpr struct
    {
        int upToMegahertz;
        double decibels;
    } bands[] = {{800, 45.0}, {5000, 35.0}, {9400, 35.0}};

    // The first band that reaches the frequency holds, so the limits have to rise; 800 MHz itself
    // still gets 45 dB. Above the last band the result is 0.
    for (const auto &band : bands) {
        if (frequency <= OvFrequency(band.upToMegahertz, OvFrequency::MHz))
            return band.decibels;
    }
    return 0.0;
}

} // namespace

OvPeakSuppressionFixed::OvPeakSuppressionFixed(OvSweepProcessor *processor, const OvFrequency &spacing)
    : OvPeakSuppression(processor)
    , m_spacing(spacing)
    , m_tracker(std::make_unique<OvPeakTracker>(NoiseSamplesNeeded, InitialNoiseLevel))
{
}

OvPeakSuppressionFixed::~OvPeakSuppressionFixed() = default;

// Leaves the signal factor alone, so it outlasts the resets that updateData() makes between peaks.
void OvPeakSuppressionFixed::reset()
{
    m_tracker->reset();
}

void OvPeakSuppressionFixed::updateData(OvMeasurementValue &value)
{
    if (!isProcessorReady())
        return;
    const OvVorantixVariablesCache *cache = processor()->cache();
    const int rbwIndex = cache->intValue(OvVar::ResolutionBandwidth);
    if (rbwIndex < 0 || rbwIndex >= int(std::size(WindowKilohertz)))
        return;

    const OvFrequency window(WindowKilohertz[rbwIndex], OvFrequency::kHz);
    const OvFrequency aboveLine = value.frequency % m_spacing;
    // The nearest multiple may lie above: with a spacing of 10 MHz, a point at 29 MHz is 9 MHz
    // from the one below and 1 MHz from the one above, so the distance is 1 MHz.
    const OvFrequency distance = std::min(aboveLine, m_spacing - aboveLine);
    const bool newSweep = beginsSweep(value.frequency);
    if (newSweep)
        reset();

    if (value.frequency > window && distance < window / 2.0)
        m_tracker->hold(processor()->currentHeadPos(), value.value, m_tracker->noiseLevel());
    else if (m_tracker->isInPeak() || distance > window * OvPeakTracker::NoiseRingWidths)
        reset();
    else
        m_tracker->learn(value.value);

    if (!m_tracker->isInPeak() || newSweep || cache->frequency(OvVar::SpanFrequency) <= window)
        m_tracker->followNoise();
    else if (isSpurious(value.value, thresholdAt(value.frequency)))
        value.value = m_tracker->logarithmicNoise(processor()->device()->zeroLevel(), 0.0);
}

bool OvPeakSuppressionFixed::beginsSweep(const OvFrequency &frequency)
{
    // Also stores the frequency, so it must be called just once for each point.
    return frequency < std::exchange(m_lastFrequency, frequency);
}

bool OvPeakSuppressionFixed::isSpurious(double level, double threshold)
{
    return m_tracker->isSpurious(level, threshold * signalFactor(),
                                 [this](int position, double held) { processor()->updateValue(position, held); });
}
