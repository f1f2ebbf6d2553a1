/*
 * Holds the state of one marker and turns it into the text that plots and reports show. The
 * setters store what they are given; those for type, trace and index also raise a flag of the list
 * that holds the marker, which sorts by these three. Text is built in layers: valueAsString() and
 * deltaAsString() format a level, labelItems() puts it at fixed positions beside the name and
 * frequency, and label() joins those items into one line. With a reference marker set, level and
 * frequency both become differences to it.
 */
#include "data/markers/ovspectrummarker.h"

#include <iterator>

class OvSpectrumMarkerPrivate
{
public:
    OvSpectrumMarker::Type type = OvSpectrumMarker::Max;
    OvMeasurementValue value;
    int trace = 0;
    // OvSpectrumMarkerList::removeMarker() nulls this in the markers it holds before it deletes
    // the one referred to; the marker itself does not notice a deletion.
    OvSpectrumMarker *referenceMarker = nullptr;
    int index = -1;
    OvFrequency targetFrequency;
    OvSpectrumMarker::DisplayOptions displayOptions =
        OvSpectrumMarker::ShowSymbol | OvSpectrumMarker::LegendSymbol | OvSpectrumMarker::ShowValue;
    bool enabled = true;
    /// Raised when what the holding list sorts by changes; null while no list holds the marker.
    bool *orderFlag = nullptr;

    // Raises the flag even if the new value equals the old one, and never lowers it; that is left
    // to the list.
    void orderChanged()
    {
        if (orderFlag)
            *orderFlag = true;
    }
};

namespace {

constexpr int LevelDecimals = 2;
constexpr int FrequencyDecimals = 3;

QString noValueText()
{
    return QStringLiteral("-");
}

QLatin1String typeName(OvSpectrumMarker::Type type)
{
    // Indexed by the number of the type, so the order must match the enum. The cast to size_t
    // makes a negative type too large as well, and it gets the empty name.
    static const char *const names[] = {"pMax", "pMin", "Max", "Min", "fMax", "fMin", "Std", "Cal"};
    return QLatin1String(size_t(type) < std::size(names) ? names[type] : "");
}

// Negative numbers bring their own minus from the formatting, and zero stays unsigned.
QString signPrefix(bool positive)
{
    return positive ? QStringLiteral("+") : QString();
}

/// The frequency that a label names, as its two items.
struct FrequencyItems
{
    QString number;
    QString unit;
};

FrequencyItems frequencyItems(const OvFrequency &frequency)
{
    const OvFrequency::Unit unit = frequency.autoUnit();
    return {frequency.formatString(QStringLiteral("%L1"), unit, 0, 'f', FrequencyDecimals),
            OvFrequency::suffixForUnit(unit)};
}

FrequencyItems distanceItems(const OvFrequency &frequency, const OvSpectrumMarker &reference)
{
    // A reference without a point can still serve as origin through its target frequency, if that
    // is above zero.
    const bool byTarget = reference.value().isEmpty() && reference.targetFrequency() > OvFrequency();
    const OvFrequency origin = byTarget ? reference.targetFrequency() : reference.value().frequency;
    // The number stays empty but the unit is kept, so both items still exist.
    if (frequency.isNull() || origin.isNull())
        return {QString(), OvFrequency::suffixForUnit(frequency.autoUnit())};

    // The unit is chosen for the difference, not for the frequency of either marker.
    FrequencyItems items = frequencyItems(frequency - origin);
    items.number.prepend(signPrefix(frequency > origin));
    return items;
}

} // namespace

OvSpectrumMarker::OvSpectrumMarker(Type type)
    : d(std::make_unique<OvSpectrumMarkerPrivate>())
{
    d->type = type;
}

OvSpectrumMarker::~OvSpectrumMarker() = default;

OvSpectrumMarker::Type OvSpectrumMarker::type() const
{
    return d->type;
}

void OvSpectrumMarker::setType(Type type)
{
    d->type = type;
    d->orderChanged();
}

const OvMeasurementValue &OvSpectrumMarker::value() const
{
    return d->value;
}

void OvSpectrumMarker::setValue(const OvMeasurementValue &value)
{
    // The list does not sort by value, so its order flag stays as it is.
    d->value = value;
}

int OvSpectrumMarker::trace() const
{
    return d->trace;
}

void OvSpectrumMarker::setTrace(int trace)
{
    d->trace = trace;
    d->orderChanged();
}

int OvSpectrumMarker::index() const
{
    return d->index;
}

void OvSpectrumMarker::setIndex(int index)
{
    d->index = index;
    d->orderChanged();
}

void OvSpectrumMarker::watchOrder(bool *flag)
{
    d->orderFlag = flag;
}

OvFrequency OvSpectrumMarker::targetFrequency() const
{
    return d->targetFrequency;
}

