// The list of traces and its legend.

#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget_p.h"

#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/widgets/spectrum/ovtracelegend_p.h"
#include "graphics/widgets/traces/ovspectrumprocessortrace.h"
#include "graphics/widgets/traces/ovspectrumreferencetrace.h"
#include "graphics/widgets/traces/ovspectrumtriggertrace.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The traces that stay in processorTraces in every mode. The axis traces below join them only
// while three axes are measured.
constexpr OvSweepProcessor::TraceId ProcessorTraces[] = {
    OvSweepProcessor::HeadTrace,    OvSweepProcessor::MaximumTrace, OvSweepProcessor::DynamicMaximumTrace,
    OvSweepProcessor::AverageTrace, OvSweepProcessor::MinimumTrace, OvSweepProcessor::LastFinishedTrace,
};

constexpr struct
{
    OvSweepProcessor::TraceId id;
    Qt::GlobalColor color;
} AxisTraces[] = {
    {OvSweepProcessor::AxisXTrace, Qt::red},
    {OvSweepProcessor::AxisYTrace, Qt::yellow},
    {OvSweepProcessor::AxisZTrace, Qt::blue},
};

/// A limit or reference trace as sessions store it: "name:1" when active, else "name:0".
struct SessionEntry
{
    // Only the last two characters are examined, so a name may contain colons: "a:b:1" gives
    // "a:b", active. Text without the suffix, such as "C:/a.csv", is taken whole and counts as
    // active.
    static SessionEntry parse(const QString &text)
    {
        const int colon = text.size() - 2;
        if (colon < 0 || text.at(colon) != QLatin1Char(':'))
            return {text, true};
        return {text.left(colon), text.endsWith(QLatin1Char('1'))};
    }

    QString toString() const { return name + QLatin1String(active ? ":1" : ":0"); }

    QString name;
    bool active;
};

template<typename List, typename Predicate>
bool anyOf(const List &list, Predicate predicate)
{
    return std::any_of(list.cbegin(), list.cend(), predicate);
}

} // namespace

// Creates the traces without putting them on the plot; processorChanged() does that. The axis
// traces get fixed colours instead of a stored pen and stay out of processorTraces for now.
void OvGraphicsSpectrumWidgetPrivate::createProcessorTraces()
{
    for (const OvSweepProcessor::TraceId id : ProcessorTraces) {
        auto *trace = new OvSpectrumProcessorTrace(id, q);
        trace->setLinePen(trace->storedPen());
        processorTraces.append(trace);
    }
    for (const auto &row : AxisTraces) {
        auto *trace = new OvSpectrumProcessorTrace(row.id, q);
        trace->setLinePen(QPen(row.color));
        axisTraces.append(trace);
    }
    // The head trace is looked up in processorTraces, so the loop above must have run. No slot of
    // the plot hears of this yet, because watchTrace() connects a trace only when it is added.
    processorTrace(OvSweepProcessor::HeadTrace)->setActive(true);
}

// Finds an axis trace only while three axes are measured; otherwise its id gives null, as an
// unknown id does. Callers have to check the result.
OvSpectrumProcessorTrace *OvGraphicsSpectrumWidgetPrivate::processorTrace(int id) const
{
    for (OvSpectrumProcessorTrace *trace : processorTraces) {
        if (trace->traceId() == id)
            return trace;
    }
    return nullptr;
}

bool OvGraphicsSpectrumWidgetPrivate::isProcessorTrace(const OvSpectrumTrace *trace) const
{
    return std::find(processorTraces.cbegin(), processorTraces.cend(), trace) != processorTraces.cend();
}

void OvGraphicsSpectrumWidgetPrivate::watchTrace(OvSpectrumTrace *trace)
{
    using Plot = OvGraphicsSpectrumWidget;

    // The check box first: while it lags behind, any change to its row would switch the trace back.
    QObject::connect(trace, &OvSpectrumTrace::activated, q, &Plot::onTraceActivated);
    QObject::connect(trace, &OvSpectrumTrace::activated, q, &Plot::updateGraphArea);
    QObject::connect(trace, &OvSpectrumTrace::resetTriggered, q, &Plot::updateGraphArea);
    QObject::connect(trace, &OvSpectrumTrace::renamed, q, &Plot::onTraceRenamed);
    // When destroyed is emitted, only the QObject part of the trace is left, so its identity is
    // copied beforehand and the pointer serves merely for comparison.
    QObject::connect(trace, &QObject::destroyed, q, [this, trace, identity = trace->identity()] {
        traces.removeOne(trace);
        traceLegend->removeRow(identity);
        q->update();
    });
}

/// Takes \a trace off the plot without a word to it or to anyone else.
void OvGraphicsSpectrumWidgetPrivate::dropTrace(OvSpectrumTrace *trace)
{
    // Also cuts the connection to destroyed, so deleting the trace later no longer touches the
    // list or the legend.
    QObject::disconnect(trace, nullptr, q, nullptr);
    traces.removeOne(trace);
    traceLegend->removeRow(trace->identity());
}

