#include "data/markers/ovspectrummarkerlist.h"

#include "core/sweep/ovsweep.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/ovdatalogging_p.h"

#include <QHash>
#include <QSettings>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

using Markers = QList<OvSpectrumMarker *>;

namespace {

/// The peak buffers start with this size and grow by it.
constexpr int PeakBufferStep = 2;
/// How many peaks findPeakFrequency() chooses from.
constexpr int NeighbourPeakCount = 20;

namespace Key {
const QLatin1String Array("Marker");
const QLatin1String Enabled("Enabled");
const QLatin1String Type("Type");
const QLatin1String Trace("Trace");
const QLatin1String TargetFrequency("TargetFrequency");
const QLatin1String DisplayOptions("DisplayOptions");
const QLatin1String Reference("ReferenceMarkerIndex");
} // namespace Key

const QLatin1String AnonymousSetup("-");

OvSpectrumMarkerList::CounterGroup groupOf(OvSpectrumMarker::Type type)
{
    switch (type) {
    case OvSpectrumMarker::pMax:
    case OvSpectrumMarker::Max:
    case OvSpectrumMarker::fMax:
        return OvSpectrumMarkerList::MaximumGroup;
    case OvSpectrumMarker::pMin:
    case OvSpectrumMarker::Min:
    case OvSpectrumMarker::fMin:
        return OvSpectrumMarkerList::MinimumGroup;
    case OvSpectrumMarker::Std:
        return OvSpectrumMarkerList::StdGroup;
    case OvSpectrumMarker::Cal:
        return OvSpectrumMarkerList::CalGroup;
    }
    return OvSpectrumMarkerList::NoGroup;
}

template<typename KeyOf>
void sortBy(Markers &markers, KeyOf key)
{
    std::stable_sort(markers.begin(), markers.end(),
                     [key](const OvSpectrumMarker *a, const OvSpectrumMarker *b) { return key(a) < key(b); });
}

bool followsPeak(const OvSpectrumMarker *marker)
{
    return marker->type() == OvSpectrumMarker::Max || marker->type() == OvSpectrumMarker::Min;
}

/// Powers add up as they are; field strengths, voltages and currents add up by their squares.
bool isPowerUnit(int unitId)
{
    return unitId == EMU_WATT || unitId == EMU_WM2 || unitId == EMU_WCM2;
}

OvMeasurementValue interpolate(const OvMeasurementValue &low, const OvMeasurementValue &high,
                               const OvFrequency &frequency)
{
    const double share = 1.0 - (high.frequency - frequency) / (high.frequency - low.frequency);
    const auto between = [share](double a, double b) { return a + share * (b - a); };
    // Timestamps wrap around, and so does their difference.
    const quint32 timestamp = low.timestamp + quint32(share * quint32(high.timestamp - low.timestamp));
    return OvMeasurementValue(between(low.value, high.value), low.unitId, frequency, timestamp,
                              between(low.extra, high.extra));
}

/// The point of the trace \a values at \a frequency; empty if the trace does not cover it.
OvMeasurementValue pointAt(const QList<OvMeasurementValue> &values, const OvFrequency &frequency)
{
    for (int i = 1; i < values.count(); ++i) {
        const OvMeasurementValue &low = values.at(i - 1);
        const OvMeasurementValue &high = values.at(i);
        if (frequency == low.frequency)
            return low;
        if (frequency == high.frequency)
            return high;
        if (low.frequency < frequency && frequency < high.frequency)
            return interpolate(low, high, frequency);
    }
    return OvMeasurementValue();
}

/// Puts \a marker on \a peak, which is empty if none was found. Returns whether that counts as a change.
bool moveToPeak(OvSpectrumMarker *marker, const OvMeasurementValue &peak)
{
    const OvMeasurementValue &present = marker->value();
    if (!peak.isEmpty() && peak.value == present.value && peak.frequency == present.frequency)
        return false;
    marker->setValue(peak);
    return true;
}

bool liesInDirection(const OvFrequency &candidate, const OvFrequency &origin, Qt::LayoutDirection direction)
{
    switch (direction) {
    case Qt::LeftToRight:
        return candidate > origin;
    case Qt::RightToLeft:
        return candidate < origin;
    case Qt::LayoutDirectionAuto:
        break;
    }
    return candidate != origin;
}

} // namespace

