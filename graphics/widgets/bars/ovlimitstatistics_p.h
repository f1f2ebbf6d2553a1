#pragma once

#include "core/values/ovlocalclock.h"
#include "graphics/widgets/bars/ovgraphicslimitwidget.h"
#include "graphics/widgets/bars/ovlimitlevelbounds_p.h"

#include <QDateTime>
#include <QVector>

#include <array>

/// A measured point, compared with a limit.
struct OvLimitPeak
{
    OvMeasurementValue point;
    /// The point over the limit at its frequency, both as linear quantities.
    double ratio = 0.0;
};
Q_DECLARE_TYPEINFO(OvLimitPeak, Q_MOVABLE_TYPE);

/// The numbers behind the limit bars: the five values and the ranked list of peaks.
class OVGRAPHICS_EXPORT OvLimitStatistics
{
public:
    using Bar = OvGraphicsLimitWidget::LimitBarType;
    using Peaks = QVector<OvLimitPeak>;
    using ReportPeaks = QList<QPair<OvMeasurementValue, float>>;

    static constexpr double PercentAtLimit = 100.0;

    /// What lets findPeaks() leave the points that cannot be peaks unconverted, from one sweep to the next.
    struct PeakShortcut
    {
        /// Notes the lowest of the peaks of a sweep, 0 if there were too few.
        void follow(double lowestPeak);

        OvLimitLevelBounds bounds;
        /// A ratio below the peaks of the sweep before; 0 for none.
        double floor = 0.0;
    };

    /// Up to \a count points of \a sweep at which its ratio to \a limit peaks, highest ratio first. With
    /// \a shortcut, points below its floor are not converted, unless that leaves a peak in doubt.
    static Peaks findPeaks(const OvSweep &sweep, const OvLimit &limit, int count, const OvFrequency &minimumDistance,
                           PeakShortcut *shortcut = nullptr);

    /// Counts the \a peaks, at least one, of a sweep and forgets those older than \a timeFrame seconds.
    void add(Peaks peaks, const QDateTime &stopTime, int timeFrame);
    /// Forgets all peaks; the settings of the list stay.
    void clear();

    double percent(Bar bar) const { return m_values[bar].percent; }
    /// When the value of \a bar was measured; invalid without one.
    QDateTime time(Bar bar) const { return m_values[bar].time; }

    const ReportPeaks &reportPeaks() const { return m_reportPeaks; }
    void setReportCount(int count, bool unique);

private:
    struct Value
    {
        double percent = 0.0;
        QDateTime time;
    };

    double calculateCurrent(const Peaks &peaks) const;
    double calculateAverage() const;
    /// The peak of the time buffer that comes nearest to its limit, or goes furthest beyond; the
    /// first of equal ones. A higher level under a higher limit may be the lesser exposure.
    const OvLimitPeak &maximumValue() const;
    void updateTimeBuffer(const Peaks &peaks, unsigned int now, unsigned int timeFrame);
    void hold(Bar maximum, Bar source);
    void rank(const Peaks &peaks);
    void trimReport();

    std::array<Value, OvGraphicsLimitWidget::BarCount> m_values;
    Peaks m_timeBuffer;
    ReportPeaks m_reportPeaks;
    int m_reportCount = 0;
    bool m_uniqueReport = true;
    OvLocalClock m_clock;
};
