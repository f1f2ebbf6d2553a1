// Where a corrected point goes: the head sweep, the held traces and the average.

#include "core/sweep/processor/ovsweepprocessor_p.h"

#include "core/ovcorelogging_p.h"

#include <QVector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr int AtEnd = -1;
// Longer windows are scanned: their candidates would take more memory than the history itself.
constexpr unsigned int LongestSlidingWindow = 1024;
// Of longer sweeps only the levels are kept flat, which the average needs.
constexpr int LongestSweepKeptWhole = 4096;

inline bool hasIndex(const OvSweep &trace, int index)
{
    return uint(index) < uint(trace.count());
}

// Out of the way of the writes in place, which are what nearly every point does.
Q_NEVER_INLINE void appendTo(OvSweep &trace, const OvMeasurementValue &point)
{
    trace.append(point);
}

inline void replaceOrAppend(OvSweep &trace, int index, const OvMeasurementValue &point)
{
    if (hasIndex(trace, index))
        trace[index] = point;
    else
        appendTo(trace, point);
}

inline void raiseLevel(OvSweep &trace, int index, double level)
{
    if (hasIndex(trace, index) && level > trace.at(index).value)
        trace[index].value = level;
}

inline void lowerLevel(OvSweep &trace, int index, double level)
{
    if (hasIndex(trace, index) && level < trace.at(index).value)
        trace[index].value = level;
}

/// The mean of several sweeps, position by position, in the units of the trace it is meant for.
///
/// Each position counts only the sweeps that reach it, so that a sweep that was cut short does not
/// pull the rest toward zero.
class SweepMean
{
public:
    explicit SweepMean(OvSweep &trace, std::vector<double> &sums, std::vector<int> &endsAt, std::vector<int> &units)
        : m_trace(trace)
        , m_sums(sums)
        , m_endsAt(endsAt)
        , m_units(units)
    {
        const std::size_t count = std::size_t(trace.count());
        m_sums.assign(count, 0.0);
        m_endsAt.assign(count + 1, 0);
        m_units.resize(count);
        int *unit = m_units.data();
        bool uniform = true;
        for (const OvMeasurementValue &point : qAsConst(trace)) {
            *unit = point.unitId;
            uniform = uniform && *unit == m_units.front();
            ++unit;
        }
        if (count > 0)
            m_unitId = uniform ? m_units.front() : MixedUnits;
    }

    /// Adds \a sweep, whose levels are also given flat in \a flat if they are at hand.
    void add(const OvSweep &sweep, const OvSweepProcessorPrivate::FinishedLevels *flat = nullptr)
    {
        for (int i = int(m_units.size()); i < sweep.count(); ++i) {
            m_trace.append(sweep.at(i));
            m_sums.push_back(0.0);
            m_endsAt.push_back(0);
            noteUnit(sweep.at(i).unitId);
        }
        const std::size_t count = std::size_t(sweep.count());
        ++m_endsAt[count];
        ++m_added;

        if (flat && flat->unitId >= 0 && flat->unitId == m_unitId) {
            // No point needs converting: the levels are added later, several sweeps in one pass.
            m_pending[m_pendingCount++] = {flat->levels.data(), count};
            if (m_pendingCount == MaximumPending)
                addPending();
            return;
        }
        addPending();
        double *sum = m_sums.data();
        for (std::size_t i = 0; i < count; ++i)
            sum[i] += sweep.at(int(i)).convertTo(m_units[i]).value;
    }

    /// Writes the mean levels into the trace. Positions that no sweep reached keep theirs.
    void store()
    {
        addPending();
        int reaching = m_added;
        auto point = m_trace.begin(); // the one check for sharing
        for (std::size_t i = 0; i < m_sums.size(); ++i, ++point) {
            reaching -= m_endsAt[i];
            if (reaching > 0)
                point->value = m_sums[i] / reaching;
        }
    }

private:
    static constexpr int NoUnitYet = -2;
    static constexpr int MixedUnits = -1;
    static constexpr int MaximumPending = 4;

    struct Levels
    {
        const double *levels;
        std::size_t count;
    };

    /// Adds the levels that wait, each position's in the order of their sweeps, as one at a time would.
    void addPending()
    {
        if (m_pendingCount == 0)
            return;
        double *sum = m_sums.data();
        std::size_t done = 0;
        if (m_pendingCount == MaximumPending) {
            const Levels *pending = m_pending.data();
            done = std::min({pending[0].count, pending[1].count, pending[2].count, pending[3].count});
            addFour(sum, pending[0].levels, pending[1].levels, pending[2].levels, pending[3].levels, done);
        }
        for (int k = 0; k < m_pendingCount; ++k) {
            const double *level = m_pending[std::size_t(k)].levels;
            for (std::size_t i = done; i < m_pending[std::size_t(k)].count; ++i)
                sum[i] += level[i];
        }
        m_pendingCount = 0;
    }