class OvSpectrumMarkerListPrivate
{
public:
    bool takeFromTrace(OvSpectrumMarker *marker);
    void appendAsLast(OvSpectrumMarker *marker);
    void searchPeaks(const QList<OvMeasurementValue> &values, int unit, const OvFrequency &minimumDistance);
    bool isShown(const OvFrequency &frequency) const { return frequency >= start && frequency <= stop; }

    /// Only traces that have markers. The lists are handed out by address, so they must not move.
    std::map<int, Markers> traces;
    Markers displayOrder;
    QVector<OvMeasurementValue> maxima;
    QVector<OvMeasurementValue> minima;
    QString setupName;
    QHash<int, QList<OvMeasurementValue>> lastValues;
    OvFrequency start;
    OvFrequency stop;
};

/// Compares addresses only: an undo command may pass a marker that has been deleted.
bool OvSpectrumMarkerListPrivate::takeFromTrace(OvSpectrumMarker *marker)
{
    for (auto it = traces.begin(); it != traces.end(); ++it) {
        if (!it->second.removeOne(marker))
            continue;
        if (it->second.isEmpty())
            traces.erase(it);
        return true;
    }
    return false;
}

/// Appends \a marker to its trace with an index that sorts behind the others of its type.
void OvSpectrumMarkerListPrivate::appendAsLast(OvSpectrumMarker *marker)
{
    const auto inGroup = [group = groupOf(marker->type())](const OvSpectrumMarker *other) {
        return groupOf(other->type()) == group;
    };
    marker->setIndex(int(std::count_if(displayOrder.cbegin(), displayOrder.cend(), inGroup)) + 1);
    traces[marker->trace()].append(marker);
}

void OvSpectrumMarkerListPrivate::searchPeaks(const QList<OvMeasurementValue> &values, int unit,
                                              const OvFrequency &minimumDistance)
{
    // The search writes only what it finds, and the peaks of another sweep must not pass for found.
    maxima.fill(OvMeasurementValue());
    minima.fill(OvMeasurementValue());
    OvSweep::extractPeaks(values, 1, values.count() - 1, maxima.data(), maxima.count(), minima.data(), minima.count(),
                          unit, minimumDistance);
}

OvSpectrumMarkerList::OvSpectrumMarkerList()
    : d(std::make_unique<OvSpectrumMarkerListPrivate>())
{
    updateBufferSizes(PeakBufferStep, PeakBufferStep);
}

OvSpectrumMarkerList::~OvSpectrumMarkerList()
{
    qDeleteAll(d->displayOrder);
}

OvSpectrumMarker *OvSpectrumMarkerList::addMarker(OvSpectrumMarker::Type type, int trace, const OvFrequency &frequency)
{
    if (trace < 0 || trace >= OvSweepProcessor::TraceCount) {
        qCDebug(lcOvData, "invalid trace: %d", trace);
        return nullptr;
    }
    if (groupOf(type) == NoGroup)
        return nullptr;

    auto marker = std::make_unique<OvSpectrumMarker>(type);
    if (marker->isPersistent()) {
        qCDebug(lcOvData, "obsolete marker type: %d", int(type));
        return nullptr;
    }
    if (!marker->scope() && !frequency.isNull())
        qCDebug(lcOvData, "setting frequency on non-frequency markers is undefined");

    marker->setTrace(trace);
    marker->setTargetFrequency(frequency);
    d->appendAsLast(marker.get());
    rebuildMarkerIndices(type);
    return marker.release();
}

int OvSpectrumMarkerList::removeMarker(OvSpectrumMarker *marker)
{
    if (!d->takeFromTrace(marker))
        return -1;
    for (OvSpectrumMarker *other : qAsConst(d->displayOrder)) {
        if (other->referenceMarker() == marker)
            other->setReferenceMarker(nullptr);
    }
    rebuildMarkerIndices(marker->type());
    delete marker;
    return 0;
}

void OvSpectrumMarkerList::changeMarkerTrace(OvSpectrumMarker *marker, int trace)
{
    if (!d->takeFromTrace(marker))
        return;
    marker->setTrace(trace);
    d->traces[trace].append(marker);
    rebuildMarkerIndices(marker->type());
}

void OvSpectrumMarkerList::changeMarkerType(OvSpectrumMarker *marker, OvSpectrumMarker::Type type)
{
    if (groupOf(type) == NoGroup || !d->takeFromTrace(marker))
        return;
    rebuildMarkerIndices(marker->type());
    marker->setType(type);
    d->appendAsLast(marker);
    rebuildMarkerIndices(type);
}

