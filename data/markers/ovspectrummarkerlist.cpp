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

/// The markers of \a type in \a markers, which are ordered by type.
std::pair<Markers::iterator, Markers::iterator> typeRange(Markers &markers, OvSpectrumMarker::Type type)
{
    struct ByType
    {
        bool operator()(const OvSpectrumMarker *marker, OvSpectrumMarker::Type t) const { return marker->type() < t; }
        bool operator()(OvSpectrumMarker::Type t, const OvSpectrumMarker *marker) const { return t < marker->type(); }
    };
    return std::equal_range(markers.begin(), markers.end(), type, ByType());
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
    bool insertInOrder(OvSpectrumMarker *marker);
    void renumber(OvSpectrumMarker::Type type);
    void makeRoomForPeaks(OvSpectrumMarker::Type type, int count);
    Markers sortedForDisplay() const;
    bool isInOrder() const;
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
    /// Raised by the held markers whenever their type, trace or index changes, by the list's own hand as well.
    bool orderMayBeOff = false;
};

namespace {

/// Tells at the end of one change of the list whether the order is still the one that the list keeps. It is if it
/// was before, since every change of the list keeps it; after a marker was changed from outside, only a look at all
/// of them can tell.
class OrderCheck
{
public:
    explicit OrderCheck(OvSpectrumMarkerListPrivate *d)
        : d(d)
        , m_wasInOrder(!d->orderMayBeOff)
    {
    }
    ~OrderCheck() { d->orderMayBeOff = !m_wasInOrder && !d->isInOrder(); }

private:
    Q_DISABLE_COPY(OrderCheck)
    OvSpectrumMarkerListPrivate *const d;
    const bool m_wasInOrder;
};

} // namespace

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

/// Puts a new \a marker where numbering its type anew would put it: behind the markers of its type on its trace,
/// while those on later traces count one further. This needs the order to be the one that the list keeps. Returns
/// false, and changes nothing, when the marker's group holds markers of other types, whose places among the others
/// the numbering would change as well.
bool OvSpectrumMarkerListPrivate::insertInOrder(OvSpectrumMarker *marker)
{
    const OvSpectrumMarker::Type type = marker->type();
    const int group = groupOf(type);
    const auto groupBegin =
        std::lower_bound(displayOrder.begin(), displayOrder.end(), group,
                         [](const OvSpectrumMarker *other, int wanted) { return groupOf(other->type()) < wanted; });
    const auto groupEnd =
        std::upper_bound(groupBegin, displayOrder.end(), group,
                         [](int wanted, const OvSpectrumMarker *other) { return wanted < groupOf(other->type()); });

    int ofType = 0;
    int onLaterTraces = 0;
    for (auto &entry : traces) {
        const auto range = typeRange(entry.second, type);
        ofType += int(range.second - range.first);
        if (entry.first > marker->trace())
            onLaterTraces += int(range.second - range.first);
    }
    if (groupEnd - groupBegin != ofType)
        return false;
    const int groupStart = int(groupBegin - displayOrder.begin());

    for (auto &entry : traces) {
        if (entry.first <= marker->trace())
            continue;
        const auto range = typeRange(entry.second, type);
        for (auto it = range.first; it != range.second; ++it)
            (*it)->setIndex((*it)->index() + 1);
    }
    Markers &own = traces[marker->trace()];
    own.insert(typeRange(own, type).second, marker);
    marker->setIndex(ofType - onLaterTraces);
    // The group holds this type alone, so its display order is by index.
    displayOrder.insert(groupStart + marker->index(), marker);
    makeRoomForPeaks(type, ofType + 1);
    return true;
}

/// Numbers the markers of \a type by trace and present index, sorting every trace and the display order anew.
void OvSpectrumMarkerListPrivate::renumber(OvSpectrumMarker::Type type)
{
    int count = 0;
    for (auto &entry : traces) {
        Markers &markers = entry.second;
        sortBy(markers, [type](const OvSpectrumMarker *marker) {
            return std::make_pair(marker->type(), marker->type() == type ? marker->index() : 0);
        });
        for (OvSpectrumMarker *marker : qAsConst(markers)) {
            if (marker->type() == type)
                marker->setIndex(count++);
        }
    }
    makeRoomForPeaks(type, count);
    displayOrder = sortedForDisplay();
}