    static void addFour(double *sum, const double *a, const double *b, const double *c, const double *d,
                        std::size_t count)
    {
        std::size_t i = 0;
#ifdef __SSE2__
        // Two positions at a time. The sums are rounded as in the loop below, step by step.
        for (; i + 2 <= count; i += 2) {
            __m128d total = _mm_loadu_pd(sum + i);
            total = _mm_add_pd(total, _mm_loadu_pd(a + i));
            total = _mm_add_pd(total, _mm_loadu_pd(b + i));
            total = _mm_add_pd(total, _mm_loadu_pd(c + i));
            total = _mm_add_pd(total, _mm_loadu_pd(d + i));
            _mm_storeu_pd(sum + i, total);
        }
#endif
        for (; i < count; ++i)
            sum[i] = sum[i] + a[i] + b[i] + c[i] + d[i];
    }

    void noteUnit(int unitId)
    {
        m_units.push_back(unitId);
        if (m_unitId == NoUnitYet)
            m_unitId = unitId;
        else if (m_unitId != unitId)
            m_unitId = MixedUnits;
    }

    OvSweep &m_trace;
    std::vector<double> &m_sums;
    /// How many of the sweeps end at each position, so that the sweeps reaching a position need not be counted there.
    std::vector<int> &m_endsAt;
    std::vector<int> &m_units;
    int m_added = 0;
    int m_unitId = NoUnitYet; ///< Of every position, or MixedUnits.
    std::array<Levels, MaximumPending> m_pending;
    int m_pendingCount = 0;
};

void flattenToMean(OvSweep &trace)
{
    double sum = 0.0;
    for (const OvMeasurementValue &point : qAsConst(trace))
        sum += point.value;
    for (OvMeasurementValue &point : trace)
        point.value = sum / trace.count();
}

} // namespace

const OvSweep &OvSweepProcessor::trace(int id) const
{
    if (id == AverageTrace && d->averageConsumers.isEmpty() && !std::exchange(d->averageMisuseTold, true))
        qCWarning(lcOvCore, "WARNING: average requested but not enabled");
    return d->trace(id);
}

const OvSweep &OvSweepProcessorPrivate::trace(int id) const
{
    switch (id) {
    case OvSweepProcessor::MaximumTrace:
        return maximum;
    case OvSweepProcessor::AverageTrace:
        return average;
    case OvSweepProcessor::MinimumTrace:
        return minimum;
    case OvSweepProcessor::LastFinishedTrace:
        return groupCounter > 1 && !history.isEmpty() ? history.last() : head;
    case OvSweepProcessor::SecondaryTrace:
        return secondary.isEmpty() ? head : secondary;
    case OvSweepProcessor::AxisXTrace:
    case OvSweepProcessor::AxisYTrace:
    case OvSweepProcessor::AxisZTrace:
        return axisTraces[id - OvSweepProcessor::AxisXTrace];
    case OvSweepProcessor::DynamicMaximumTrace:
        return dynamicMaximum;
    default:
        return head;
    }
}

/// The traces whose positions correspond to those of the head sweep, that one included.
std::array<OvSweep *, 9> OvSweepProcessorPrivate::positionalTraces()
{
    return {&head,           &secondary,     &maximum,       &minimum,      &average,
            &dynamicMaximum, &axisTraces[0], &axisTraces[1], &axisTraces[2]};
}

/// Sorts the head sweep by frequency, and the other traces along with it.
void OvSweepProcessorPrivate::sortTraces()
{
    if (std::is_sorted(head.cbegin(), head.cend(), frequencyLessThan))
        return;
    dynamicMaximumSources.clear();

    QVector<int> order(head.count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return frequencyLessThan(head.at(a), head.at(b)); });
    for (OvSweep *trace : positionalTraces()) {
        if (trace->count() != order.count())
            continue;
        const OvSweep unsorted = *trace;
        for (int i = 0; i < order.count(); ++i)
            (*trace)[i] = unsorted.at(order.at(i));
    }
}