void OvSpectrumMarkerList::clear()
{
    qDeleteAll(d->displayOrder);
    d->displayOrder.clear();
    d->traces.clear();
    d->setupName.clear();
    updateBufferSizes(PeakBufferStep, PeakBufferStep);
}

int OvSpectrumMarkerList::listcount() const
{
    return d->displayOrder.count();
}

OvSpectrumMarker *OvSpectrumMarkerList::at(int i) const
{
    return d->displayOrder.at(i);
}

int OvSpectrumMarkerList::indexOf(OvSpectrumMarker *marker) const
{
    return d->displayOrder.indexOf(marker);
}

bool OvSpectrumMarkerList::containsMarker(OvSpectrumMarker *marker) const
{
    return d->displayOrder.contains(marker);
}

QList<OvSpectrumMarker *> OvSpectrumMarkerList::all() const
{
    Markers markers;
    for (const auto &entry : d->traces)
        markers += entry.second;
    sortBy(markers, [](const OvSpectrumMarker *marker) {
        return std::make_tuple(groupOf(marker->type()), marker->trace(), marker->index());
    });
    return markers;
}

bool OvSpectrumMarkerList::isEmpty() const
{
    return d->traces.empty();
}

bool OvSpectrumMarkerList::hasTrace(int trace) const
{
    return d->traces.count(trace) > 0;
}

QList<OvSpectrumMarker *> *OvSpectrumMarkerList::trace(int trace) const
{
    const auto it = d->traces.find(trace);
    return it == d->traces.end() ? nullptr : &it->second;
}

int OvSpectrumMarkerList::updateMarkerValues(const QList<OvMeasurementValue> &values, int trace,
                                             const OvFrequency &start, const OvFrequency &stop, int unit,
                                             const OvFrequency &minimumDistance)
{
    d->lastValues.insert(trace, values);
    d->start = start;
    d->stop = stop;

    const Markers *markers = this->trace(trace);
    if (!markers)
        return -1;
    if (std::any_of(markers->cbegin(), markers->cend(), followsPeak))
        d->searchPeaks(values, unit, minimumDistance);

    int changes = 0;
    int maximumRank = 0;
    int minimumRank = 0;
    for (OvSpectrumMarker *marker : *markers) {
        if (!marker->value().isEmpty() && !d->isShown(marker->value().frequency)) {
            marker->setValue(OvMeasurementValue());
            ++changes;
        }
        if (marker->scope() && !d->isShown(marker->targetFrequency()))
            continue;

        switch (marker->type()) {
        case OvSpectrumMarker::Max:
            changes += moveToPeak(marker, d->maxima.value(maximumRank++));
            break;
        case OvSpectrumMarker::Min:
            changes += moveToPeak(marker, d->minima.value(minimumRank++));
            break;
        case OvSpectrumMarker::Std:
        case OvSpectrumMarker::Cal:
            marker->setValue(pointAt(values, marker->targetFrequency()));
            ++changes;
            break;
        default:
            qCDebug(lcOvData, "unsupported marker type %d", int(marker->type()));
        }
    }
    return changes;
}

OvFrequency OvSpectrumMarkerList::findPeakFrequency(int trace, const OvFrequency &frequency,
                                                    Qt::LayoutDirection direction, bool maximum) const
{
    const QList<OvMeasurementValue> values = d->lastValues.value(trace);
    if (values.isEmpty())
        return OvFrequency();

    const OvFrequency from = direction == Qt::LeftToRight ? frequency : OvFrequency();
    const OvFrequency to =
        direction == Qt::RightToLeft ? frequency : values.last().frequency + OvFrequency(1, OvFrequency::Hz);
    std::array<OvMeasurementValue, NeighbourPeakCount> peaks;
    const int found =
        OvSweep::extractPeaks(values, from, to, peaks.data(), maximum ? NeighbourPeakCount : 0, peaks.data(),
                              maximum ? 0 : NeighbourPeakCount, values.first().unitId, OvFrequency());
    for (int i = 0; i < found; ++i) {
        if (liesInDirection(peaks[i].frequency, frequency, direction))
            return peaks[i].frequency;
    }
    return OvFrequency();
}

OvFrequency OvSpectrumMarkerList::findCenterFrequency() const
{
    return d->start + (d->stop - d->start) / 2.0;
}

