#include "core/values/calibration/ovcalibrationdata.h"

#include "core/values/ovfileio.h"
#include "core/values/ovxml.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamWriter>

namespace {

const QLatin1String ObjectTag("object");
const QLatin1String LevelTag("level");
const QLatin1String LabelAttribute("label");
const QLatin1String FrequencyAttribute("frequency");
const QLatin1String GainAttribute("gain");
const QLatin1String ValueAttribute("value");

/// A gain of this or less marks a point that was not measured.
constexpr double MissingGain = -100.0;

void writeCurve(QXmlStreamWriter &writer, const OvCalibrationData &curve)
{
    writer.writeStartElement(ObjectTag);
    writer.writeAttribute(LabelAttribute, curve.label());
    const auto points = curve.level();
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        writer.writeEmptyElement(LevelTag);
        writer.writeAttribute(FrequencyAttribute, QString::number(point.key().roundedHertz()));
        writer.writeAttribute(GainAttribute, QString::number(point.value(), 'f', 3));
    }
    writer.writeEndElement();
}

/// For these types a "value" attribute holds the correction, which is the negated gain.
bool valueIsCorrection(OvCalibrationData::CalibrationType type)
{
    return type == OvCalibrationData::Preamplifier || type == OvCalibrationData::Cable
           || type == OvCalibrationData::Attenuator;
}

double readGain(const QDomElement &level, OvCalibrationData::CalibrationType type)
{
    if (level.hasAttribute(GainAttribute))
        return level.attribute(GainAttribute).toDouble();
    if (!level.hasAttribute(ValueAttribute))
        return MissingGain;
    const double value = level.attribute(ValueAttribute).toDouble();
    return valueIsCorrection(type) ? -value : value;
}

OvFrequency readFrequency(const QDomElement &level)
{
    return OvFrequency(qMax(0.0, level.attribute(FrequencyAttribute).toDouble()), OvFrequency::Hz);
}

OvCalibrationData readCurve(const QDomElement &object, OvCalibrationData::CalibrationType type)
{
    OvCalibrationData curve;
    curve.setLabel(object.attribute(LabelAttribute));
    curve.setType(type);
    for (auto level = object.firstChildElement(LevelTag); !level.isNull(); level = level.nextSiblingElement(LevelTag)) {
        const double gain = readGain(level, type);
        if (gain > MissingGain)
            curve.addLevel(readFrequency(level), gain);
    }
    return curve;
}

} // namespace

bool OvCalibrationData::serialize(QIODevice *device) const
{
    if (!device)
        return false;
    QXmlStreamWriter writer(device);
    writeCurve(writer, *this);
    return Ov::flushDevice(device) && !writer.hasError();
}

bool OvCalibrationData::saveAll(const QString &fileName, const QList<OvCalibrationData> &curves)
{
    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("calibration"));
    writer.writeCharacters(QStringLiteral("\n"));
    for (const OvCalibrationData &curve : curves)
        writeCurve(writer, curve);
    writer.writeCharacters(QStringLiteral("\n"));
    writer.writeEndDocument();
    return Ov::writeFileAtomically(fileName, content);
}

bool OvCalibrationData::readAll(const QString &fileName, QList<OvCalibrationData> &curves, CalibrationType type)
{
    QFile file(fileName);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return false;

    for (const QDomElement &object : Ov::descendants(document, ObjectTag)) {
        const OvCalibrationData curve = readCurve(object, type);
        if (!curve.label().isEmpty())
            curves.append(curve);
    }
    return true;
}
