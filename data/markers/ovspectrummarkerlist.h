#pragma once

#include "data/markers/ovspectrummarker.h"

#include <QList>

#include <memory>

class OvSpectrumMarkerListPrivate;
class QSettings;

/// Owns the markers of one spectrum plot, numbers them and moves them with each new sweep.
///
/// Positions refer to the display order: maxima, minima, Std, Cal; each by trace, then by number.
class OVDATA_EXPORT OvSpectrumMarkerList
{
public:
    /// The groups that counterIndex() sorts the marker types into.
    enum CounterGroup { NoGroup = -1, MaximumGroup = 1, MinimumGroup = 2, StdGroup = 3, CalGroup = 4 };

    OvSpectrumMarkerList();
    ~OvSpectrumMarkerList();

    /// Returns the new marker, or null for an unknown trace or an obsolete or unknown type.
    OvSpectrumMarker *addMarker(OvSpectrumMarker::Type type, int trace, const OvFrequency &frequency = OvFrequency());
    /// Deletes \a marker and clears the references to it. Returns 0, or -1 if the list does not hold it.
    int removeMarker(OvSpectrumMarker *marker);
    void changeMarkerTrace(OvSpectrumMarker *marker, int trace);
    void changeMarkerType(OvSpectrumMarker *marker, OvSpectrumMarker::Type type);
    /// Deletes all markers and forgets the setup name. The last values of the traces stay.
    void clear();

    int listcount() const;
    /// The marker at position \a i, which must be below listcount().
    OvSpectrumMarker *at(int i) const;
    /// The position of \a marker, or -1.
    int indexOf(OvSpectrumMarker *marker) const;
    bool containsMarker(OvSpectrumMarker *marker) const;
    /// All markers in display order.
    QList<OvSpectrumMarker *> all() const;
    bool isEmpty() const;

    /// Whether \a trace has markers.
    bool hasTrace(int trace) const;
    /// The markers of \a trace by type and number, or null if it has none. The list is for reading
    /// and goes away with the trace's last marker.
    QList<OvSpectrumMarker *> *trace(int trace) const;

    /// Moves the markers of \a trace onto \a values, of which the plot shows \a start to \a stop.
    /// Peaks are compared in the unit with the id \a unit, and those closer together than
    /// \a minimumDistance count once. Returns the number of changes, or -1 if the trace has no markers.
    int updateMarkerValues(const QList<OvMeasurementValue> &values, int trace, const OvFrequency &start,
                           const OvFrequency &stop, int unit, const OvFrequency &minimumDistance);

    /// The frequency of the strongest peak (or, without \a maximum, of a dip) in the last values of \a trace
    /// that lies in \a direction from \a frequency; Qt::LayoutDirectionAuto looks both ways. 0 Hz if there is none.
    OvFrequency findPeakFrequency(int trace, const OvFrequency &frequency, Qt::LayoutDirection direction,
                                  bool maximum = true) const;
    /// The middle between start and stop of the last update.
    OvFrequency findCenterFrequency() const;

    /// Sums the enabled Max markers of \a trace in the linear \a unit: plainly for powers and power
    /// densities, as the root of the squares for all others. An empty point if none has a value.
    OvMeasurementValue getMarkerSum(int trace, const emu_entry *unit) const;

    /// Replaces the settings group \a group by the markers.
    void storeSetup(QSettings *settings, const QString &group);
    /// Adds the markers stored in \a group to those already held.
    void loadSetup(QSettings *settings, const QString &group);
    /// The group last stored or loaded. Loading the group "-" does not change it.
    QString setupName() const;

    /// The CounterGroup of the marker's type.
    int counterIndex(OvSpectrumMarker *marker) const;
    /// Numbers the markers of \a type anew, by trace and then by their present index.
    void rebuildMarkerIndices(OvSpectrumMarker::Type type);
    /// Sets how many maxima and minima an update looks for; a negative count keeps the present one.
    void updateBufferSizes(int maxima, int minima);

private:
    Q_DISABLE_COPY(OvSpectrumMarkerList)
    const std::unique_ptr<OvSpectrumMarkerListPrivate> d;
};
