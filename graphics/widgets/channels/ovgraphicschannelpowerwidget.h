#pragma once

#include "data/channels/ovchannelinfo.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"
#include "graphics/widgets/channels/ovchannelinfodisplay.h"

#include <QVector>

#include <memory>

class OvGraphicsChannelPowerWidgetPrivate;
struct OvChannelPowerBar;

/// Shows the bands of a channel definition and, standing on each channel, one bar for each trace.
///
/// Bars exist for the head, maximum, average, minimum and dynamic maximum traces, which go by their
/// OvSweepProcessor::TraceId. Each profile of the processor brings its own definition.
class OVGRAPHICS_EXPORT OvGraphicsChannelPowerWidget : public OvGraphicsRasterWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor limitLineColor READ limitLineColor WRITE setLimitLineColor)
    Q_PROPERTY(bool dynamicColors READ dynamicColors WRITE setDynamicColors)

public:
    /// What a bar makes of the points within its channel. Report templates store these numbers.
    enum ValueMode : int {
        AbsolutePeak = 0,    ///< the highest level; of the minimum trace the lowest
        Average = 1,         ///< the mean of the levels in the display unit
        WeightedAverage = 2, ///< the same, weighted from 1 at the centre down to 0.01 at the edges
        ChannelPower = 3,    ///< the mean linear power
    };
    Q_ENUM(ValueMode)

    explicit OvGraphicsChannelPowerWidget(QGraphicsItem *parent = nullptr);
    ~OvGraphicsChannelPowerWidget() override;

    ValueMode mode() const;
    /// Whether the trace \a id has bars. At first the maximum and the average have.
    bool isTraceEnabled(int id) const;
    /// Whether the trace \a id is drawn as a line.
    bool isTraceLineEnabled(int id) const;

    /// The widget's own copy of the definition, or null. The next definition frees it.
    OvChannelInfo *channelInfo() const;
    /// The types of the nodes that get bars.
    OvChannelInfo::RangeType currentChannelType() const;
    /// The bars of all five traces, channel by channel and each channel's from the highest value down.
    const QVector<OvChannelPowerBar> &bars() const;

    QColor textColor() const;
    /// The opaque colour below the bands, such as that of paper. While it is valid, each text is black or
    /// white, whichever stands out more from its band as the band shows on it; invalid, as at first, all
    /// texts are in textColor().
    QColor backdropColor() const;
    QColor limitLineColor() const;
    bool dynamicColors() const;

    /// Draws those bands or bars of \a list that reach into \a updateRect.
    void drawChannels(const QList<OvChannelInfoDisplay *> &list, QPainter *p, QRectF updateRect) const;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    /// Shows a copy of \a ci; null shows nothing. When it has no nodes of currentChannelType(), that
    /// changes between providers and channels.
    void setChannelInfo(const OvChannelInfo *ci);
    void selectChannelType(OvChannelInfo::RangeType type);
    void setMode(ValueMode mode);
    /// Shows or hides the bars (\a cp_enabled) and the line (\a trace_enabled) of a trace.
    void setTraceEnabled(int trace_id, bool cp_enabled, bool trace_enabled);
    /// Starts a trace anew in the processor.
    void resetTrace(int trace_id);

    void setTextColor(const QColor &color);
    void setBackdropColor(const QColor &color);
    void setLimitLineColor(const QColor &color);
    /// Gives every band of a definition without any colour a colour of its own.
    void setDynamicColors(bool enabled);

    /// Has the channel power scene fit its levels to the bars; without two different values, asks
    /// for another try after the next sweep.
    void adjustLevel(bool force) override;
    void adjustLevel();

    /// Lays bands and bars out anew, then computes the values.
    void updateChannels();
    /// Computes the bars from the traces. A bar whose channel holds no point keeps its value.
    void updateData();
    /// Takes the definition of the processor's profile, if there is a profile.
    void sweepProfileChanged();
    void advance(int phase) override;
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;

Q_SIGNALS:
    void modeChanged(ValueMode newmode);
    void channelTypeChanged(OvChannelInfo::RangeType t);
    /// Asks the scene to fit the levels after the next sweep.
    void triggerAutoAjustOnce(bool enabled);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    const std::unique_ptr<OvGraphicsChannelPowerWidgetPrivate> d;
};