/// Returns false if the point does not fit the group's sweeps, which starts a new group.
bool OvSweepProcessorPrivate::place(Reading &reading)
{
    if (!imageReference.isEmpty())
        q->suppressImage(imageReference, reading.point);
    if (reading.timeDomain) {
        placeTimeDomainPoint(reading);
        return true;
    }

    const OvFrequency &frequency = reading.point.frequency;
    const bool atLast = !head.isEmpty() && frequency == head.constLast().frequency;
    if (atLast) {
        headPosition = head.count() - 1;
        if (lastPointRead)
            mergeRepeatedPoint(reading);
        else
            overwritePoint(reading);
        lastPointRead = true;
    } else if (head.isEmpty() || !overwriting || frequency > head.constLast().frequency) {
        headPosition = head.count();
        appendPoint(reading);
        lastPointRead = true;
    } else if (seekHead(frequency)) {
        overwritePoint(reading);
    } else {
        q->advanceGroup(true);
        return false;
    }
    return true;
}

const OvMeasurementValue *OvSweepProcessorPrivate::axesOf(const Reading &reading) const
{
    return reading.threeAxes ? axisReadings.data() : nullptr;
}

OvMeasurementValue OvSweepProcessorPrivate::dynamicMaximumAt(int position, const OvMeasurementValue &point) const
{
    return dynamicMaximumAt(position, point, recentMaximumAt(position, point));
}

/// Appends the head to the history. The head goes on in points of its own, which are those of a sweep that has left
/// the history where there is one.
void OvSweepProcessorPrivate::keepFinishedSweep()
{
    history.append(head);
    historyMayExceed = true;
    const FinishedLevels *kept = keepFinishedLevels();
    const bool keptWhole = kept && kept->points.size() == std::size_t(head.size());
    if (averageLength > 0 && averageLength <= LongestSlidingWindow) {
        if (recentMaximum.length() != int(averageLength))
            recentMaximum.reset(int(averageLength));
        if (keptWhole)
            recentMaximum.add(kept->points.data(), int(kept->points.size()), head.groupId(), finishedSweeps);
        else
            recentMaximum.add(history.constLast(), finishedSweeps);
    }
    ++finishedSweeps;

    if (spareHead.size() == head.size() && spareHead.isDetached()) {
        if (keptWhole)
            std::copy(kept->points.cbegin(), kept->points.cend(), spareHead.begin());
        else
            std::copy(head.cbegin(), head.cend(), spareHead.begin());
        head.swap(spareHead);
    }
    spareHead = QList<OvMeasurementValue>();
}

/// Lays out the levels of the sweep just finished for the averages to come, which read each sweep many times.
/// Returns them, or null when none are kept.
const OvSweepProcessorPrivate::FinishedLevels *OvSweepProcessorPrivate::keepFinishedLevels()
{
    // Without consumers only time-domain sweeps are averaged, and they are short.
    if (averageConsumers.isEmpty() || averageLength == 0 || averageLength > LongestSlidingWindow) {
        finishedLevels.clear();
        return nullptr;
    }
    // No more than the history can hold of such sweeps, and a power of two, so that a ring wraps without a division.
    const OvSweep &sweep = history.constLast();
    const qint64 fitting = historyLimit / (BytesPerPoint * std::max(sweep.count(), 1)) + 1;
    const qint64 needed = std::min<qint64>(averageLength, fitting);
    std::size_t ringSize = 1;
    while (qint64(ringSize) < needed)
        ringSize *= 2;
    if (finishedLevels.size() != ringSize) {
        finishedLevels.clear();
        finishedLevels.resize(ringSize);
    }

    FinishedLevels &kept = finishedLevels[finishedLevelsSlot(finishedSweeps)];
    kept.sweep = sweep;
    kept.sequence = finishedSweeps;
    kept.unitId = sweep.isEmpty() ? -1 : sweep.constFirst().unitId;
    const std::size_t count = std::size_t(sweep.count());
    kept.levels.resize(count);
    double *level = kept.levels.data();
    // One pass over the points, which lie all over the heap.
    if (sweep.count() <= LongestSweepKeptWhole) {
        kept.points.resize(count);
        OvMeasurementValue *copy = kept.points.data();
        for (const OvMeasurementValue &point : sweep) {
            *copy++ = point;
            *level++ = point.value;
            if (point.unitId != kept.unitId)
                kept.unitId = -1;
        }
        return &kept;
    }
    kept.points.clear();
    for (const OvMeasurementValue &point : sweep) {
        *level++ = point.value;
        if (point.unitId != kept.unitId)
            kept.unitId = -1;
    }
    return &kept;
}

/// Lets go of the levels of a sweep that leaves the history, so that its points can be reused.
void OvSweepProcessorPrivate::releaseFinishedLevels(qint64 sequence)
{
    if (finishedLevels.empty())
        return;
    FinishedLevels &kept = finishedLevels[finishedLevelsSlot(sequence)];
    if (kept.sequence == sequence) {
        kept.sweep = OvSweep(); // the room for the levels stays, for the next sweep in this slot
        kept.sequence = -1;
    }
}