/// Grows the buffer of the peaks that \a type follows when it is smaller than the \a count of such markers. Its
/// contents do not matter, since every search empties it first; resizing keeps the room of earlier growth, so that
/// adding markers one by one does not build a new buffer for every second one.
void OvSpectrumMarkerListPrivate::makeRoomForPeaks(OvSpectrumMarker::Type type, int count)
{
    if ((type == OvSpectrumMarker::Max || type == OvSpectrumMarker::pMax) && maxima.count() < count)
        maxima.resize(maxima.count() + PeakBufferStep);
    if ((type == OvSpectrumMarker::Min || type == OvSpectrumMarker::pMin) && minima.count() < count)
        minima.resize(minima.count() + PeakBufferStep);
}

Markers OvSpectrumMarkerListPrivate::sortedForDisplay() const
{
    Markers markers;
    for (const auto &entry : traces)
        markers += entry.second;
    sortBy(markers, [](const OvSpectrumMarker *marker) {
        return std::make_tuple(groupOf(marker->type()), marker->trace(), marker->index());
    });
    return markers;
}

/// Whether each trace is ordered by type and index, the markers of each type are numbered from 0 over the traces in
/// that order, and the display order runs by group, trace, index and type, as sorting everything anew would leave it.
bool OvSpectrumMarkerListPrivate::isInOrder() const
{
    QHash<int, int> nextIndex;
    int held = 0;
    for (const auto &entry : traces) {
        const Markers &markers = entry.second;
        for (int i = 0; i < markers.count(); ++i) {
            const OvSpectrumMarker *marker = markers.at(i);
            if (marker->trace() != entry.first || marker->index() != nextIndex[marker->type()]++)
                return false;
            if (i > 0 && markers.at(i - 1)->type() > marker->type())
                return false;
        }
        held += markers.count();
    }
    const auto displayKey = [](const OvSpectrumMarker *marker) {
        return std::make_tuple(groupOf(marker->type()), marker->trace(), marker->index(), marker->type());
    };
    const auto outOfOrder = [displayKey](const OvSpectrumMarker *a, const OvSpectrumMarker *b) {
        return !(displayKey(a) < displayKey(b));
    };
    return held == displayOrder.count()
           && std::adjacent_find(displayOrder.cbegin(), displayOrder.cend(), outOfOrder) == displayOrder.cend();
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

    const OrderCheck check(d.get());
    marker->setTrace(trace);
    marker->setTargetFrequency(frequency);
    marker->watchOrder(&d->orderMayBeOff);
    // Sorting everything for each new marker would make a template of many markers take minutes.
    if (d->orderMayBeOff || !d->insertInOrder(marker.get())) {
        d->appendAsLast(marker.get());
        d->renumber(type);
    }
    return marker.release();
}

int OvSpectrumMarkerList::removeMarker(OvSpectrumMarker *marker)
{
    const OrderCheck check(d.get());
    if (!d->takeFromTrace(marker))
        return -1;
    for (OvSpectrumMarker *other : qAsConst(d->displayOrder)) {
        if (other->referenceMarker() == marker)
            other->setReferenceMarker(nullptr);
    }
    d->renumber(marker->type());
    delete marker;
    return 0;
}

void OvSpectrumMarkerList::changeMarkerTrace(OvSpectrumMarker *marker, int trace)
{
    const OrderCheck check(d.get());
    if (!d->takeFromTrace(marker))
        return;
    marker->setTrace(trace);
    d->traces[trace].append(marker);
    d->renumber(marker->type());
}

void OvSpectrumMarkerList::changeMarkerType(OvSpectrumMarker *marker, OvSpectrumMarker::Type type)
{
    const OrderCheck check(d.get());
    if (groupOf(type) == NoGroup || !d->takeFromTrace(marker))
        return;
    d->renumber(marker->type());
    marker->setType(type);
    d->appendAsLast(marker);
    d->renumber(type);
}

void OvSpectrumMarkerList::clear()
{
    qDeleteAll(d->displayOrder);
    d->displayOrder.clear();
    d->traces.clear();
    d->orderMayBeOff = false;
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
    return d->sortedForDisplay();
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
    const OrderCheck check(d.get());
    d->renumber(type);
}

void OvSpectrumMarkerList::updateBufferSizes(int maxima, int minima)
{
    if (maxima >= 0)
        d->maxima = QVector<OvMeasurementValue>(maxima);
    if (minima >= 0)
        d->minima = QVector<OvMeasurementValue>(minima);
}
