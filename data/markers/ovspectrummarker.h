#pragma once

#include "core/values/ovfrequency.h"
#include "core/values/ovmeasurementvalue.h"
#include "core/values/units/emconv.h"
#include "data/ovdata_export.h"

#include <QFlags>
#include <QMetaType>
#include <QStringList>

#include <memory>

class OvSpectrumMarkerPrivate;

/// One marker on a trace of a spectrum plot, and the texts that plots and reports show for it.
///
/// The text operations take the \a unit in which levels are shown (null: the point's own unit)
/// and the SI prefix \a scale (null: none).
class OVDATA_EXPORT OvSpectrumMarker
{
public:
    /// The numbers are stored in marker setups and report templates.
    enum Type : int {
        pMax = 0, ///< obsolete
        pMin = 1, ///< obsolete
        Max = 2,  ///< the k-th maximum of the trace
        Min = 3,  ///< the k-th minimum of the trace
        fMax = 4, ///< obsolete
        fMin = 5, ///< obsolete
        Std = 6,  ///< the level at the target frequency
        Cal = 7,  ///< like Std, drawn differently
    };

    /// What a plot draws for the marker. The numbers are stored in marker setups.
    enum DisplayOption {
        ShowSymbol = 0x001,
        ShowLine = 0x002,
        AlternateSymbol = 0x004, ///< use the second set of symbols
        LegendSymbol = 0x008,    ///< the symbol appears in the marker legend
        ShowValue = 0x010,       ///< value or difference next to the marker, unless ShowLabel is set
        ShowLabel = 0x020,       ///< label() next to the marker
        FullLabel = 0x040,       ///< that label includes the frequency
        LegendNumber = 0x080,    ///< the number appears in the legend, unless LegendSymbol is set
        ShowWithHiddenTrace = 0x100,
        /// Any of these gives the marker a text box in the marker legend.
        LegendMask = LegendSymbol | ShowValue | ShowLabel | FullLabel | LegendNumber,
    };
    Q_DECLARE_FLAGS(DisplayOptions, DisplayOption)

    /// Positions in the result of labelItems().
    enum LabelItem {
        NameItem,          ///< "Max 2"
        LevelItem,         ///< "+3.21"
        LevelUnitItem,     ///< "dBm"
        AtSignItem,        ///< "@"
        FrequencyItem,     ///< "+200.000"
        FrequencyUnitItem, ///< "MHz"
        ReferenceItem,     ///< "(Δ Max 1)", or empty
        LabelItemCount
    };

    explicit OvSpectrumMarker(Type type);
    virtual ~OvSpectrumMarker();

    Type type() const;
    /// For a marker held by a list use OvSpectrumMarkerList::changeMarkerType().
    void setType(Type type);
    /// Whether the marker is bound to its target frequency.
    bool scope() const;
    /// Whether the marker is of one of the obsolete kinds that held their extreme.
    bool isPersistent() const;

    /// The point on which the marker stands; empty when it has none.
    const OvMeasurementValue &value() const;
    void setValue(const OvMeasurementValue &value);

    int trace() const;
    /// For a marker held by a list use OvSpectrumMarkerList::changeMarkerTrace().
    void setTrace(int trace);

    /// Running number among the markers of its type, from 0; -1 until a list numbers it.
    int index() const;
    void setIndex(int index);

    OvFrequency targetFrequency() const;
    void setTargetFrequency(const OvFrequency &frequency);

    /// The marker against which this one reads as a difference, or null. Not owned.
    OvSpectrumMarker *referenceMarker() const;
    void setReferenceMarker(OvSpectrumMarker *marker);

    DisplayOptions displayOptions() const;
    void setDisplayOptions(DisplayOptions options);

    bool isEnabled() const;
    void setEnabled(bool enabled);

    /// Type and number, as in "Max 1".
    virtual QString name() const;
    /// The label items on one line; the frequency appears only when \a full is set.
    virtual QString label(bool full, const emu_entry *unit = nullptr, const emsi_unit *scale = nullptr) const;
    /// The items listed in LabelItem; only the name and "-" while the marker has no value.
    virtual QStringList labelItems(const emu_entry *unit = nullptr, const emsi_unit *scale = nullptr) const;

    /// The level of \a value with two decimals, localised; "-" for an empty point.
    QString valueAsString(const OvMeasurementValue &value, const emu_entry *unit, const emsi_unit *scale,
                          bool withUnit = true) const;
    /// The same for the marker's own value.
    QString valueAsString(const emu_entry *unit, const emsi_unit *scale, bool withUnit = true) const;
    /// The signed difference to the reference marker; "-" unless both have a value.
    QString deltaAsString(const emu_entry *unit, const emsi_unit *scale, bool withUnit = true) const;

private:
    friend class OvSpectrumMarkerList;
    /// Makes setType(), setTrace() and setIndex() raise \a flag, by which the list that holds the marker learns
    /// that its order may no longer be the one that it left.
    void watchOrder(bool *flag);

    Q_DISABLE_COPY(OvSpectrumMarker)
    const std::unique_ptr<OvSpectrumMarkerPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(OvSpectrumMarker::DisplayOptions)
Q_DECLARE_METATYPE(OvSpectrumMarker::Type)
