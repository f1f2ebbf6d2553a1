#pragma once

#include <QRandomGenerator>
#include <QVector>

#include <algorithm>

/// What the peak suppressors have in common: learns the noise on the approach to a suspicious
/// frequency, and holds the original levels of its window in case they prove a real signal.
class OvPeakTracker
{
public:
    /// Noise is learnt up to this many window widths from a suspicious frequency.
    static constexpr int NoiseRingWidths = 3;

    /// The noise level is trusted once it rests on \a samplesNeeded levels.
    OvPeakTracker(int samplesNeeded, double noiseLevel)
        : m_samplesNeeded(samplesNeeded)
        , m_noiseLevel(noiseLevel)
    {
    }

    bool isInPeak() const { return m_inPeak; }
    double noiseLevel() const { return m_noiseLevel; }
    void setNoiseLevel(double level) { m_noiseLevel = level; }

    /// Forgets the window and the levels around it, but keeps the noise level.
    void reset()
    {
        m_held.clear();
        m_inPeak = m_restored = false;
        m_sum = 0.0;
        m_count = 0;
    }

    /// Takes a level from outside the window.
    void learn(double level)
    {
        m_sum += level;
        ++m_count;
    }

    /// Takes a level from inside the window; one above \a riseLevel begins a peak.
    void hold(int position, double level, double riseLevel)
    {
        m_inPeak = m_inPeak || level > riseLevel;
        m_held.append({position, level});
    }

    /// Brings the noise level up to date with what has been learnt.
    void followNoise()
    {
        if (knowsNoise())
            m_noiseLevel = mean();
    }

    /// Returns whether \a level, a point of a peak, is to be replaced. The first level to exceed the
    /// mean by \a threshold ends that, and has \a restore(position, level) called for all held points.
    template<typename Restore>
    bool isSpurious(double level, double threshold, Restore restore)
    {
        if (level > threshold + mean() && !m_restored) {
            m_restored = true;
            for (const HeldLevel &held : qAsConst(m_held))
                restore(held.position, held.level);
        }
        if (!m_restored)
            return knowsNoise();
        followNoise();
        return false;
    }

    /// A replacement in dB: at most \a headroom above the noise level, within a band of 3 dB so that
    /// the trace shows no flat step. Noise that is not above \a zeroLevel is not varied.
    double logarithmicNoise(double zeroLevel, double headroom) const
    {
        if (m_noiseLevel <= zeroLevel)
            return m_noiseLevel;
        return m_noiseLevel + headroom - QRandomGenerator::global()->bounded(DitherDecibels);
    }

    /// A replacement in a linear unit, between 0 and twice the noise level.
    double linearNoise() const { return std::max(QRandomGenerator::global()->bounded(2.0) * m_noiseLevel, 0.0); }

    static constexpr double DitherDecibels = 3.0;

private:
    struct HeldLevel
    {
        int position;
        double level;
    };

    bool knowsNoise() const { return m_count >= m_samplesNeeded; }
    double mean() const { return m_count > 0 ? m_sum / double(m_count) : 0.0; }

    int m_samplesNeeded;
    double m_noiseLevel;
    double m_sum = 0.0;
    qint64 m_count = 0;
    bool m_inPeak = false;
    bool m_restored = false;
    QVector<HeldLevel> m_held;
};
