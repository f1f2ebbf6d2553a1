#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"
#include "core/values/ovgeodata.h"
#include "core/values/ovmeasurementvalue.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QSharedDataPointer>

class OvSweepPrivate;
class QIODevice;
struct emu_entry;

/// The measured points of one pass over a frequency range, with its times, group and position.
///
/// A sweep is itself the list of its points. Copies are cheap: points and attributes are shared
/// until one side changes them. Comparing two sweeps compares the points only.
class OVCORE_EXPORT OvSweep : public QList<OvMeasurementValue>
{
public:
    /// The group id of a sweep that belongs to no group.
    static constexpr int NoGroup = -1;
    /// The floor level of traces and of sweeps read from recordings.
    static constexpr float DefaultFloorLevel = -200.0f;

    /// An empty sweep with NoGroup and DefaultFloorLevel.
    OvSweep();
    /// A sweep of \a values with NoGroup and DefaultFloorLevel.
    OvSweep(const QList<OvMeasurementValue> &values);
    /// A sweep with the floor level \a value and the points that fill() gives. Note that \a step
    /// comes before \a start.
    OvSweep(int groupId, float value, int count, const OvFrequency &step, const OvFrequency &start);
    /// Reads sweep number \a index of the zdr recording on \a device, which is opened if need be.
    /// Any failure gives an empty sweep; if the text is not XML, userData() says why.
    OvSweep(QIODevice *device, int index);
    OvSweep(const OvSweep &other);
    OvSweep &operator=(const OvSweep &other);
    ~OvSweep();

    int groupId() const;
    void setGroupId(int groupId);

    QDateTime startTime() const;
    void setStartTime(const QDateTime &time);
    QDateTime stopTime() const;
    void setStopTime(const QDateTime &time);

    /// The lowest meaningful level: maximum() looks only above it.
    double floorLevel() const;

    /// Free text that recordings store with the sweep.
    QString userData() const;
    void setUserData(const QString &text);

    /// Where the sweep was taken; an empty record if that is not known.
    OvGeoData geoData() const;
    /// An empty record removes the stored one.
    void setGeoData(const OvGeoData &geoData);

    /// The level at \a frequency, interpolated linearly between the neighbouring points; 0.0
    /// outside the sweep. The points must be sorted by frequency.
    double valueForFrequency(const OvFrequency &frequency) const;

    /// The first point with the highest level above the floor level. Points at 0 Hz count only if
    /// they come from a static field sensor. If none qualifies, a point of level 0.0 at 0 Hz.
    OvMeasurementValue maximum() const;
    /// Like maximum(), for the lowest level below the magnitude of the floor level.
    OvMeasurementValue minimum() const;

    /// Arithmetic on the level of every point.
    OvSweep operator*(double factor) const;
    OvSweep operator/(double divisor) const;
    OvSweep operator+(double offset) const;
    OvSweep operator-(double offset) const;
    OvSweep &operator*=(double factor);
    OvSweep &operator/=(double divisor);
    OvSweep &operator+=(double offset);
    OvSweep &operator-=(double offset);

    /// Adds the levels position by position. A longer \a other also brings its remaining points
    /// and its group id.
    OvSweep &operator+=(const OvSweep &other);
    OvSweep operator+(const OvSweep &other) const;

    /// Sorts by frequency; points of equal frequency keep their order.
    void sort();

    /// Appends \a count points of \a value dBm, \a step apart from \a start on, stamped with the
    /// current time in seconds.
    void fill(float value, int count, const OvFrequency &step, const OvFrequency &start);

    /// Writes a zdr document of this one sweep. A device that is not writable is opened, and stays
    /// open. Returns false if it cannot be opened or written.
    bool serialize(QIODevice *device) const;

    /// Writes commented CSV text, with frequencies as whole numbers of \a frequencyUnit. Without a
    /// frequency unit or \a measureUnit, the first point decides. A closed device is opened and
    /// closed again. Returns false if it cannot be opened or written.
    bool exportCsv(QIODevice *device, OvFrequency::Unit frequencyUnit, const emu_entry *measureUnit) const;

    /// Finds up to \a peakCount local maxima, highest first, and \a dipCount local minima, lowest
    /// first, that lie between the indexes \a from (at least 1) and \a to, both excluded.
    ///
    /// Levels are compared in \a unitId, but the points come back unconverted. A point closer than
    /// \a minimumDistance to a better one of its kind is left out. Returns (peaks, dips).
    static QPair<QList<OvMeasurementValue>, QList<OvMeasurementValue>>
    extractPeaks2(const QList<OvMeasurementValue> &values, int from, int to, int peakCount, int dipCount, int unitId,
                  const OvFrequency &minimumDistance);

    /// extractPeaks2() into the caller's arrays, with the distance reduced where the span is too
    /// narrow for the number asked for. Returns the number of points written to both together;
    /// the remaining entries are left as they are.
    static int extractPeaks(const QList<OvMeasurementValue> &values, int from, int to, OvMeasurementValue *peaks,
                            int peakCount, OvMeasurementValue *dips, int dipCount, int unitId,
                            const OvFrequency &minimumDistance);

    /// The same over the points from \a from to \a to.
    static int extractPeaks(const QList<OvMeasurementValue> &values, const OvFrequency &from, const OvFrequency &to,
                            OvMeasurementValue *peaks, int peakCount, OvMeasurementValue *dips, int dipCount,
                            int unitId, const OvFrequency &minimumDistance);

private:
    QSharedDataPointer<OvSweepPrivate> m_data;
};

Q_DECLARE_METATYPE(OvSweep)
