/*
 * Turns XML limits files into limit objects and supplies defaults that a limit may override.
 * readAll() parses the whole file before it hands each limit element to readLimit(), which builds
 * the object from the attributes and then lets readSections() and readLevels() add the curve.
 * Reading is lenient: a missing or malformed number becomes a default or 0, and only a file that
 * cannot be opened or parsed makes readAll() fail. generateSweepInterpolation() relies on the
 * virtual methods alone, so it works for both built-in and file limits.
 */
#include "core/sweep/limits/ovlimit.h"

#include "core/ovcorelogging_p.h"
#include "core/sweep/limits/ovlimituserdefined.h"
#include "core/sweep/ovsweep.h"
#include "core/values/ovxml.h"

#include <QDomDocument>
#include <QFile>

#include <algorithm>

namespace {

using InterpolationMode = OvLimitUserdefined::InterpolationMode;

// The fallback applies only when the attribute is missing; text that is not a number gives 0,
// which is NoInterpolation. Unknown numbers are kept as they are, and the limit deals with them
// when it computes a level.
InterpolationMode interpolationOf(const QDomElement &element, InterpolationMode fallback)
{
    return InterpolationMode(element.attribute(QStringLiteral("interpolation"), QString::number(fallback)).toUInt());
}

// Sections are added in document order, which matters because the first one that covers a
// frequency wins. A missing attribute reads as 0.
void readSections(const QDomElement &element, OvLimitUserdefined &limit)
{
    const QString tag = QStringLiteral("section");
    for (QDomElement section = element.firstChildElement(tag); !section.isNull();
         section = section.nextSiblingElement(tag)) {
        const auto number = [&](const char *name) { return section.attribute(QLatin1String(name)).toDouble(); };
        limit.addSection(OvFrequency(number("beginFrequency"), OvFrequency::Hz),
                         OvFrequency(number("endFrequency"), OvFrequency::Hz), number("beginValue"), number("endValue"),
                         interpolationOf(section, OvLimitUserdefined::LinearInterpolation));
    }
}

void readLevels(const QDomElement &element, OvLimitUserdefined &limit)
{
    const QString tag = QStringLiteral("level");
    for (QDomElement level = element.firstChildElement(tag); !level.isNull(); level = level.nextSiblingElement(tag)) {
        // Values above the qint64 maximum are cut down to it before the frequency is built; text
        // that is not a number gives 0 Hz.
        const quint64 hertz = std::min<quint64>(level.attribute(QStringLiteral("frequency")).toULongLong(),
                                                std::numeric_limits<qint64>::max());
        limit.addLevel(OvFrequency(hertz, OvFrequency::Hz), level.text().toDouble(),
                       interpolationOf(level, OvLimitUserdefined::NoInterpolation));
    }
}

OvLimit *readLimit(const QDomElement &element)
{
    // A description child element takes precedence over the attribute of the same name, even if
    // the element is empty.
    const QDomElement description = element.firstChildElement(QStringLiteral("description"));
    const qint64 begin = element.attribute(QStringLiteral("begin")).toLongLong();
    const qint64 end = element.attribute(QStringLiteral("end"), QStringLiteral("30000000000")).toLongLong();
    const uint unitId = element.attribute(QStringLiteral("measureunit"), QString::number(EMU_VM)).toUInt();

    auto *limit = new OvLimitUserdefined(element.attribute(QStringLiteral("name"), QStringLiteral("Database ERROR")),
                                         description.isNull() ? element.attribute(QStringLiteral("description"))
                                                              : description.text(),
                                         OvFrequency(begin, OvFrequency::Hz), OvFrequency(end, OvFrequency::Hz),
                                         int(unitId), element.attribute(QStringLiteral("color")));
    readSections(element, *limit);
    readLevels(element, *limit);
    return limit;
}

bool fail(const QString &text, QString *errorText)
{
    qCDebug(lcOvCore, "%s", qUtf8Printable(text));
    if (errorText)
        *errorText = text;
    return false;
}

} // namespace

OvLimit::~OvLimit() = default;

QString OvLimit::color() const
{
    return QString();
}

bool OvLimit::isInternal() const
{
    return true;
}

QList<OvFrequency> OvLimit::checkPointFrequencies() const
{
    return {std::min(begin(), end()), std::max(begin(), end())};
}

OvSweep OvLimit::generateSweepInterpolation(const OvFrequency &step) const
{
    OvSweep sweep;
    // A step of zero would keep the loop below from ever passing the end.
    if (step <= OvFrequency())
        return sweep;

    // A range of 1 to 10 Hz with a step of 4 Hz yields 1, 5 and 9 Hz: the end is sampled only if a
    // step lands on it.
    for (OvFrequency frequency = begin(); frequency <= end(); frequency += step)
        sweep.append(OvMeasurementValue(value(frequency), quint8(measureUnit()), frequency));
    return sweep;
}

bool OvLimit::readAll(const QString &fileName, QList<const OvLimit *> &limits, QString *errorText)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Error while opening limits file '%1': %2").arg(fileName, file.errorString()), errorText);

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!Ov::setXmlContent(document, file.readAll(), &message, &line, &column)) {
        return fail(tr("Error while parsing limits file '%1': %2 @ line %3, col %4")
                        .arg(fileName, message, QString::number(line), QString::number(column)),
                    errorText);
    }

    // The first limit may have any tag.
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("limit"))) {
        limits.append(readLimit(element));
    }
    return true;
}
