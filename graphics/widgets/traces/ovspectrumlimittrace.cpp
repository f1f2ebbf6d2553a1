/*
 * Samples a limit into a sweep of its own and shows that as a static trace, so drawing does not go
 * back to the limit. setLimit() fills curve, label, text and pen. When the limit is destroyed,
 * showNoLimit() empties the trace but leaves the name, and the data manager's next change signal
 * leads to renewLimit(), which looks up a successor by it.
 */
#include "graphics/widgets/traces/ovspectrumlimittrace.h"

#include "core/sweep/limits/ovlimit.h"
#include "data/manager/ovdatamanager.h"

#include <set>

namespace {

/// The corners of \a limit, both sides of its steps, and frequencies in between that lie close
/// together at the low end, so that the curve also holds on a logarithmic axis.
std::set<OvFrequency> sampleFrequencies(const OvLimit &limit)
{
    constexpr double StepGrowth = 1.5;

    std::set<OvFrequency> frequencies;
    const QList<OvFrequency> corners = limit.checkPointFrequencies();
    for (const OvFrequency &corner : corners) {
        // A corner listed twice is a step: the second insert fails, and a sample 1 Hz higher takes
        // the level beyond it. 100 MHz listed twice gives samples at 100 MHz and 100 MHz + 1 Hz.
        const bool isStep = !frequencies.insert(corner).second;
        if (isStep)
            frequencies.insert(corner + OvFrequency(1, OvFrequency::Hz));
    }

    const OvFrequency end = limit.end();
    OvFrequency step(1, limit.begin().autoUnit());
    // The end itself is left out here and gets a sample only if it is among the corners.
    for (OvFrequency frequency = limit.begin(); frequency < end; frequency += step) {
        frequencies.insert(frequency);
        if (step.autoUnit() != end.autoUnit())
            step *= StepGrowth;
    }
    return frequencies;
}

OvSweep curveOf(const OvLimit &limit)
{
    OvSweep curve;
    for (const OvFrequency &frequency : sampleFrequencies(limit))
        curve.append(OvMeasurementValue(limit.value(frequency), limit.measureUnit(), frequency, curve.size()));
    return curve;
}

} // namespace

OvSpectrumLimitTrace::OvSpectrumLimitTrace(const OvLimit *limit, QObject *parent)
    : OvSpectrumTrace(parent)
{
    // setLimit() returns early for null while m_limit is null, so the placeholder text has to be
    // set first.
    showNoLimit();
    setLimit(limit);
    connect(OvDataManager::instance(), &OvDataManager::limitDataChanged, this, [this] {
        if (!m_limit)
            renewLimit();
    });
}

OvSpectrumLimitTrace::~OvSpectrumLimitTrace() = default;

const OvLimit *OvSpectrumLimitTrace::limit() const
{
    return m_limit;
}

void OvSpectrumLimitTrace::setLimit(const OvLimit *limit)
{
    // Clearing the name makes renewLimit() look for nothing. This precedes the comparison because
    // m_limit is already null after a limit was destroyed.
    if (!limit)
        m_limitName.clear();
    if (limit == m_limit)
        return;

    // Otherwise the end of the former limit would empty the trace while it shows the new one.
    disconnect(m_limitWatch);
    m_limit = limit;
    if (!limit) {
        showNoLimit();
        return;
    }
    m_limitName = limit->name();
    m_limitWatch = connect(limit, &QObject::destroyed, this, &OvSpectrumLimitTrace::showNoLimit);
    showLimit(*limit);
}

bool OvSpectrumLimitTrace::isStatic() const
{
    return true;
}

OvSweep OvSpectrumLimitTrace::sweepData() const
{
    return ownSweep();
}

void OvSpectrumLimitTrace::showLimit(const OvLimit &limit)
{
    clearLines();
    setOwnSweep(curveOf(limit));
    setLabel(limit.name());
    setText(tr("Limit %1").arg(limit.name()));

    const QColor color(limit.color());
    setLinePen(QPen(color.isValid() ? color : QColor(Qt::cyan)));
}

void OvSpectrumLimitTrace::showNoLimit()
{
    clearLines();
    setOwnSweep(OvSweep());
    setLabel(QString());
    setText(tr("Limit: ---"));
}

void OvSpectrumLimitTrace::renewLimit()
{
    if (m_limitName.isEmpty())
        return;
    if (const OvLimit *successor = OvDataManager::instance()->getLimitForName(m_limitName))
        setLimit(successor);
    Q_EMIT renamed(text());
    Q_EMIT resetTriggered();
}

#include "moc_ovspectrumlimittrace.cpp"
