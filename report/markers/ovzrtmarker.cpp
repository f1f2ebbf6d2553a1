/*
 * Turns one marker definition of a template into a marker on the plot and a row of the table, and
 * can write the definition back or make one from an existing plot marker. setTemplate() fills the
 * definition, createSpectrumMarker() places the marker it describes, and generateContent() later
 * reads the measured point from that marker. The row shows the point in the marker's own unit and
 * prefix or in those of the page, and may compare it with a named limit.
 */
#include "report/markers/ovzrtmarker.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/tables/ovdevicevariables.h"
#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/manager/ovdatamanager.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <algorithm>
#include <cmath>

using namespace OvZrt;

namespace {

constexpr int LevelDecimals = 3;

constexpr Word TypeWords[] = {
    {"fix", OvSpectrumMarker::Std},
    {"max", OvSpectrumMarker::Max},
    {"min", OvSpectrumMarker::Min},
};

// Expects lower case, which setTemplate() provides. A prefix is enough for "fix", so "fixed" works
// too, while "min" must match exactly. Other text, also an empty one, means the maximum.
OvSpectrumMarker::Type typeForWord(const QString &word)
{
    if (word.startsWith(QLatin1String("fix")))
        return OvSpectrumMarker::Std;
    return word == QLatin1String("min") ? OvSpectrumMarker::Min : OvSpectrumMarker::Max;
}

/// Templates hold whole hertz; any other text would be read back as 0 Hz.
QString hertzText(const OvFrequency &frequency)
{
    return QString::number(frequency.roundedHertz());
}

/// The token of the device frequency that lies next to \a target, or else \a target itself.
QString targetText(const OvFrequency &target, const OvVorantixVariablesCache *cache)
{
    constexpr double NearShareOfSpan = 0.01;
    constexpr Word Tokens[] = {
        {"%VORANTIX_FREQUENCY_START#%", OvVar::StartFrequency},
        {"%VORANTIX_FREQUENCY_STOP#%", OvVar::StopFrequency},
        {"%VORANTIX_FREQUENCY_CENTER#%", OvVar::CenterFrequency},
    };

    if (cache) {
        // The lower bound of 1 keeps the division below from failing when the device reports a
        // span of zero.
        const double span = std::max(cache->frequency(OvVar::SpanFrequency).floatValue(), 1.0);
        for (const Word &token : Tokens) {
            // Nearness is relative to the span: at a span of 100 MHz a target less than 1 MHz from
            // the start frequency yields the start token. The tokens are tried in the order of the
            // table, and the first one near enough wins.
            if ((target - cache->frequency(token.value)).absFloatValue() / span < NearShareOfSpan)
                return QLatin1String(token.text);
        }
    }
    return hertzText(target);
}

QString levelText(double level, const emu_entry *unit, const emsi_unit *prefix)
{
    // Not a number stands for a level that could not be determined, and is shown as a missing
    // value instead of the text "nan" with a unit.
    if (std::isnan(level))
        return noValueText();
    return QStringLiteral("%L1 %2")
        .arg(emsi_scaled(level, prefix), 0, 'f', LevelDecimals)
        .arg(emsi_symbol(prefix) + emu_symbol(unit));
}

} // namespace

// These two fields have no initializer in the class, so without this constructor they would hold
// indeterminate values. reset() relies on it too, as it assigns a fresh Definition.
OvZrtMarker::Definition::Definition()
    : trace(OvSweepProcessor::MaximumTrace)
    , scale(AutoLevel)
{
}

OvZrtMarker::OvZrtMarker(QObject *parent)
    : OvZrtObject(parent)
{
}

void OvZrtMarker::reset()
{
    OvZrtObject::reset();
    m_definition = Definition();
    m_spectrumMarker = nullptr;
    m_index = 0;
}

bool OvZrtMarker::isNull() const
{
    return false;
}

void OvZrtMarker::setIndex(int index)
{
    m_index = index;
}

bool OvZrtMarker::isInList() const
{
    return m_definition.inList;
}

