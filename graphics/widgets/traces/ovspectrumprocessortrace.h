#pragma once

#include "core/sweep/processor/ovsweepprocessorinterface.h"
#include "graphics/widgets/traces/ovspectrumtrace.h"

/// Shows one of the traces that a sweep processor keeps.
class OVGRAPHICS_EXPORT OvSpectrumProcessorTrace : public OvSpectrumTrace, public OvSweepProcessorInterface
{
    Q_OBJECT

public:
    /// \a traceId is the number for OvSweepProcessor::trace().
    explicit OvSpectrumProcessorTrace(int traceId, QObject *parent = nullptr);
    ~OvSpectrumProcessorTrace() override;

    int traceId() const { return m_traceId; }
    /// The pen that the settings give this trace in every plot, under OvGraphicsSpectrumWidget/ and
    /// the key headPen, maximumPen, dynamicMaximumPen, averagePen, minimumPen or shadowPen. Without
    /// the key the pen is one pixel wide, in green (0, 224, 0), red (255, 48, 48), orange
    /// (255, 140, 0), yellow (240, 192, 64), magenta (208, 0, 208) or grey (150, 150, 170) in that
    /// order; a value that is no pen gives the default pen. Other traces have no such key.
    QPen storedPen() const;

    /// True for the held and averaged traces.
    bool canReset() const override;
    OvSweep sweepData() const override;

public Q_SLOTS:
    /// Starts the trace anew in the processor.
    void reset() override;
    /// Tells the processor whether this trace needs the average.
    void setAverageEnabled(bool enabled);
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;

private:
    const int m_traceId;
};
