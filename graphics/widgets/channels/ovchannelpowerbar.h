#pragma once

#include "core/values/ovmeasurementvalue.h"
#include "graphics/widgets/channels/ovchannelinfodisplay.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"

/// The value of one trace within one channel, standing on the channel's band.
struct OVGRAPHICS_EXPORT OvChannelPowerBar : OvChannelInfoDisplay
{
    /// Computes the value in the unit \a unitId from those of the \a points, which ascend in
    /// frequency, that lie within the channel. Without any the value stays.
    void updateValue(const QList<OvMeasurementValue> &points, int unitId);

    QString traceName;
    /// In the display unit without prefix; the empty point until there is one.
    OvMeasurementValue value;
    /// An OvSweepProcessor::TraceId.
    int traceId = 0;
    OvGraphicsChannelPowerWidget::ValueMode mode = OvGraphicsChannelPowerWidget::AbsolutePeak;
    /// The top edge of the band.
    double baseY = 0.0;
};