void OvZrtMarker::setTemplate(const QDomElement &element)
{
    if (element.isNull())
        return;
    // Also forgets the plot marker and the index, so setIndex() and createSpectrumMarker() have to
    // be called after this method, not before.
    reset();

    m_definition.type = typeForWord(element.attribute(QStringLiteral("type")).toLower());
    // toLongLong() gives 0 for text that is not a whole number, and a negative number is raised to
    // 0. So "2400000000" is kept, while "-5" and "2.4e9" both end up as 0 Hz.
    m_definition.frequency.setValue(std::max(element.attribute(QStringLiteral("frequency")).toLongLong(), 0LL),
                                    OvFrequency::Hz);
    m_definition.trace = traceForWord(element.attribute(QStringLiteral("trace")));
    m_definition.inList = testBoolean(element, QStringLiteral("list"), true);
    m_definition.refLimit = element.attribute(QStringLiteral("reflimit"));
    m_definition.label = element.text();
    m_definition.unit = unitOf(element);
    m_definition.scale = integerOrAuto(element, QStringLiteral("scale"), AutoLevel, AutoLevel);
    m_definition.tokens = OvZrtTokenAttributes(element);
}

QDomNode OvZrtMarker::rewriteTemplateNode(QDomElement element)
{
    clearDomElement(element);
    // Type, trace and list are written in any case. The other values appear only if they differ
    // from their defaults, so an untouched setting does not become a fixed one in the template.
    element.setAttribute(QStringLiteral("type"), wordFor(TypeWords, m_definition.type));
    if (!m_definition.frequency.isNull())
        element.setAttribute(QStringLiteral("frequency"), hertzText(m_definition.frequency));
    element.setAttribute(QStringLiteral("trace"), traceWord(m_definition.trace));
    element.setAttribute(QStringLiteral("list"), flagText(m_definition.inList));
    if (!m_definition.refLimit.isEmpty())
        element.setAttribute(QStringLiteral("reflimit"), m_definition.refLimit);
    if (m_definition.unit)
        element.setAttribute(QStringLiteral("unit"), m_definition.unit->id);
    if (m_definition.scale != AutoLevel)
        element.setAttribute(QStringLiteral("scale"), m_definition.scale);
    // Comes after the plain attributes, because setAttribute() replaces an existing value and
    // would otherwise overwrite what is restored here.
    m_definition.tokens.restore(element);

    if (!m_definition.label.isEmpty())
        element.appendChild(element.ownerDocument().createTextNode(m_definition.label));
    return element;
}

void OvZrtMarker::createTemplateFromMarker(const OvSpectrumMarker *marker, QDomElement &element,
                                           OvVorantixVariablesCache *cache)
{
    element.setAttribute(QStringLiteral("type"), wordFor(TypeWords, marker->type()));
    // A maximum or minimum finds its own place on the trace, so only the remaining types need a
    // frequency.
    if (marker->type() != OvSpectrumMarker::Max && marker->type() != OvSpectrumMarker::Min)
        element.setAttribute(QStringLiteral("frequency"), targetText(marker->targetFrequency(), cache));
    if (const QString trace = traceWord(marker->trace()); !trace.isEmpty())
        element.setAttribute(QStringLiteral("trace"), trace);
    element.setAttribute(QStringLiteral("list"), flagText(true));
    element.appendChild(element.ownerDocument().createTextNode(marker->name()));
}

OvSpectrumMarker *OvZrtMarker::createSpectrumMarker(OvSpectrumMarkerList *list)
{
    m_spectrumMarker = list->addMarker(m_definition.type, m_definition.trace, m_definition.frequency);
    m_spectrumMarker->setDisplayOptions(OvSpectrumMarker::ShowSymbol | OvSpectrumMarker::LegendNumber);
    return m_spectrumMarker;
}

