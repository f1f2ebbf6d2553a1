#pragma once

#include "core/sweep/processor/ovsweepprocessor.h"
#include "graphics/widgets/channels/ovchannellayout.h"
#include "graphics/widgets/channels/ovchannelpowerbar.h"
#include "graphics/widgets/traces/ovspectrumprocessortrace.h"

#include <QVector>

#include <map>

class OvGraphicsChannelPowerWidgetPrivate
{
public:
    /// How a trace of the processor is shown.
    struct Trace
    {
        std::unique_ptr<OvSpectrumProcessorTrace> line;
        bool barEnabled = false;
    };

    explicit OvGraphicsChannelPowerWidgetPrivate(OvGraphicsChannelPowerWidget *widget);

    /// Changes between providers and channels if the definition has only the other; true if it did.
    bool fitChannelType();
    void addBands();
    void addBars(const OvChannelInfoDisplay &band, double width);

    void updateBars(int traceId);
    void placeBar(OvChannelPowerBar &bar) const;
    void sortBars();
    /// Has the lines of the active traces rebuilt, at once when a view shows them, else before they are next drawn.
    void updateLines();
    void buildStaleLines();

    /// The value of \a bar as the level axis counts it.
    double shownLevel(const OvChannelPowerBar &bar) const;
    QString barText(const OvChannelPowerBar &bar) const;
    QString barToolTip(const OvChannelPowerBar &bar) const;
    QString toolTipAt(const QPointF &position) const;

    OvGraphicsChannelPowerWidget *const q;
    /// By trace id.
    std::map<int, Trace> traces;

    OvChannelLayout layout;
    OvChannelInfo::RangeType channelType = OvChannelInfo::Provider;
    OvGraphicsChannelPowerWidget::ValueMode mode = OvGraphicsChannelPowerWidget::AbsolutePeak;
    QVector<OvChannelInfoDisplay> bands;
    QVector<OvChannelPowerBar> bars;

    QColor limitLineColor = Qt::gray;
    QColor textColor = Qt::white;
    QColor backdropColor;
    bool dirty = true;
    /// The lines lag behind the traces.
    bool linesStale = false;
};
