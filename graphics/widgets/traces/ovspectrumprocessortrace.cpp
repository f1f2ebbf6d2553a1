/*
 * Shows one trace of a sweep processor, chosen by its id, and asks the processor for the points at
 * each sweepData() call. Name, restart function and pen come from tables looked up by that id. The
 * average trace also tells the processor whether it needs averaging: when it is activated or
 * deactivated, when the processor changes, and on destruction.
 */
#include "graphics/widgets/traces/ovspectrumprocessortrace.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/ovsettings.h"

#include <QPen>

namespace {

struct TraceKind
{
    const char *name;
    // Null for traces without a restart function; reset() tests for this before the call.
    void (OvSweepProcessor::*reset)();
    // The answer of canReset(), on which OvTraceInterface::setActive() restarts a trace. Clear
    // Write has a restart function but false here, so activating it does not restart it.
    bool gathers;
};

/// By trace id.
constexpr TraceKind TraceKinds[OvSweepProcessor::TraceCount] = {
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "Clear Write"), &OvSweepProcessor::resetHeadData, false},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "Max Hold"), &OvSweepProcessor::resetMaximum, true},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "Average"), &OvSweepProcessor::resetTraceAverage, true},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "Min Hold"), &OvSweepProcessor::resetMinimum, true},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "Shadow"), nullptr, false},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "Clear Write (min)"), nullptr, false},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "ZL 3D X-Axis"), nullptr, false},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "ZL 3D Y-Axis"), nullptr, false},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "ZL 3D Z-Axis"), nullptr, false},
    {QT_TRANSLATE_NOOP("OvSpectrumProcessorTrace", "Dyn. Max Hold"), &OvSweepProcessor::resetDynamicMaximum, true},
};

/// Without a key in the settings a trace keeps the colour that it has in the examples' defaults,
/// so that nothing is drawn black on the black plot.
constexpr struct
{
    // Entries are found by comparing this id, not by position, so their order is free and traces
    // without a stored pen are simply absent.
    OvSweepProcessor::TraceId id;
    const char *key;
    QRgb fallback;
} PenSettings[] = {
    {OvSweepProcessor::HeadTrace, "OvGraphicsSpectrumWidget/headPen", qRgb(0, 224, 0)},
    {OvSweepProcessor::MaximumTrace, "OvGraphicsSpectrumWidget/maximumPen", qRgb(255, 48, 48)},
    {OvSweepProcessor::DynamicMaximumTrace, "OvGraphicsSpectrumWidget/dynamicMaximumPen", qRgb(255, 140, 0)},
    {OvSweepProcessor::AverageTrace, "OvGraphicsSpectrumWidget/averagePen", qRgb(240, 192, 64)},
    {OvSweepProcessor::MinimumTrace, "OvGraphicsSpectrumWidget/minimumPen", qRgb(208, 0, 208)},
    {OvSweepProcessor::LastFinishedTrace, "OvGraphicsSpectrumWidget/shadowPen", qRgb(150, 150, 170)},
};

// An id outside the table, such as -1, gives an entry with null pointers and false, so callers
// need no range check but must test the pointers.
TraceKind kindOf(int traceId)
{
    return traceId >= 0 && traceId < OvSweepProcessor::TraceCount ? TraceKinds[traceId] : TraceKind{};
}

} // namespace

OvSpectrumProcessorTrace::OvSpectrumProcessorTrace(int traceId, QObject *parent)
    : OvSpectrumTrace(parent)
    , m_traceId(traceId)
{
    const char *name = kindOf(traceId).name;
    setText(name ? tr(name) : tr("processor trace %1").arg(traceId));
    // Replaces the random UUID set by the base constructor, so identity() depends on the trace id
    // alone: id 1 gives PROC_1 in every run.
    setData(Qt::UserRole, QStringLiteral("PROC_%1").arg(traceId));
    if (traceId == OvSweepProcessor::AverageTrace)
        connect(this, &OvTraceInterface::activated, this, &OvSpectrumProcessorTrace::setAverageEnabled);
}

OvSpectrumProcessorTrace::~OvSpectrumProcessorTrace()
{
    // The request for the average carries this object's address, so it is withdrawn while the
    // object still exists.
    setAverageEnabled(false);
}

QPen OvSpectrumProcessorTrace::storedPen() const
{
    for (const auto &setting : PenSettings) {
        if (setting.id == m_traceId)
            return OvSettings::value(QLatin1String(setting.key), QPen(QColor(setting.fallback))).value<QPen>();
    }
    return {};
}

bool OvSpectrumProcessorTrace::canReset() const
{
    return kindOf(m_traceId).gathers;
}

OvSweep OvSpectrumProcessorTrace::sweepData() const
{
    return processor() ? processor()->trace(m_traceId) : ownSweep();
}

void OvSpectrumProcessorTrace::reset()
{
    // The signal below goes out even without a processor or a restart function. The lines are not
    // cleared here.
    const auto resetInProcessor = kindOf(m_traceId).reset;
    if (processor() && resetInProcessor)
        (processor()->*resetInProcessor)();
    Q_EMIT resetTriggered();
}

void OvSpectrumProcessorTrace::setAverageEnabled(bool enabled)
{
    if (processor())
        processor()->setEnableTraceAverage(enabled, this);
}

void OvSpectrumProcessorTrace::processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current)
{
    // The lines were made from the previous processor's points.
    clearLines();
    if (m_traceId != OvSweepProcessor::AverageTrace)
        return;
    // The request for the average belongs to one processor, so it is withdrawn from the old one
    // and made to the new one. Either may be null.
    if (previous)
        previous->setEnableTraceAverage(false, this);
    if (current)
        current->setEnableTraceAverage(true, this);
}

#include "moc_ovspectrumprocessortrace.cpp"