// Takes a QObject so that slots can pass sender() directly. When a slot is called without a
// signal, sender() is null and so is the result.
QListWidgetItem *OvGraphicsSpectrumWidgetPrivate::legendRowOf(QObject *trace) const
{
    const auto *spectrumTrace = qobject_cast<OvSpectrumTrace *>(trace);
    return spectrumTrace ? traceLegend->row(spectrumTrace->identity()) : nullptr;
}

QList<OvSpectrumTrace *> OvGraphicsSpectrumWidget::traces() const
{
    return d->traces;
}

// Ignores null and traces already on the plot. The signal goes out only for traces that are not in
// processorTraces at this moment, which is why callers choose whether to add to that list before
// or after this call.
void OvGraphicsSpectrumWidget::addTrace(OvSpectrumTrace *trace)
{
    if (!trace || d->traces.contains(trace))
        return;

    d->traces.append(trace);
    d->traceLegend->addRow(trace);
    d->watchTrace(trace);
    d->linesDirty = true;
    if (trace->isActive())
        updateGraphArea();
    if (!d->isProcessorTrace(trace))
        Q_EMIT traceAdded(trace);
}

// Switches the trace off while it is still connected, so that its check box follows. A processor
// trace stops there and stays on the plot, ready to be switched on again. Other traces are taken
// off but not deleted here.
void OvGraphicsSpectrumWidget::removeTrace(OvSpectrumTrace *trace)
{
    if (!d->traces.contains(trace))
        return;

    trace->setActive(false);
    updateGraphArea();
    if (d->isProcessorTrace(trace))
        return;

    // Removing the trigger leads to updateTriggerTraces(), which must not find the trace any more.
    d->dropTrace(trace);
    const auto *triggerTrace = qobject_cast<OvSpectrumTriggerTrace *>(trace);
    // When updateTriggerTraces() removes a trace because its trigger is gone, the processor no
    // longer lists the trigger and there is nothing to remove.
    if (triggerTrace && processor() && processor()->triggers().contains(triggerTrace->trigger()))
        processor()->removeTrigger(triggerTrace->trigger());
    Q_EMIT traceRemoved(trace);
}

OvSpectrumTrace *OvGraphicsSpectrumWidget::traceById(int id) const
{
    if (OvSpectrumTrace *trace = d->processorTrace(id))
        return trace;
    // An id that belongs to no processor trace yields the first other trace in the order of
    // addition, for example a limit or reference trace, whatever the id is. Null means that there
    // is no such trace either.
    for (OvSpectrumTrace *trace : qAsConst(d->traces)) {
        if (!d->isProcessorTrace(trace))
            return trace;
    }
    return nullptr;
}

bool OvGraphicsSpectrumWidget::isTraceEnabled(int id) const
{
    const OvSpectrumProcessorTrace *trace = d->processorTrace(id);
    return trace && trace->isActive();
}

void OvGraphicsSpectrumWidget::enableProcessorTrace(int trace_id)
{
    if (OvSpectrumProcessorTrace *trace = d->processorTrace(trace_id))
        trace->setActive(true);
}

// Bit n stands for the trace with id n: with traces 0 and 2 active the mask is 1 + 4 = 5. Ids
// without a processor trace leave their bit at 0.
uint OvGraphicsSpectrumWidget::processorTraceMask() const
{
    uint mask = 0;
    for (int id = 0; id < OvSweepProcessor::TraceCount; ++id) {
        if (isTraceEnabled(id))
            mask |= 1u << id;
    }
    return mask;
}

// Switches off every processor trace whose bit is 0, not only on those whose bit is 1. Bits
// without a trace have no effect.
void OvGraphicsSpectrumWidget::setProcessorTraceMask(uint mask)
{
    for (int id = 0; id < OvSweepProcessor::TraceCount; ++id) {
        if (OvSpectrumProcessorTrace *trace = d->processorTrace(id))
            trace->setActive(mask & (1u << id));
    }
}

// The emptied lines are built at once, and linesDirty makes the next advance() do a full rebuild.
// Ids without a trace are ignored, which lets clearAllTraces() run through all of them.
void OvGraphicsSpectrumWidget::clearTrace(int trace_id)
{
    OvSpectrumProcessorTrace *trace = d->processorTrace(trace_id);
    if (!trace)
        return;
    d->linesDirty = true;
    trace->reset();
    trace->updateLines(this);
}

void OvGraphicsSpectrumWidget::clearAllTraces()
{
    for (int id = 0; id < OvSweepProcessor::TraceCount; ++id)
        clearTrace(id);
}

