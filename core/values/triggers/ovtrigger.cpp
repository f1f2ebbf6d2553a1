/*
 * Decides whether a measured point reaches a threshold, and keeps the hit count and restart clock
 * that follow from it. Copies of a trigger point to one OvTriggerPrivate that nothing here
 * detaches, so a setter, or the const matchValue(), changes what all of them see. A point first
 * has to pass the limit check and the frequency window; its level and the threshold are then
 * brought into the trigger's unit and compared. A hit restarts the clock that isEnabled() reads,
 * but matchValue() does not ask isEnabled() itself.
 */
#include "core/values/triggers/ovtrigger.h"

#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/ovsweep.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

class OvTriggerPrivate : public QSharedData
{
public:
    double thresholdAt(const OvFrequency &frequency) const;
    double inOwnUnit(double level, int levelUnitId, const OvFrequency &frequency) const;
    // A timer that was never started counts as 0 ms, since QElapsedTimer leaves elapsed()
    // undefined for it; the whole restart timeout then still remains.
    qint64 elapsed() const { return restartTimer.isValid() ? restartTimer.elapsed() : 0; }

    bool enabled = false;
    bool disableSweep = false;
    bool matchLessThan = false;
    bool matchFrequency = false;
    int unitId = EMU_DBM;
    int hitCount = 0;
    double value = 0.0;
    OvFrequency startFrequency;
    OvFrequency stopFrequency;
    QPointer<const OvLimit> limit;
    bool followsLimit = false; ///< stays set when the limit is destroyed
    QString limitName;
    OvSweep reference;
    QString label;
    QList<OvTriggerAction> actions;
    QElapsedTimer restartTimer;
    int restartTimeout = OvTrigger::SingleShot;
    int assignedTrace = 0;
};

// Expects isWaitingForLimit() to be false: with a destroyed limit it would fall through to the
// reference or the fixed value. The fixed value needs no conversion, being in the trigger's unit
// already.
double OvTriggerPrivate::thresholdAt(const OvFrequency &frequency) const
{
    if (limit)
        return inOwnUnit(limit->value(frequency), limit->measureUnit(), frequency);
    if (!reference.isEmpty())
        return inOwnUnit(reference.valueForFrequency(frequency), reference.first().unitId, frequency);
    return value;
}

/// A level that cannot be converted comes back as it is.
double OvTriggerPrivate::inOwnUnit(double level, int levelUnitId, const OvFrequency &frequency) const
{
    // The level goes in by value, so the same variable can take the result; a failed conversion
    // does not write to it.
    emconv(level, levelUnitId, &level, unitId, EMCONV_IMPEDANCE, 0.0, quint64(frequency.intValue()));
    return level;
}

OvTrigger::OvTrigger()
    : d(new OvTriggerPrivate)
{
}

OvTrigger::OvTrigger(const OvTrigger &other) = default;
OvTrigger &OvTrigger::operator=(const OvTrigger &other) = default;
OvTrigger::~OvTrigger() = default;

bool OvTrigger::operator==(const OvTrigger &other) const
{
    return d == other.d;
}

bool OvTrigger::matchValue(const OvMeasurementValue &point) const
{
    if (isWaitingForLimit())
        return false;
    // Both ends belong to the window, and a start above the stop lets no point through.
    if (d->matchFrequency && (point.frequency < d->startFrequency || point.frequency > d->stopFrequency))
        return false;

    const double level = point.convertTo(d->unitId).value;
    const double threshold = d->thresholdAt(point.frequency);
    // Equality matches in both directions: at a threshold of -30, a level of -30 fires either way,
    // while -29 fires only without matchLessThan.
    const bool matches = d->matchLessThan ? level <= threshold : level >= threshold;
    if (matches) {
        d->hitCount = Ov::saturatingAdd(d->hitCount, 1);
        // Each further match starts the wait afresh, also one that comes during the wait.
        d->restartTimer.start();
    }
    return matches;
}

int OvTrigger::hitCount() const
{
    return d->hitCount;
}

