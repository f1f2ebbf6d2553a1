#include "graphics/widgets/traces/ovspectrumprocessortrace.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/ovsettings.h"

namespace {

struct TraceKind
{
    const char *name;
    void (OvSweepProcessor::*reset)();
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

constexpr struct
{
    OvSweepProcessor::TraceId id;
    const char *key;
} PenSettings[] = {
    {OvSweepProcessor::HeadTrace, "OvGraphicsSpectrumWidget/headPen"},
    {OvSweepProcessor::MaximumTrace, "OvGraphicsSpectrumWidget/maximumPen"},
    {OvSweepProcessor::DynamicMaximumTrace, "OvGraphicsSpectrumWidget/dynamicMaximumPen"},
    {OvSweepProcessor::AverageTrace, "OvGraphicsSpectrumWidget/averagePen"},
    {OvSweepProcessor::MinimumTrace, "OvGraphicsSpectrumWidget/minimumPen"},
    {OvSweepProcessor::LastFinishedTrace, "OvGraphicsSpectrumWidget/shadowPen"},
};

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
    setData(Qt::UserRole, QStringLiteral("PROC_%1").arg(traceId));
    if (traceId == OvSweepProcessor::AverageTrace)
        connect(this, &OvTraceInterface::activated, this, &OvSpectrumProcessorTrace::setAverageEnabled);
}

OvSpectrumProcessorTrace::~OvSpectrumProcessorTrace()
{
    setAverageEnabled(false);
}

QPen OvSpectrumProcessorTrace::storedPen() const
{
    for (const auto &setting : PenSettings) {
        if (setting.id == m_traceId)
            return OvSettings::value(QLatin1String(setting.key)).value<QPen>();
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
    clearLines();
    if (m_traceId != OvSweepProcessor::AverageTrace)
        return;
    if (previous)
        previous->setEnableTraceAverage(false, this);
    if (current)
        current->setEnableTraceAverage(true, this);
}

#include "moc_ovspectrumprocessortrace.cpp"