// The way from the check box to the trace. The trace answers through onTraceActivated(), which
// sets the state that the box already has, so the exchange ends there.
void OvGraphicsSpectrumWidget::updateTraceLegendItem(QListWidgetItem *item)
{
    const QString identity = OvTraceLegend::identity(item);
    const bool checked = item->checkState() == Qt::Checked;
    for (OvSpectrumTrace *trace : traces()) {
        if (trace->identity() == identity)
            trace->setActive(checked);
    }
}

void OvGraphicsSpectrumWidget::onTraceActivated(bool enabled)
{
    if (QListWidgetItem *row = d->legendRowOf(sender()))
        row->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
}

void OvGraphicsSpectrumWidget::onTraceRenamed(QString name)
{
    if (QListWidgetItem *row = d->legendRowOf(sender()))
        row->setText(name);
}

QStringList OvGraphicsSpectrumWidget::limitTraces() const
{
    QStringList entries;
    for (const OvSpectrumLimitTrace *trace : d->tracesOfKind<OvSpectrumLimitTrace>()) {
        const QString name = trace->limitName().isEmpty() ? trace->label() : trace->limitName();
        entries.append(SessionEntry{name, trace->isActive()}.toString());
    }
    return entries;
}

void OvGraphicsSpectrumWidget::setLimitTraces(const QStringList &entries)
{
    for (const QString &text : entries) {
        const SessionEntry entry = SessionEntry::parse(text);
        // The plot is searched anew for each entry, so a limit listed twice is added once. A limit
        // already shown keeps its present state, whatever the entry says.
        const auto showsEntry = [&entry](const OvSpectrumLimitTrace *trace) {
            return trace->limit() && trace->limit()->name() == entry.name;
        };
        const OvLimit *limit = OvDataManager::instance()->getLimitForName(entry.name);
        if (!limit || anyOf(d->tracesOfKind<OvSpectrumLimitTrace>(), showsEntry))
            continue;

        auto *trace = new OvSpectrumLimitTrace(limit, this);
        addTrace(trace);
        // Set after addTrace(), when the trace is connected, so that the legend's check box and
        // the graph follow.
        trace->setActive(entry.active);
    }
}

QStringList OvGraphicsSpectrumWidget::referenceTraceFiles() const
{
    QStringList entries;
    for (const OvSpectrumReferenceTrace *trace : d->tracesOfKind<OvSpectrumReferenceTrace>()) {
        if (!trace->filename().isEmpty())
            entries.append(SessionEntry{trace->filename(), trace->isActive()}.toString());
    }
    return entries;
}

void OvGraphicsSpectrumWidget::setReferenceTraceFiles(const QStringList &entries)
{
    for (const QString &text : entries) {
        const SessionEntry entry = SessionEntry::parse(text);
        QFile file(entry.name);
        const auto showsEntry = [&file](const OvSpectrumReferenceTrace *trace) {
            return trace->filename() == file.fileName();
        };
        // Entries whose file does not exist are passed over silently, as are files already shown,
        // including those added earlier in this loop.
        if (!file.exists() || anyOf(d->tracesOfKind<OvSpectrumReferenceTrace>(), showsEntry))
            continue;

        auto *trace = new OvSpectrumReferenceTrace(OvSweep(&file, 0), this);
        trace->setLinePen(OvSpectrumReferenceTrace::getNextPen());
        trace->setFilename(file.fileName());
        // baseName() ends at the first dot: "/data/run.1.csv" becomes "Reference run".
        trace->setText(tr("Reference %1").arg(QFileInfo(file).baseName()));
        addTrace(trace);
        trace->setActive(entry.active);
    }
}

// Matches the trigger traces to the processor's triggers: first traces without a trigger go, then
// triggers without a trace get one. Without a processor the list is empty and all trigger traces
// go.
void OvGraphicsSpectrumWidget::updateTriggerTraces()
{
    const QList<OvTrigger> triggers = processor() ? processor()->triggers() : QList<OvTrigger>();
    // tracesOfKind() returns a list of its own, so removeTrace() can shorten the plot's list
    // during the loop.
    for (OvSpectrumTriggerTrace *trace : d->tracesOfKind<OvSpectrumTriggerTrace>()) {
        if (triggers.contains(trace->trigger()))
            trace->updateState();
        else
            removeTrace(trace);
    }

    for (const OvTrigger &trigger : triggers) {
        const auto showsTrigger = [&trigger](const OvSpectrumTriggerTrace *trace) {
            return trace->trigger() == trigger;
        };
        if (!anyOf(d->tracesOfKind<OvSpectrumTriggerTrace>(), showsTrigger)) {
            auto *trace = new OvSpectrumTriggerTrace(trigger, this);
            // Active before it is added, so that addTrace() already treats it as a visible trace.
            trace->setActive(true);
            addTrace(trace);
        }
    }
    updateGraphArea();
}
