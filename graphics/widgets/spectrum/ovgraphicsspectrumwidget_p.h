#pragma once

#include "data/channels/ovchannelinfo.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"
#include "graphics/widgets/spectrum/ovmarkerpainter_p.h"
#include "graphics/widgets/traces/ovspectrumtrace.h"

#include <QPointer>

class OvSpectrumProcessorTrace;
class OvTraceLegend;
class QGraphicsLineItem;
class QGraphicsTextItem;

class OvGraphicsSpectrumWidgetPrivate
{
public:
    using Connections = QVector<QMetaObject::Connection>;

    explicit OvGraphicsSpectrumWidgetPrivate(OvGraphicsSpectrumWidget *widget);

    // Construction and layout
    void createAxes(bool compact);
    void connectOwnSignals();
    void placeProfileLabel();
    void refreshChannels();
    const OvChannelInfo *profileChannels() const;
    void renewProfileChannels();

    // Traces
    void createProcessorTraces();
    OvSpectrumProcessorTrace *processorTrace(int id) const;
    bool isProcessorTrace(const OvSpectrumTrace *trace) const;
    void watchTrace(OvSpectrumTrace *trace);
    void dropTrace(OvSpectrumTrace *trace);
    QListWidgetItem *legendRowOf(QObject *trace) const;

    template<typename Trace>
    QList<Trace *> tracesOfKind() const
    {
        QList<Trace *> found;
        for (OvSpectrumTrace *trace : traces) {
            if (auto *match = qobject_cast<Trace *>(trace))
                found.append(match);
        }
        return found;
    }

    // The processor
    void connectProcessor();
    void connectDevice();
    bool measuresThreeAxes() const;
    QString profileName() const;
    void createProfileLabel();

    // The repaint cycle
    OvFrequency sweepSpan() const;
    void rebuildLines();
    void placeSweepIndicator();
    bool updateMarkers();
    QRectF changedArea() const;

    OvGraphicsSpectrumWidget *const q;

    /// Every trace on the plot, in the order of addition.
    QList<OvSpectrumTrace *> traces;
    /// The traces that come with the processor; they include the axis traces while three axes are measured.
    QList<OvSpectrumProcessorTrace *> processorTraces;
    QList<OvSpectrumProcessorTrace *> axisTraces;
    bool smoothLines = false;
    bool smoothLinesFilled = false;

    OvSpectrumMarkerList markerList;
    OvMarkerPainter markerPainter;
    bool markerListVisible = true;
    bool labelsClearOfLegend = false;

    // Child items, the later ones on top.
    QGraphicsLineItem *const sweepIndicator;
    OvGraphicsChannelWidget *const channelOverlay;
    OvTraceLegend *const traceLegend;
    /// An item of the scene, so that it lies above the scene's other items.
    QPointer<QGraphicsTextItem> profileLabel;

    OvChannelInfo::Guard channelInfo;
    /// Whether the overlay has copied channelInfo, whose owner may since have freed it.
    bool channelInfoCopied = false;
    /// Whether channelInfo is the data manager's node for the profile, which it replaces from time to time.
    bool channelInfoFromProfile = false;
    bool channelInfoEnabled = true;
    bool useDataManager = true;

    Connections processorConnections;
    Connections deviceConnections;

    /// Every trace must rebuild all its lines.
    bool linesDirty = false;
    /// A sweep has finished since the last advance().
    bool newSweep = false;
    int lastHeadPos = 0;
    int headPos = 0;
    /// The number of points of the last finished sweep.
    int traceLength = 0;
};
