#pragma once

#include "core/device/tables/ovdevicevariables.h"
#include "data/markers/ovspectrummarker.h"
#include "graphics/ovgraphics_export.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <QPen>
#include <QPixmap>
#include <QStringList>

#include <memory>

class OvChannelInfo;
class OvGraphicsChannelWidget;
class OvGraphicsSpectrumWidgetPrivate;
class OvSpectrumMarkerList;
class OvSpectrumTrace;
class QListWidget;
class QListWidgetItem;

/// The live spectrum plot: the traces of one sweep processor, with limits, references, triggers,
/// markers, a trace legend and a channel overlay.
///
/// New data shows when the scene is advanced. A change of processor takes every trace but the
/// processor's own off the plot. A trace given to addTrace() stays its caller's; those that the
/// widget makes itself live as long as the widget, also after they have left the plot.
class OVGRAPHICS_EXPORT OvGraphicsSpectrumWidget : public OvGraphicsRasterWidget
{
    Q_OBJECT
    Q_PROPERTY(QPen maximumMarkerPen READ maximumMarkerPen WRITE setMaximumMarkerPen)
    Q_PROPERTY(QPen minimumMarkerPen READ minimumMarkerPen WRITE setMinimumMarkerPen)
    Q_PROPERTY(QPen manualMarkerPen READ manualMarkerPen WRITE setFrequencyMarkerPen)
    Q_PROPERTY(bool isIndicatorEnabled READ isIndicatorEnabled WRITE setEnableIndicator)
    Q_PROPERTY(bool isSmoothLines READ isSmoothLines WRITE setSmoothLines)
    Q_PROPERTY(bool isSmoothLinesFilled READ isSmoothLinesFilled WRITE setSmoothLinesFilled)
    Q_PROPERTY(bool isChannelInfoEnabled READ isChannelInfoEnabled WRITE setChannelInfoEnabled)
    Q_PROPERTY(uint processorTraceMask READ processorTraceMask WRITE setProcessorTraceMask)
    Q_PROPERTY(QStringList limitTraces READ limitTraces WRITE setLimitTraces)
    Q_PROPERTY(QStringList referenceTraceFiles READ referenceTraceFiles WRITE setReferenceTraceFiles)
    Q_PROPERTY(QString markerSetup READ markerSetup WRITE setMarkerSetup)

public:
    /// The room that the marker legend takes at the right of the graph, in pixels.
    static constexpr double MarkerLegendWidth = 400.0;

    /// A \a compact plot has no axis titles and its level texts inside the graph.
    explicit OvGraphicsSpectrumWidget(bool compact = false, QGraphicsItem *parent = nullptr);
    ~OvGraphicsSpectrumWidget() override;

    /// The traces on the plot, active or not, in the order in which they were added.
    QList<OvSpectrumTrace *> traces() const;
    /// Puts \a trace on the plot and into the legend, without taking ownership or activating it.
    void addTrace(OvSpectrumTrace *trace);
    /// Deactivates \a trace and, unless it is one of the processor's, takes it off the plot. The
    /// trigger of a trigger trace is removed from the processor.
    void removeTrace(OvSpectrumTrace *trace);
    /// The processor trace \a id. For any other id, the first trace that is not the processor's, or null.
    OvSpectrumTrace *traceById(int id) const;
    /// Whether the plot has the processor trace \a id and it is active.
    bool isTraceEnabled(int id) const;
    /// Bit \c i tells whether the processor trace \c i is active.
    uint processorTraceMask() const;
    void setProcessorTraceMask(uint mask);
    /// How many sweeps the processor averages; 20 without a processor.
    uint traceAverageBufferSize() const;

    /// The limit and trigger traces, each as its name followed by ":1" if active, else by ":0".
    QStringList limitTraces() const;
    /// Adds a trace for each of \a entries that names a limit which the data manager knows and the
    /// plot lacks. An entry without ":1" or ":0" is active. No trace is removed.
    void setLimitTraces(const QStringList &entries);
    /// The files of the reference traces, each followed by ":1" if active, else by ":0".
    QStringList referenceTraceFiles() const;
    /// Adds the first sweep of each recording in \a entries that exists and the plot lacks.
    void setReferenceTraceFiles(const QStringList &entries);

    QListWidget *traceLegendWidget() const;
    /// In the coordinates of this widget.
    QRectF traceLegendRect() const;
    bool isTraceControlsVisible() const;
    /// Whether the labels of the traces keep clear of the rows of the trace legend. They do not at
    /// first, since on screen the legend lies over them.
    bool isLabelsClearOfLegend() const;
    void setLabelsClearOfLegend(bool clear);
    bool isProfileLabelVisible() const;
    bool isIndicatorEnabled() const;
    bool isSmoothLines() const;
    bool isSmoothLinesFilled() const;

