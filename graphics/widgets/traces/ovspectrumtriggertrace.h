#pragma once

#include "core/values/triggers/ovtrigger.h"
#include "graphics/widgets/traces/ovspectrumlimittrace.h"

/// Shows the threshold of a trigger, with its hits and its restart countdown in the label.
class OVGRAPHICS_EXPORT OvSpectrumTriggerTrace : public OvSpectrumLimitTrace
{
    Q_OBJECT

public:
    explicit OvSpectrumTriggerTrace(const OvTrigger &trigger, QObject *parent = nullptr);

    OvTrigger trigger() const { return m_trigger; }

    bool canReset() const override;
    bool isStatic() const override;
    /// Red while the trigger is armed, yellow once it has fired, grey while it is off.
    QPen linePen() const override;
    OvSweep sweepData() const override;

    /// Refreshes the state and rebuilds all lines; leaves none while the processor's triggers are
    /// off. OvTraceInterface::updateLines() does not lead here.
    virtual void updateLines(OvGraphicsRasterWidget *widget, int from = 0, int to = LastPoint);

public Q_SLOTS:
    /// Clears the trigger's hits and starts its restart time anew.
    void reset() override;
    /// Takes threshold, label and legend text from the trigger as it is now.
    void updateState();

protected:
    /// Also hands the reloaded limit to the trigger.
    void renewLimit() override;

private:
    OvSweep currentThreshold() const;

    OvTrigger m_trigger;
    OvSweep m_threshold;
};
