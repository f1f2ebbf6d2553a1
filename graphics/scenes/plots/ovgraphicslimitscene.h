#pragma once

#include "graphics/scenes/base/ovgraphicslayoutscene.h"

#include <QList>
#include <QPair>
#include <QTime>

class OvGraphicsLimitWidget;
class OvLimit;

/// The scene of the limit bars. Its operations are those of OvGraphicsLimitWidget, but its setters
/// signal on every call; only scaleChanged() waits for a change.
class OVGRAPHICS_EXPORT OvGraphicsLimitScene : public OvGraphicsLayoutScene, public OvLimitSceneInterface
{
    Q_OBJECT
    Q_PROPERTY(QString limitName READ limitName WRITE setLimitByName)

public:
    explicit OvGraphicsLimitScene(QObject *parent = nullptr);
    ~OvGraphicsLimitScene() override;

    /// The plot; it belongs to the scene.
    OvGraphicsLimitWidget *widget() const;

    const OvLimit *limit() const;
    /// Empty without a limit.
    QString limitName() const;
    int timeFrame() const;
    int peakCount() const;
    /// The percentage of the limit at the right edge of the bars; 100 unless set.
    double scale() const;
    bool isLogarithmicScalingEnabled() const;

    bool isEnabledCurrent() const;
    bool isEnabledAverage() const;
    bool isEnabledMaximum() const;
    bool isEnabledMaximumAverage() const;
    bool isEnabledMaximumAbsolute() const;
    /// The number of bars shown.
    int enabledBars() const;

    QTime countDown() const;
    QColor fontColor() const;
    QList<QPair<OvMeasurementValue, float>> listReportPeaks() const;

    /// The same as isAutoAdjustLevel().
    bool scalesAutomatically() const override;

public Q_SLOTS:
    /// Compares with \a limit, which stays its owner's, as OvGraphicsLimitWidget::setLimit() says; null for none.
    void setLimit(const OvLimit *limit);
    /// Selects the data manager's limit of that name, or none.
    void setLimitByName(QString limit);
    void setTimeFrame(int t);
    void setPeakCount(int n);
    void autoScale();
    void setScale(double s);
    void setEnableLogarithmicScaling(bool enabled);
    void setEnableCurrent(bool enabled);
    void setEnableAverage(bool enabled);
    void setEnableMaximum(bool enabled);
    void setEnableMaximumAverage(bool enabled);
    void setEnableMaximumAbsolute(bool enabled);
    void setPeakReportCount(int count, bool unique);
    void setFontColor(QColor color);
    void setCountDown(QTime time);
    void reset();
    /// Brings the texts of the bars up to date, which sweeps do only while the scene has a view.
    void forceUpdate();

Q_SIGNALS:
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
    /// Never emitted; follow the signal of the widget().
    void countDownTick(QTime time);

private:
    OvGraphicsLimitWidget *const m_widget;
};
