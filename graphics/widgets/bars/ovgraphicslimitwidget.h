#pragma once

#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <QGradient>
#include <QList>
#include <QPair>
#include <QTime>

#include <memory>

class OvGraphicsLimitWidgetPrivate;
class OvLimit;
class OvSweep;

/// Shows how close the strongest peaks of the sweeps come to a limit, as up to five bars in percent.
///
/// Percentages compare linear quantities in the limit's unit; several peaks and several sweeps are
/// joined by their root mean square. A sweep without a peak starts all statistics afresh, and so
/// does a change of limit, time frame, peak count or the device's settings.
class OVGRAPHICS_EXPORT OvGraphicsLimitWidget : public OvGraphicsRasterWidget
{
    Q_OBJECT

public:
    enum LimitBarType {
        CurrentBar = 0,         ///< the last sweep
        AverageBar = 1,         ///< the sweeps of the time frame
        MaximumBar = 2,         ///< the peak of the time frame with the highest share of its limit
        MaximumAverageBar = 3,  ///< the largest average since the last reset
        MaximumAbsoluteBar = 4, ///< the largest current value since the last reset
    };
    Q_ENUM(LimitBarType)
    static constexpr int BarCount = 5;

    explicit OvGraphicsLimitWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {});
    ~OvGraphicsLimitWidget() override;

    /// Null when none is selected or it has been destroyed.
    const OvLimit *limit() const;
    /// The seconds that the average and the maximum look back on.
    int timeFrame() const;
    /// The number of peaks taken from every sweep.
    int peakCount() const;
    /// The percentage of the limit at the right edge, 100 unless set. This hides the scale factor
    /// of QGraphicsItem.
    double scale() const;
    bool isLogarithmicScalingEnabled() const;

    bool isEnabledCurrent() const;
    bool isEnabledAverage() const;
    bool isEnabledMaximum() const;
    bool isEnabledMaximumAverage() const;
    bool isEnabledMaximumAbsolute() const;
    int countEnabledBars() const;
    /// The value of \a bar in percent of the limit, whether it is shown or not.
    double barValue(LimitBarType bar) const;

    /// The peaks closest to the limit since the last reset, closest first. Each is the measured point,
    /// stamped with its sweep's stop time in seconds since 1970, and its ratio (1.0 is at the limit).
    const QList<QPair<OvMeasurementValue, float>> &listReportPeaks() const;

    /// The time left until the host's automatic stop; invalid without a count-down.
    QTime countDown() const;
    QColor fontColor() const;
    /// The colours of a bar below the limit across the graph, from its left edge (0) to its right edge (1).
    QGradientStops safeBarColors() const;
    /// The same for a bar at or beyond the limit.
    QGradientStops unsafeBarColors() const;
    /// The colour of the texts that stand on the bars.
    QColor captionColor() const;

    void advance(int phase) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    /// Compares with \a limit, which stays its owner's. When the data manager destroys the limit, the
    /// widget takes the one of the same name as soon as there is one.
    void setLimit(const OvLimit *limit);
    void setTimeFrame(int t);
    /// A negative number acts as 0.
    void setPeakCount(int n);
    void setScale(double s);
    /// Sets a round scale just above the largest value.
    void autoScale();
    void setEnableLogarithmicScaling(bool enabled);

    void setEnableCurrent(bool enabled);
    void setEnableAverage(bool enabled);
    void setEnableMaximum(bool enabled);
    void setEnableMaximumAverage(bool enabled);
    void setEnableMaximumAbsolute(bool enabled);

    /// Keeps \a count entries in listReportPeaks(), none at first; with \a unique one for each frequency.
    void setPeakReportCount(int count, bool unique);
    /// Counts down from \a time; from zero on, sweeps no longer count. An invalid time ends the count-down.
    void setCountDown(QTime time);
    void setFontColor(QColor color);
    /// Green and red brightening to the right at first, with grey captions.
    void setBarColors(const QGradientStops &safe, const QGradientStops &unsafe, const QColor &caption);

    void reset();
    void sweepFinished(OvSweep &sweep);

Q_SIGNALS:
    /// Never emitted; the scene has a signal of its own.
    void limitChanged(const OvLimit *limit);
    void timeFrameChanged(int timeFrame);
    void peakCountChanged(int peakCount);
    void scaleChanged(double scaleFactor);
    void logarithmicScalingEnabled(bool enabled);
    void currentEnabled(bool enabled);
    void averageEnabled(bool enabled);
    void maximumEnabled(bool enabled);
    void maximumAverageEnabled(bool enabled);
    void maximumAbsoluteEnabled(bool enabled);
    /// Once a second, for the last time with 00:00:00.
    void countDownTick(QTime time);

protected:
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void renewLimit();
    void setBarEnabled(LimitBarType bar, bool enabled, void (OvGraphicsLimitWidget::*changed)(bool));
    void updateRasterLabels();
    void updateGradient();
    /// How far right of the graph's left edge a bar of \a percent ends.
    double calculateValueXPosition(double percent) const;
    void drawBar(QPainter *painter, double percent, int index) const;
    void drawLimitLine(QPainter *painter) const;
    void drawWarning(QPainter *painter, const QString &text) const;

    const std::unique_ptr<OvGraphicsLimitWidgetPrivate> d;
};