void OvSweepProcessorPrivate::appendPoint(const Reading &reading)
{
    const OvMeasurementValue &point = reading.point;
    setHeadValues(AtEnd, point, reading.second, axesOf(reading));
    setMinMaxValues(AtEnd, point, reading.second, dynamicMaximumAt(headPosition, point));
    average.append(point);
}

/// Of several readings of the last frequency in one sweep, the highest stands.
void OvSweepProcessorPrivate::mergeRepeatedPoint(const Reading &reading)
{
    const OvMeasurementValue &point = reading.point;
    const bool lastIsStale = head.constLast().timestamp < head.constFirst().timestamp;
    if (point.value < head.constLast().value && !lastIsStale)
        return;

    OvMeasurementValue highest = maximum.value(headPosition, point);
    if (highest.value <= point.value)
        highest = point;
    OvMeasurementValue lowest = minimum.value(headPosition, point);
    if (lowest.value > point.value)
        lowest = point;
    if (!reading.second.isEmpty() && lowest.value > reading.second.value)
        lowest = reading.second;

    setHeadValues(headPosition, point, OvMeasurementValue(), axesOf(reading));
    setMinMaxValues(headPosition, highest, lowest, dynamicMaximumAt(headPosition, point));
    // Until a sweep has finished, the average is the head.
    if (groupCounter == 0 && hasIndex(average, headPosition))
        average[headPosition].value = point.value;
}

/// Moves the head position to the point of that frequency, if the device has skipped or repeated some.
bool OvSweepProcessorPrivate::seekHead(const OvFrequency &frequency)
{
    if (headPosition >= head.count())
        return false;
    if (head.at(headPosition).frequency == frequency)
        return true;

    const auto found =
        std::lower_bound(head.cbegin(), head.cend(), OvMeasurementValue(0.0, EMU_DBM, frequency), frequencyLessThan);
    if (found == head.cend() || found->frequency != frequency)
        return false;
    headPosition = int(found - head.cbegin());
    return true;
}

void OvSweepProcessorPrivate::overwritePoint(const Reading &reading)
{
    const OvMeasurementValue &point = reading.point;
    // As nearly every point comes: a single reading, where the head has already been laid out.
    if (!reading.threeAxes && reading.second.isEmpty() && hasIndex(head, headPosition))
        head[headPosition] = point;
    else
        setHeadValues(headPosition, point, reading.second, axesOf(reading));
    raiseLevel(maximum, headPosition, point.value);
    lowerLevel(minimum, headPosition, point.value);
    if (!reading.second.isEmpty())
        lowerLevel(minimum, headPosition, reading.second.value);
    // The highest point of the window often stays for many sweeps, and is then where it was written before.
    const qint64 found = recentMaximumAt(headPosition, point);
    if (holdsRecentPoint(headPosition, found))
        return;
    replaceOrAppend(dynamicMaximum, headPosition, dynamicMaximumAt(headPosition, point, found));
    noteRecentPoint(headPosition, found);
}

void OvSweepProcessorPrivate::placeTimeDomainPoint(const Reading &reading)
{
    const OvMeasurementValue &point = reading.point;
    if (headPosition >= head.count()) {
        appendPoint(reading);
    } else {
        setHeadValues(headPosition, point, reading.second, axesOf(reading));
        setMinMaxValues(headPosition, point, reading.second, dynamicMaximumAt(headPosition, point));
    }
    flattenHeldTraces();
    updateAverage(averageLength);
}

/// Over time, a held trace is a level line at its extreme.
void OvSweepProcessorPrivate::flattenHeldTraces()
{
    const OvMeasurementValue highest = maximum.maximum();
    const OvMeasurementValue lowest = minimum.minimum();
    const OvMeasurementValue recentHighest = dynamicMaximum.maximum();
    for (int i = 0; i < maximum.count(); ++i)
        setMinMaxValues(i, highest, lowest, recentHighest);
}

void OvSweepProcessor::setHeadValues(int index, const OvMeasurementValue &value, const OvMeasurementValue &second,
                                     const OvMeasurementValue *axes)
{
    d->setHeadValues(index, value, second, axes);
}

void OvSweepProcessorPrivate::setHeadValues(int index, const OvMeasurementValue &value,
                                            const OvMeasurementValue &second, const OvMeasurementValue *axes)
{
    const int position = hasIndex(head, index) ? index : AtEnd;
    replaceOrAppend(head, position, value);
    if (position == AtEnd || !second.isEmpty())
        replaceOrAppend(secondary, position, second);
    for (int axis = 0; axes && axis < OvSweepProcessor::AxisCount; ++axis)
        replaceOrAppend(axisTraces[axis], position, axes[axis]);
}

