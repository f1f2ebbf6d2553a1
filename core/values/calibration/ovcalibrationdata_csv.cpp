#include "core/values/calibration/ovcalibrationdata.h"

#include "core/values/ovfileio.h"

#include <QIODevice>
#include <QLocale>
#include <QStringList>

namespace {

const QLatin1String LabelPrefix("# Calibration Data for ");
const QLatin1String TypePrefix("# Object Type ");
const QLatin1String UnitPrefix("# Frequency in ");

constexpr int ShortestPointLine = 4;
constexpr int LongestSuffix = 3;

/// Gives a number in C notation the locale's decimal mark, and nothing else of the locale: a grouped
/// number would not read back, nor would a minus sign or digits that Latin-1 lacks.
QString localized(QString number)
{
    const char mark = QLocale().decimalPoint().toLatin1();
    return mark ? number.replace(QLatin1Char('.'), QLatin1Char(mark)) : number;
}

QString toCsv(const OvCalibrationData &curve, OvFrequency::Unit unit)
{
    const QLatin1String gainUnit(curve.type() == OvCalibrationData::Antenna ? "dBi" : "dB");
    QStringList lines = {
        LabelPrefix + curve.label(),
        TypePrefix + QString::number(curve.type()),
        QStringLiteral("# Frequency Range: %1 - %2")
            .arg(curve.begin().toDisplayString(), curve.end().toDisplayString()),
        UnitPrefix + QStringLiteral("%1; Gain in %2").arg(QLatin1String(OvFrequency::suffixForUnit(unit)), gainUnit),
    };
    const auto points = curve.level();
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        lines += QStringLiteral("%1; %2").arg(localized(point.key().formatString(QStringLiteral("%1"), unit)),
                                              localized(QString::number(point.value())));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

/// Rewrites a number with the locale's decimal mark in C notation.
QString delocalized(QString field)
{
    const QLocale locale;
    const int mark = field.indexOf(locale.decimalPoint());
    if (locale.decimalPoint() == QLatin1Char('.') || mark <= 0)
        return field;
    if (field.indexOf(locale.groupSeparator()) < mark)
        field.remove(locale.groupSeparator());
    return field.replace(locale.decimalPoint(), QLatin1Char('.'));
}

double leadingNumber(const QString &field)
{
    return field.trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
}

/// Builds a curve from the lines of a CSV text.
class CsvReader
{
public:
    CsvReader(OvCalibrationData &curve, OvFrequency::Unit unit, char separator)
        : m_curve(curve)
        , m_unit(unit)
        , m_unitIsStated(unit != OvFrequency::NoUnit)
        , m_separator(QLatin1Char(separator))
    {
    }

    void readLine(const QString &line)
    {
        if (line.startsWith(QLatin1Char('#')))
            readComment(line);
        else if (line.size() >= ShortestPointLine)
            readPoint(line.split(m_separator));
    }

private:
    void readComment(const QString &line)
    {
        if (line.startsWith(LabelPrefix)) {
            m_curve.setLabel(line.mid(LabelPrefix.size()).trimmed());
        } else if (line.startsWith(TypePrefix)) {
            m_curve.setType(OvCalibrationData::CalibrationType(line.midRef(TypePrefix.size()).toInt()));
        } else if (!m_unitIsStated && line.startsWith(UnitPrefix)) {
            const auto unit =
                OvFrequency::unitForSuffix(line.mid(UnitPrefix.size(), LongestSuffix).toLatin1().constData());
            m_unitIsStated = unit != OvFrequency::NoUnit;
            if (m_unitIsStated)
                m_unit = unit;
        } else if (m_unit == OvFrequency::NoUnit && line.contains(QLatin1String("freq"), Qt::CaseInsensitive)) {
            m_unit = OvFrequency::unitForSuffix(line.toLatin1().constData());
        }
    }

    void readPoint(const QStringList &fields)
    {
        if (fields.size() < 2)
            return;
        const QString frequency = delocalized(fields[0]);
        m_curve.addLevel(m_unit == OvFrequency::NoUnit ? OvFrequency(frequency)
                                                       : OvFrequency(leadingNumber(frequency), m_unit),
                         leadingNumber(delocalized(fields[1])));
    }

    OvCalibrationData &m_curve;
    OvFrequency::Unit m_unit;
    bool m_unitIsStated; ///< as opposed to guessed from some comment
    QChar m_separator;
};

} // namespace

int OvCalibrationData::exportAsCsv(QIODevice *device, OvFrequency::Unit unit) const
{
    if (isEmpty())
        return CsvEmptyCurve;
    const bool openHere = device && !device->isWritable();
    if (!device || (openHere && !device->open(QIODevice::WriteOnly | QIODevice::Text)))
        return CsvWriteFailed;

    const QByteArray text = toCsv(*this, unit == OvFrequency::NoUnit ? begin().autoUnit() : unit).toLatin1();
    const bool written = device->write(text) == text.size() && Ov::flushDevice(device);
    if (openHere)
        device->close();
    return written ? level().size() : int(CsvWriteFailed);
}

OvCalibrationData OvCalibrationData::fromCsv(QIODevice *device, OvFrequency::Unit unit, const QString &label,
                                             CalibrationType type, char separator)
{
    OvCalibrationData curve;
    const bool openHere = device && !device->isReadable();
    if (!device || (openHere && !device->open(QIODevice::ReadOnly | QIODevice::Text)))
        return curve;

    curve.setType(type);
    CsvReader reader(curve, unit, separator);
    // Whole lines, however long: the rest of a cut comment would be read as a point.
    for (QByteArray line = device->readLine(); !line.isEmpty(); line = device->readLine())
        reader.readLine(QString::fromLatin1(line.trimmed().constData()));

    if (curve.begin() != curve.end() && curve.label().isEmpty())
        curve.setLabel(label);
    if (openHere)
        device->close();
    return curve;
}
