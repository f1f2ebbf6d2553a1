#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"
#include "core/values/triggers/ovtriggeraction.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMetaType>

class OvLimit;
class OvMeasurementValue;
class OvSweep;
class OvTriggerPrivate;
struct emu_entry;

/// Watches the points of one trace and fires when a level reaches a threshold.
///
/// The threshold is the limit if there is one, else the reference sweep if it has points, else
/// the fixed value. This is a handle: a change made through one copy, and every hit, shows in all
/// of them. Use it in the thread of its sweep processor.
///
/// A limit is destroyed when its file is reloaded, and the trigger then matches nothing until it is
/// given the new one. A spectrum plot does that for the triggers it shows; for any other, the host does:
/// \code
/// connect(manager, &OvDataManager::limitDataChanged, this, [manager, trigger]() mutable {
///     const OvLimit *reloaded = manager->getLimitForName(trigger.limitName());
///     if (reloaded && trigger.isWaitingForLimit())
///         trigger.setLimit(reloaded);
/// });
/// \endcode
class OVCORE_EXPORT OvTrigger
{
public:
    /// The restart timeout of a trigger that fires once.
    static constexpr int SingleShot = -1;

    /// A new trigger: disabled, single shot, at 0 dBm.
    OvTrigger();
    OvTrigger(const OvTrigger &other);
    OvTrigger &operator=(const OvTrigger &other);
    ~OvTrigger();

    /// True only for handles to the same trigger.
    bool operator==(const OvTrigger &other) const;
    bool operator!=(const OvTrigger &other) const { return !(*this == other); }

    QString label() const;
    void setLabel(const QString &label);

    /// Whether the trigger may fire now: it is switched on and not waiting for its restart.
    bool isEnabled() const;
    /// The flag as setEnabled() or reset() stored it, whether or not a restart is being waited for.
    bool isSwitchedOn() const;
    void setEnabled(bool enabled);
    /// Clears the hit count, switches the trigger on or off and starts the restart wait.
    void reset(bool enabled);

    /// The number of the sweep processor's trace that is watched.
    int assignedTrace() const;
    /// Also resets the trigger and switches it off.
    void assignTrace(int trace);

    /// The fixed threshold, in measureUnit().
    double value() const;
    void setValue(double value);
    /// The unit in which levels are compared; null stands for dBm.
    const emu_entry *measureUnit() const;
    void setMeasureUnit(const emu_entry *unit);

    OvSweep reference() const;
    void setReference(const OvSweep &reference);

    /// The limit is not owned; null once it is destroyed.
    const OvLimit *limit() const;
    /// Null returns the trigger to its reference sweep or fixed value.
    void setLimit(const OvLimit *limit);
    /// True from the destruction of the limit to the next setLimit(). No point matches meanwhile.
    bool isWaitingForLimit() const;
    /// The name of the limit that was set. It outlasts the limit, so that one that was reloaded
    /// from its file can be found again.
    QString limitName() const;

    /// Whether the trigger fires at or below the threshold, rather than at or above it.
    bool isMatchLessThan() const;
    void setMatchLessThan(bool lessThan);

    /// Whether only points from startFrequency() to stopFrequency(), both included, count.
    bool isMatchFrequency() const;
    void setMatchFrequency(bool match);
    OvFrequency startFrequency() const;
    void setStartFrequency(const OvFrequency &frequency);
    OvFrequency stopFrequency() const;
    void setStopFrequency(const OvFrequency &frequency);

    /// Whether a hit is to stop the sweep.
    bool isDisableSweep() const;
    void setDisableSweep(bool disable);

    /// The milliseconds to wait after a hit or a reset(); negative for a single shot. With a
    /// positive timeout the trigger stays off until the first reset().
    int restartTimeout() const;
    void setRestartTimeout(int milliseconds);
    int restartTimeoutRemaining() const;
    bool isSingleShot() const;

    QList<OvTriggerAction> actions() const;
    void addAction(const OvTriggerAction &action);
    void removeAction(const OvTriggerAction &action);

    /// Tests \a point, whether or not the trigger is enabled. A match counts as a hit and starts
    /// the restart wait.
    bool matchValue(const OvMeasurementValue &point) const;
    int hitCount() const;

private:
    QExplicitlySharedDataPointer<OvTriggerPrivate> d;
};

Q_DECLARE_METATYPE(OvTrigger)