void OvZrtMarker::generateContent(QDomElement &row, const emu_entry *pageUnit, const emsi_unit *pagePrefix)
{
    if (!m_spectrumMarker || !m_definition.inList)
        return;
    // Gives the plot marker the number that is also written into the ID cell, so that the plot and
    // the table can be matched.
    m_spectrumMarker->setIndex(m_index);

    appendCell(row, QString::number(m_index));
    appendCell(row, m_definition.label.isEmpty() ? m_spectrumMarker->name() : m_definition.label);
    appendCell(row, wordFor(TypeWords, m_definition.type));
    appendCell(row, traceWord(m_definition.trace));
    appendCell(row, frequencyText());
    // Unit and prefix fall back to the page separately: a marker with its own unit but an
    // automatic scale still gets the page's prefix.
    appendCell(row, valueText(m_definition.unit ? m_definition.unit : pageUnit,
                              m_definition.scale != AutoLevel ? prefixForExponent(m_definition.scale) : pagePrefix));

    // Without a reference limit the row ends here after six cells. Otherwise the limit's name, its
    // value and the margin follow, or fewer cells if there is nothing to compare.
    if (m_definition.refLimit.isEmpty())
        return;
    if (const OvLimit *limit = OvDataManager::instance()->getLimitForName(m_definition.refLimit))
        appendLimitCells(row, *limit);
    else
        Q_EMIT error(tr("could not find marker limit: %1").arg(m_definition.refLimit));
}

QString OvZrtMarker::frequencyText() const
{
    const QStringList items = m_spectrumMarker->labelItems();
    // The items are read by position below, and QStringList::at() must not be called with an index
    // beyond the end.
    if (items.size() < OvSpectrumMarker::LabelItemCount)
        return noValueText();
    return items.at(OvSpectrumMarker::FrequencyItem) + QLatin1Char(' ') + items.at(OvSpectrumMarker::FrequencyUnitItem);
}

QString OvZrtMarker::valueText(const emu_entry *unit, const emsi_unit *prefix) const
{
    // Asked before converting, which would make a level out of the empty point's 0 dBm.
    const OvMeasurementValue &point = m_spectrumMarker->value();
    if (point.isEmpty())
        return noValueText();

    const double level = point.convertTo(emu_id_of(unit)).value;
    // A given prefix is used only for a linear unit. For a logarithmic one, such as dBm, or when
    // there is no prefix, it is chosen from the level itself.
    return levelText(level, unit, prefix && emu_is_linear(unit) ? prefix : prefixForLevel(level, unit));
}

void OvZrtMarker::appendLimitCells(const QDomElement &row, const OvLimit &limit) const
{
    const OvMeasurementValue &point = m_spectrumMarker->value();
    appendCell(row, m_definition.refLimit);
    // Both ends belong to the limit, so a point exactly at begin() or end() is still compared.
    if (point.frequency < limit.begin() || point.frequency > limit.end()) {
        appendCell(row, tr("out of range"));
        return;
    }

    const emu_entry *unit = emu_find(limit.measureUnit());
    const double allowed = limit.value(point.frequency);
    // The prefix is chosen from the allowed level and used for the margin as well, so that both
    // cells of the row can be compared directly.
    const emsi_unit *prefix = prefixForLevel(allowed, unit);
    appendCell(row, levelText(allowed, unit, prefix));

    const OvMeasurementValue measured = point.convertTo(limit.measureUnit());
    // Positive while the level stays below the limit: -30 allowed and -42.5 measured give 12.5,
    // which passes, and -25 measured gives -5, which fails. A margin of exactly 0 passes.
    const double margin = allowed - measured.value;
    // The empty point is handled first, so that it is not reported as a unit problem. A margin
    // that is not a number must not reach the verdict either: its comparison with 0 is false, and
    // the cell would be marked as a failure.
    if (point.isEmpty())
        appendCell(row, noValueText());
    else if (measured.unitId != limit.measureUnit() || measured.value == 0.0 || std::isnan(measured.value))
        appendCell(row, tr("incompatible unit"));
    else if (std::isnan(margin))
        appendCell(row, noValueText());
    else
        markVerdict(appendCell(row, levelText(margin, unit, prefix)), margin >= 0.0);
}

#include "moc_ovzrtmarker.cpp"
