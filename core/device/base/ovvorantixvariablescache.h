#pragma once

#include "core/device/base/ovvorantixinterface.h"
#include "core/device/tables/ovdevicevariables.h"
#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QMap>
#include <QObject>
#include <QSet>

/// The last known value of every variable of a device, filled from the device's signals. Use it in the device's thread
/// only.
class OVCORE_EXPORT OvVorantixVariablesCache : public QObject, public OvVorantixInterface
{
    Q_OBJECT

public:
    explicit OvVorantixVariablesCache(QObject *parent = nullptr);
    ~OvVorantixVariablesCache() override;

    bool hasValue(unsigned short vid) const;
    /// The held value. On a miss the device is asked, once, and the result is OvVar::NoValue until it answers.
    float value(unsigned short vid) const;
    /// value() cut to a whole number, for the variables that hold an index or a count.
    int intValue(unsigned short vid) const;
    /// value() as a frequency: the listed bandwidth for the two bandwidth variables (0 Hz outside the list), converted
    /// from device units for any other.
    OvFrequency frequency(unsigned short vid) const;

    /// Tells the cache that a read it asked for will not be answered, so that value() asks again.
    void cancelQuery(vid_t vid);

Q_SIGNALS:
    /// \a previousValue is OvVar::NoValue when none was held.
    void variableChanged(vid_t vid, float previousValue, float currentValue);

public Q_SLOTS:
    void clear();
    /// Drops the held value.
    void invalidate(vid_t vid);
    /// Stores the value and drops the frequency settings that the analyser changes along with it.
    void variableWritten(vid_t vid, float value);
    /// Stores the value.
    void variableRead(vid_t vid, float value);

protected:
    void deviceChanged(OvVorantixDevice *previous, OvVorantixDevice *current) override;

private:
    friend class OvSweepProcessorPrivate;

    /// Grows with every change to the held values, so that the processor can keep what it derived from them for as
    /// long as the number stays the same.
    quint64 revision() const { return m_revision; }
    void dropCoupledFrequencies(vid_t vid, float written);

    QMap<vid_t, float> m_values;
    mutable QSet<vid_t> m_queried;
    quint64 m_revision = 0;
};