void OvSpectrumMarker::setTargetFrequency(const OvFrequency &frequency)
{
    d->targetFrequency = frequency;
}

OvSpectrumMarker *OvSpectrumMarker::referenceMarker() const
{
    return d->referenceMarker;
}

void OvSpectrumMarker::setReferenceMarker(OvSpectrumMarker *marker)
{
    d->referenceMarker = marker;
}

OvSpectrumMarker::DisplayOptions OvSpectrumMarker::displayOptions() const
{
    return d->displayOptions;
}

void OvSpectrumMarker::setDisplayOptions(DisplayOptions options)
{
    d->displayOptions = options;
}

bool OvSpectrumMarker::isEnabled() const
{
    return d->enabled;
}

void OvSpectrumMarker::setEnabled(bool enabled)
{
    d->enabled = enabled;
}

bool OvSpectrumMarker::scope() const
{
    return d->type == fMax || d->type == fMin || d->type == Std || d->type == Cal;
}

bool OvSpectrumMarker::isPersistent() const
{
    return d->type == pMax || d->type == pMin || d->type == fMax || d->type == fMin;
}

QString OvSpectrumMarker::name() const
{
    // The index counts from 0 and the name from 1: index 1 of type Max reads "Max 2".
    return QStringLiteral("%1 %2").arg(typeName(d->type)).arg(d->index + 1);
}

QString OvSpectrumMarker::label(bool full, const emu_entry *unit, const emsi_unit *scale) const
{
    QStringList items = labelItems(unit, scale);
    if (!full) {
        // Goes from the highest position down, so that a removal does not shift the items still to
        // be removed. The bound matters for a marker without a value, whose list has two items.
        for (const int item : {FrequencyUnitItem, FrequencyItem, AtSignItem}) {
            if (item < items.count())
                items.removeAt(item);
        }
    }
    // Without the frequency, the reference text has moved up behind the unit, as in "Max 2: +3.21
    // dBm (Δ Max 1)". value() and mid() yield empty text for items that a short list lacks.
    return QStringLiteral("%1: %2 %3")
        .arg(items.value(NameItem), items.value(LevelItem), items.mid(LevelUnitItem).join(QLatin1Char(' ')));
}

QStringList OvSpectrumMarker::labelItems(const emu_entry *unit, const emsi_unit *scale) const
{
    if (d->value.isEmpty())
        return {name(), noValueText()};

    const OvSpectrumMarker *reference = d->referenceMarker;
    const QString levelText = reference ? deltaAsString(unit, scale, true) : valueAsString(unit, scale, true);
    // "+3.21 dBm" splits into number and unit. A lone "-", as when the reference has no value,
    // leaves the unit empty, and the later items keep their positions.
    const QStringList level = levelText.split(QLatin1Char(' '));
    const FrequencyItems frequency =
        reference ? distanceItems(d->value.frequency, *reference) : frequencyItems(d->value.frequency);
    const QString referenceText = reference ? QStringLiteral("(Δ %1)").arg(reference->name()) : QString();
    return {name(),           level.value(0), level.value(1), QStringLiteral("@"),
            frequency.number, frequency.unit, referenceText};
}

QString OvSpectrumMarker::valueAsString(const OvMeasurementValue &value, const emu_entry *unit, const emsi_unit *scale,
                                        bool withUnit) const
{
    if (value.isEmpty())
        return noValueText();
    if (!unit)
        unit = emu_find(value.unitId);

    // Converts before scaling, since the prefix applies to the unit shown. If the point's own unit
    // is not found either, the stored number is used unconverted.
    const double level = emsi_scaled(unit ? value.convertTo(unit).value : value.value, scale);
    const QString number = QStringLiteral("%L1").arg(level, 0, 'f', LevelDecimals);
    return withUnit ? number + QLatin1Char(' ') + emsi_symbol(scale) + emu_symbol(unit) : number;
}

QString OvSpectrumMarker::valueAsString(const emu_entry *unit, const emsi_unit *scale, bool withUnit) const
{
    return valueAsString(d->value, unit, scale, withUnit);
}

QString OvSpectrumMarker::deltaAsString(const emu_entry *unit, const emsi_unit *scale, bool withUnit) const
{
    const OvSpectrumMarker *reference = d->referenceMarker;
    if (!reference || d->value.isEmpty() || reference->value().isEmpty())
        return noValueText();

    // Both levels are brought to the same unit before subtracting. The sign is decided before
    // rounding, so an unscaled difference of 0.004 reads "+0.00".
    const OvMeasurementValue delta = d->value.convertTo(unit) - reference->value().convertTo(unit);
    return signPrefix(delta.value > 0.0) + valueAsString(delta, unit, scale, withUnit);
}
