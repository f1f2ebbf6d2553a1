#pragma once

#include "core/sweep/limits/ovlimit.h"
#include "graphics/widgets/axes/ovmanualrasteraxis.h"
#include "graphics/widgets/bars/ovlimitstatistics_p.h"

#include <QBasicTimer>
#include <QLinearGradient>
#include <QPointer>

#include <bitset>

class OvGraphicsLimitWidgetPrivate
{
public:
    using Bar = OvGraphicsLimitWidget::LimitBarType;

    OvGraphicsLimitWidgetPrivate();

    /// The enabled bars from top to bottom.
    QVector<Bar> shownBars() const;
    /// The text that stands on \a bar.
    QString description(Bar bar, const QString &valueText) const;
    /// Sets the percent axis up without telling the widget, whose next layout takes it over.
    void updatePercentAxis();
    void showCountDown();

    QPointer<const OvLimit> limit;
    /// Outlives the limit, to find its successor by.
    QString limitName;
    QMetaObject::Connection limitWatch;

    OvLimitStatistics statistics;
    OvLimitStatistics::PeakShortcut peakShortcut;
    int timeFrame = 360;
    int peakCount = 1;
    bool unitsMatch = true;
    bool outOfRange = false;
    bool dirty = true;

    QTime countDown;
    QBasicTimer countDownTimer;

    double scale = 100.0;
    bool logarithmicScaling = false;
    std::bitset<OvGraphicsLimitWidget::BarCount> enabledBars;
    QColor fontColor = Qt::gray;
    QGradientStops safeBarColors = {{0.0, QColor(0, 100, 0)}, {1.0, QColor(0, 200, 0)}};
    QGradientStops unsafeBarColors = {{0.0, QColor(100, 0, 0)}, {1.0, QColor(200, 0, 0)}};
    QLinearGradient greenGradient;
    QLinearGradient redGradient;

    // The axes belong to the raster widget.
    OvGenericRasterAxis *const percentAxis = new OvGenericRasterAxis(Qt::AlignBottom | Qt::AlignJustify);
    OvManualRasterAxis *const valueAxis = new OvManualRasterAxis(Qt::AlignLeft);
    OvManualRasterAxis *const textAxis = new OvManualRasterAxis(Qt::AlignLeft | Qt::AlignCenter);
    OvManualRasterAxis *const titleAxis = new OvManualRasterAxis(Qt::AlignTop);
};