OvMeasurementValue OvSpectrumMarkerList::getMarkerSum(int trace, const emu_entry *unit) const
{
    OvMeasurementValue sum;
    const Markers *markers = this->trace(trace);
    if (!markers)
        return sum;

    for (const OvSpectrumMarker *marker : *markers) {
        if (marker->type() != OvSpectrumMarker::Max || !marker->isEnabled() || marker->value().isEmpty())
            continue;
        OvMeasurementValue term = marker->value().convertTo(unit);
        if (!unit && !sum.isEmpty())
            term = term.convertTo(sum.unitId);
        if (!isPowerUnit(term.unitId))
            term *= term.value;
        if (term.value != 0.0)
            sum = sum.isEmpty() ? term : sum + term;
    }
    if (!isPowerUnit(sum.unitId))
        sum.value = std::sqrt(sum.value);
    return sum;
}

void OvSpectrumMarkerList::storeSetup(QSettings *settings, const QString &group)
{
    // Removing the group without a name would take all other settings with it.
    settings->remove(group.isEmpty() ? QString(Key::Array) : group);

    const Markers markers = all();
    settings->beginGroup(group);
    settings->beginWriteArray(Key::Array, markers.count());
    for (int i = 0; i < markers.count(); ++i) {
        const OvSpectrumMarker *marker = markers.at(i);
        settings->setArrayIndex(i);
        settings->setValue(Key::Enabled, marker->isEnabled());
        settings->setValue(Key::Type, int(marker->type()));
        settings->setValue(Key::Trace, marker->trace());
        settings->setValue(Key::TargetFrequency, marker->targetFrequency().intValue());
        settings->setValue(Key::DisplayOptions, int(marker->displayOptions()));
        settings->setValue(Key::Reference, markers.indexOf(marker->referenceMarker()));
    }
    settings->endArray();
    settings->endGroup();
    d->setupName = group;
}

void OvSpectrumMarkerList::loadSetup(QSettings *settings, const QString &group)
{
    constexpr int defaultOptions = OvSpectrumMarker::ShowSymbol | OvSpectrumMarker::LegendSymbol;
    QHash<int, OvSpectrumMarker *> loaded;
    QHash<OvSpectrumMarker *, int> references;

    settings->beginGroup(group);
    const int count = settings->beginReadArray(Key::Array);
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        const auto type = OvSpectrumMarker::Type(settings->value(Key::Type, int(OvSpectrumMarker::Max)).toInt());
        const auto target = OvFrequency(qint64(settings->value(Key::TargetFrequency).toULongLong()), OvFrequency::Hz);
        OvSpectrumMarker *marker = addMarker(type, settings->value(Key::Trace).toInt(), target);
        if (!marker)
            continue;
        marker->setDisplayOptions(QFlag(settings->value(Key::DisplayOptions, defaultOptions).toInt()));
        marker->setEnabled(settings->value(Key::Enabled, true).toBool());
        loaded.insert(i, marker);
        const int reference = settings->value(Key::Reference, -1).toInt();
        if (reference != i)
            references.insert(marker, reference);
    }
    settings->endArray();
    settings->endGroup();

    for (auto it = references.cbegin(); it != references.cend(); ++it)
        it.key()->setReferenceMarker(loaded.value(it.value()));
    if (group != AnonymousSetup)
        d->setupName = group;
}

QString OvSpectrumMarkerList::setupName() const
{
    return d->setupName;
}

int OvSpectrumMarkerList::counterIndex(OvSpectrumMarker *marker) const
{
    return marker ? groupOf(marker->type()) : NoGroup;
}

void OvSpectrumMarkerList::rebuildMarkerIndices(OvSpectrumMarker::Type type)
{
    int count = 0;
    for (auto &entry : d->traces) {
        Markers &markers = entry.second;
        sortBy(markers, [type](const OvSpectrumMarker *marker) {
            return std::make_pair(marker->type(), marker->type() == type ? marker->index() : 0);
        });
        for (OvSpectrumMarker *marker : qAsConst(markers)) {
            if (marker->type() == type)
                marker->setIndex(count++);
        }
    }

    if ((type == OvSpectrumMarker::Max || type == OvSpectrumMarker::pMax) && d->maxima.count() < count)
        updateBufferSizes(d->maxima.count() + PeakBufferStep, -1);
    if ((type == OvSpectrumMarker::Min || type == OvSpectrumMarker::pMin) && d->minima.count() < count)
        updateBufferSizes(-1, d->minima.count() + PeakBufferStep);
    d->displayOrder = all();
}

void OvSpectrumMarkerList::updateBufferSizes(int maxima, int minima)
{
    if (maxima >= 0)
        d->maxima = QVector<OvMeasurementValue>(maxima);
    if (minima >= 0)
        d->minima = QVector<OvMeasurementValue>(minima);
}