bool OvTrigger::isEnabled() const
{
    return d->enabled && restartTimeoutRemaining() == 0;
}

bool OvTrigger::isSwitchedOn() const
{
    return d->enabled;
}

void OvTrigger::setEnabled(bool enabled)
{
    // Leaves the hit count and the restart clock as they are, unlike reset().
    d->enabled = enabled;
}

void OvTrigger::reset(bool enabled)
{
    d->hitCount = 0;
    d->enabled = enabled;
    d->restartTimer.start();
}

int OvTrigger::restartTimeout() const
{
    return d->restartTimeout;
}

void OvTrigger::setRestartTimeout(int milliseconds)
{
    d->restartTimeout = milliseconds;
}

int OvTrigger::restartTimeoutRemaining() const
{
    // With a timeout of 500 ms, 200 ms after the start give 300, and 700 ms give 0 rather than
    // -200. A zero or negative timeout leaves nothing to wait for.
    return d->restartTimeout > 0 ? int(std::max<qint64>(d->restartTimeout - d->elapsed(), 0)) : 0;
}

bool OvTrigger::isSingleShot() const
{
    return d->restartTimeout < 0;
}

int OvTrigger::assignedTrace() const
{
    return d->assignedTrace;
}

void OvTrigger::assignTrace(int trace)
{
    d->assignedTrace = trace;
    reset(false);
}

const emu_entry *OvTrigger::measureUnit() const
{
    return emu_find(d->unitId);
}

void OvTrigger::setMeasureUnit(const emu_entry *unit)
{
    // The fixed value is not converted: 0 dBm becomes 0 of the new unit.
    d->unitId = unit ? unit->id : EMU_DBM;
}

const OvLimit *OvTrigger::limit() const
{
    return d->limit;
}

void OvTrigger::setLimit(const OvLimit *limit)
{
    d->limit = limit;
    // Tells a limit that was destroyed from one that was never set or was taken away with null, as
    // the guarded pointer is null in all three cases.
    d->followsLimit = limit != nullptr;
    d->limitName = limit ? limit->name() : QString();
}

bool OvTrigger::isWaitingForLimit() const
{
    return d->followsLimit && !d->limit;
}

QString OvTrigger::limitName() const
{
    return d->limitName;
}

QList<OvTriggerAction> OvTrigger::actions() const
{
    return d->actions;
}

void OvTrigger::addAction(const OvTriggerAction &action)
{
    d->actions.append(action);
}

void OvTrigger::removeAction(const OvTriggerAction &action)
{
    // Compares handles, not contents: a separately created action with the same type and data
    // stays, while one that was added twice goes completely.
    d->actions.removeAll(action);
}

QString OvTrigger::label() const
{
    return d->label;
}

void OvTrigger::setLabel(const QString &label)
{
    d->label = label;
}

double OvTrigger::value() const
{
    return d->value;
}

void OvTrigger::setValue(double value)
{
    d->value = value;
}

OvSweep OvTrigger::reference() const
{
    return d->reference;
}

void OvTrigger::setReference(const OvSweep &reference)
{
    d->reference = reference;
}

bool OvTrigger::isMatchLessThan() const
{
    return d->matchLessThan;
}

void OvTrigger::setMatchLessThan(bool lessThan)
{
    d->matchLessThan = lessThan;
}

bool OvTrigger::isMatchFrequency() const
{
    return d->matchFrequency;
}

void OvTrigger::setMatchFrequency(bool match)
{
    d->matchFrequency = match;
}

OvFrequency OvTrigger::startFrequency() const
{
    return d->startFrequency;
}

void OvTrigger::setStartFrequency(const OvFrequency &frequency)
{
    d->startFrequency = frequency;
}

OvFrequency OvTrigger::stopFrequency() const
{
    return d->stopFrequency;
}

void OvTrigger::setStopFrequency(const OvFrequency &frequency)
{
    d->stopFrequency = frequency;
}

bool OvTrigger::isDisableSweep() const
{
    return d->disableSweep;
}

void OvTrigger::setDisableSweep(bool disable)
{
    d->disableSweep = disable;
}