void OvSweepProcessor::setMinMaxValues(int index, const OvMeasurementValue &maximum, const OvMeasurementValue &minimum,
                                       const OvMeasurementValue &dynamicMaximum)
{
    d->setMinMaxValues(index, maximum, minimum, dynamicMaximum);
}

void OvSweepProcessorPrivate::setMinMaxValues(int index, const OvMeasurementValue &highest,
                                              const OvMeasurementValue &lowest, const OvMeasurementValue &recentHighest)
{
    const int position = hasIndex(maximum, index) ? index : AtEnd;
    dynamicMaximumSources.clear();
    replaceOrAppend(maximum, position, highest);
    replaceOrAppend(minimum, position, lowest.isEmpty() ? highest : lowest);
    replaceOrAppend(dynamicMaximum, position, recentHighest);
}

OvMeasurementValue OvSweepProcessor::getDynamicMaximum(const QList<OvSweep> &sweeps, int n,
                                                       const OvMeasurementValue &value, int index) const
{
    const OvMeasurementValue *highest = &value;
    for (int i = sweeps.count() - std::clamp(n, 0, sweeps.count()); i < sweeps.count(); ++i) {
        const OvSweep &sweep = sweeps.at(i);
        if (!hasIndex(sweep, index))
            continue;
        const OvMeasurementValue &point = sweep.at(index);
        if (point.value > highest->value && point.frequency == value.frequency && sweep.groupId() == d->group)
            highest = &point;
    }
    return *highest;
}

bool OvSweepProcessor::updateValue(int index, double value)
{
    if (!hasIndex(d->head, index)) {
        qCDebug(lcOvCore, "%s: failed to update value at %i >= %i", Q_FUNC_INFO, index, d->head.count());
        return false;
    }
    d->head[index].value = value;
    return true;
}

void OvSweepProcessor::resetMaximum()
{
    d->maximum = d->head;
}

void OvSweepProcessor::resetDynamicMaximum()
{
    d->dynamicMaximum = d->head;
    d->dynamicMaximumSources.clear();
}

void OvSweepProcessor::resetMinimum()
{
    d->minimum = d->head;
}

void OvSweepProcessor::resetTraceAverage()
{
    d->averageStart = d->groupCounter;
    d->average = d->head;
}

void OvSweepProcessor::setEnableTraceAverage(bool enabled, QObject *consumer)
{
    if (!consumer)
        consumer = this;
    const bool wasEnabled = !d->averageConsumers.isEmpty();
    d->averageConsumers.removeOne(consumer);
    if (enabled)
        d->averageConsumers.append(consumer);

    if (const bool isEnabled = !d->averageConsumers.isEmpty(); isEnabled != wasEnabled) {
        d->averageMisuseTold = false;
        resetTraceAverage();
        Q_EMIT traceAverageEnabledChanged(isEnabled);
    }
}

void OvSweepProcessor::setTraceAverageBufferSize(uint n)
{
    if (n == d->averageLength)
        return;
    const uint previous = std::exchange(d->averageLength, n);
    resetTraceAverage();
    Q_EMIT traceAverageBufferSizeChanged(int(previous), int(n));
}

unsigned int OvSweepProcessor::traceAverageBufferMaximumSize() const
{
    return d->averageLength;
}

unsigned int OvSweepProcessor::traceAverageBufferCurrentSize() const
{
    return std::min(uint(d->groupCounter - d->averageStart), d->averageLength);
}

OvSweep OvSweepProcessor::calculateTraceAverageOver(unsigned int n)
{
    d->updateAverage(n);
    return d->average;
}

void OvSweepProcessorPrivate::updateAverage(unsigned int length)
{
    const auto available = [&] { return int(std::min(uint(groupCounter - averageStart), length)); };
    Q_EMIT q->traceAverageBufferStatus(int(length), available());

    // Frequency sweeps leave out the oldest, unless the average is to be of one sweep only.
    const bool timeDomain = q->isTimeDomainMode();
    const int wanted = timeDomain || length == 1 ? available() : available() - 1;

    SweepMean mean(average, averageRoom.sums, averageRoom.endsAt, averageRoom.units);
    for (int i = std::max(history.count() - wanted, 0); i < history.count(); ++i)
        mean.add(history.at(i), finishedLevelsAt(i));
    if (timeDomain)
        mean.add(head);
    mean.store();
    if (timeDomain)
        flattenToMean(average);
}