    OvGraphicsChannelWidget *channelOverlayWidget() const;
    /// The overlay's copy of the definition on show, or null. The next definition frees it.
    const OvChannelInfo *channelInfo() const;
    /// The pointer last given to setChannelInfo(); null once that definition is destroyed.
    const OvChannelInfo *givenChannelInfo() const;
    bool isChannelInfoEnabled() const;

    /// The markers of this plot; the list belongs to the widget.
    OvSpectrumMarkerList *markerList() const;
    /// The name of the marker setup last stored or loaded.
    QString markerSetup() const;
    /// Asks the host, through markerSetupRequested(), to load the setup \a name into markerList().
    void setMarkerSetup(const QString &name);
    QPen markerPen(OvSpectrumMarker::Type type) const;
    QPen maximumMarkerPen() const;
    QPen minimumMarkerPen() const;
    QPen manualMarkerPen() const;
    bool isMarkerListVisible() const;
    /// The marker legend as last drawn, measured from the top-left corner of graphRect().
    QRectF markerLegendRect() const;
    /// A marker's triangle in \a color: \a filled or black inside, and with a \a bar below or without.
    static QPixmap prepareIndicator(const QColor &color, bool filled, bool bar);

    /// In phase 1, takes over what the processor has measured since the last call.
    void advance(int phase) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    /// Resets the processor trace \a trace_id.
    void clearTrace(int trace_id);
    void clearAllTraces();
    void enableProcessorTrace(int trace_id);
    void setAverageBufferSize(uint num);
    /// Shows one trace for each trigger of the processor, and no other.
    void updateTriggerTraces();

    /// Shows or hides the vertical line that follows the sweep.
    void setEnableIndicator(bool enabled);
    /// Draws traces with fewer points than the graph has pixels as curves.
    void setSmoothLines(bool enabled);
    /// Shades the area below the traces.
    void setSmoothLinesFilled(bool enabled);
    /// Shows or hides the trace legend.
    void setTraceControlsVisible(bool visible);
    /// Shows or hides the profile's name, which exists once a widget in a scene has had a processor.
    void setProfileLabelVisible(bool visible);

    /// Gives the overlay the definition \a ci, which stays the caller's. It shows only after
    /// useDataManager(false).
    void setChannelInfo(const OvChannelInfo *ci);
    void setChannelInfoEnabled(bool status);
    /// Whether the overlay shows the channels of the processor's profile, as it does at first, or
    /// those given to setChannelInfo(). It takes effect with the next updateChannels().
    void useDataManager(bool enabled = true);
    /// Reads the channel definition again and lays the overlay out.
    void updateChannels();

    void setMarkerPen(OvSpectrumMarker::Type type, QPen pen);
    void setMaximumMarkerPen(QPen pen);
    void setMinimumMarkerPen(QPen pen);
    void setFrequencyMarkerPen(QPen pen);
    /// Shows or hides the marker legend from the next paint on.
    void setMarkerListVisible(bool visible = true);
    /// Emits openMarkerEditor().
    void requestMarkerEditor();
    /// Renders the marker symbols for the present pens.
    void preparePixmaps();

    /// Rebuilds all lines and repaints the graph.
    void updateGraphArea();
    /// Places the legend and the profile's name, rebuilds all lines and repaints the whole widget.
    void updateEverything();
    /// Makes the next advance() rebuild the traces that follow the sweeps.
    void wrapSweep();
    /// Puts \a freq and the level \a value into the tool tip.
    void onMouseOverFrequency(const OvFrequency &freq, double value);

    // The widget connects these to its processor, its traces and its legend.
    void boundaryChanged();
    void deviceChanged();
    void sweepProfileChanged();
    void onVariableChanged(vid_t vid, float previous, float current);
    void freqLogScalingChanged(bool enabled);
    void updateTraceLegendItem(QListWidgetItem *item);
    void onTraceActivated(bool enabled);
    void onTraceRenamed(QString name);

Q_SIGNALS:
    void indicatorEnabled(bool enabled);
    void averageBufferSizeChanged(int size);
    void smoothLinesEnabled(bool enabled);
    void smoothLinesFilledEnabled(bool enabled);
    void channelInfoEnabled(bool enabled);
    void markerPenChanged(OvSpectrumMarker::Type type, QPen pen);
    /// The user wants the host's marker editor.
    void openMarkerEditor();
    void markerSetupRequested(QString name);
    /// Not emitted for the traces that come and go with the processor.
    void traceAdded(OvSpectrumTrace *trace);
    void traceRemoved(OvSpectrumTrace *trace);
    /// The range, the number of points, the device or the profile has changed.
    void sweepParametersChanged();
    /// Something that the scene lists above the plot has changed.
    void updateSceneHeader();

protected:
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    /// Draws the markers and their legend; the origin of \a painter is the graph's top-left corner.
    void drawMarker(QPainter *painter);

private:
    friend class OvGraphicsSpectrumWidgetPrivate;
    const std::unique_ptr<OvGraphicsSpectrumWidgetPrivate> d;
};
