/*
 * Shows the threshold of a trigger, using the limit trace it derives from for thresholds that come
 * from a limit. updateLines() first calls updateState(), which copies limit, threshold and texts
 * from the trigger, and then rebuilds the lines from that copy. Changes in the trigger therefore
 * show with the next update.
 */
#include "graphics/widgets/traces/ovspectrumtriggertrace.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

OvSpectrumTriggerTrace::OvSpectrumTriggerTrace(const OvTrigger &trigger, QObject *parent)
    : OvSpectrumLimitTrace(nullptr, parent)
    , m_trigger(trigger)
{
    updateState();
}

bool OvSpectrumTriggerTrace::canReset() const
{
    return true;
}

bool OvSpectrumTriggerTrace::isStatic() const
{
    return false;
}

QPen OvSpectrumTriggerTrace::linePen() const
{
    // Tested before the hits, so a trigger that has fired but is enabled again is red, not yellow.
    if (m_trigger.isEnabled())
        return QPen(Qt::red);
    return QPen(m_trigger.hitCount() > 0 ? Qt::yellow : Qt::gray);
}

OvSweep OvSpectrumTriggerTrace::sweepData() const
{
    return m_threshold;
}

void OvSpectrumTriggerTrace::updateLines(OvGraphicsRasterWidget *widget, int, int)
{
    updateState();
    if (widget && widget->processor() && widget->processor()->isTriggersEnabled())
        _updateLines(widget, 0, LastPoint);
    else
        clearLines();
}

void OvSpectrumTriggerTrace::reset()
{
    m_trigger.reset(m_trigger.isSwitchedOn());
    Q_EMIT resetTriggered();
}

void OvSpectrumTriggerTrace::updateState()
{
    // Must come before currentThreshold(), which reads the limit and the curve that this call
    // sets. The label and text it sets are replaced below.
    setLimit(m_trigger.limit());
    m_threshold = currentThreshold();

    const QString kind = m_trigger.isMatchLessThan() ? tr("Minimum") : tr("Maximum");
    const int waitMs = m_trigger.restartTimeoutRemaining();
    // Rounded to whole seconds: 1600 ms shows as 2s, 400 ms as 0s.
    const QString restart = waitMs > 0 ? tr(" (restarting in %1s)").arg(qRound(waitMs / 1000.0)) : QString();
    // One arg() call fills all places at once, so a percent sign in the trigger's label is not
    // taken for a place.
    setLabel(
        tr("Trigger %2 (%1): Hits %3%4").arg(kind, m_trigger.label(), QString::number(m_trigger.hitCount()), restart));
    setText(tr("%1 Trigger %2").arg(kind, m_trigger.label()));

    // This runs for every frame, and setting a pen reads the settings.
    if (OvSpectrumLimitTrace::linePen().color() != Qt::gray)
        setLinePen(QPen(Qt::gray));
}

OvSweep OvSpectrumTriggerTrace::currentThreshold() const
{
    // The first source that applies wins: nothing while a limit is awaited, then the trigger's
    // reference sweep, then the limit's curve, and last a level line through two points.
    if (m_trigger.isWaitingForLimit())
        return OvSweep();
    const OvSweep reference = m_trigger.reference();
    if (!reference.isEmpty())
        return reference;
    if (limit())
        return ownSweep();

    const bool ranged = m_trigger.isMatchFrequency();
    const OvFrequency start = ranged ? m_trigger.startFrequency() : OvFrequency();
    const OvFrequency stop = ranged ? m_trigger.stopFrequency() : OvFrequency(10, OvFrequency::GHz);
    const int unitId = m_trigger.measureUnit() ? m_trigger.measureUnit()->id : EMU_DBM;
    return OvSweep(
        {OvMeasurementValue(m_trigger.value(), unitId, start), OvMeasurementValue(m_trigger.value(), unitId, stop)});
}

void OvSpectrumTriggerTrace::renewLimit()
{
    // Asks the trigger, not the name kept by the base class, because updateState() clears that
    // name whenever it passes on a null limit.
    if (!m_trigger.isWaitingForLimit())
        return;
    if (const OvLimit *successor = OvDataManager::instance()->getLimitForName(m_trigger.limitName()))
        m_trigger.setLimit(successor);
    // Runs after the trigger has its new limit, so that the threshold is taken from it.
    updateState();
    Q_EMIT resetTriggered();
}

#include "moc_ovspectrumtriggertrace.cpp"
