/*
 * Turns the settings of a device and the data of a recording into named variables for the report.
 * The create functions go through lists of names, let each new variable find its value by the
 * words of its own name, and keep those that found one. The first word is the family, the next
 * ones choose the topic and the setting. A numeric variable gives bare numbers where the plain one
 * gives units, words or a dash. Values are stored as escaped markup, ready to be put into the
 * HTML.
 */
#include "report/template/ovzrtvariable.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/tables/ovbandwidths.h"
#include "core/recording/zdr/ovzdrdocument.h"

#include <QLocale>

#include <algorithm>
#include <memory>

namespace {

using Variables = QMap<QString, OvZrtVariable *>;

// Not part of a variable's stored name: createVariable() turns it into a flag, and addVariable()
// puts it back for the key of the map.
const QLatin1Char NumericMark('#');
const QLatin1String DeviceFamily("VORANTIX");
const QLatin1String RecordingFamily("RECORDING");

/// The text of a setting that the device has not told, as the report's tables write missing data.
QString untoldText()
{
    return QStringLiteral("-");
}

// Names without the family. The frequencies and settings get their numeric twin in
// createDeviceVariables(), so they stand here once.
constexpr const char *deviceVariableNames[] = {
    "DESCRIPTION",
    "SERIAL",
    "MODEL",
    "LABEL",
    "FREQUENCY_START",
    "FREQUENCY_STOP",
    "FREQUENCY_CENTER",
    "FREQUENCY_SPAN",
    "FREQUENCY_RESOLUTION",
    "FREQUENCY_VIDEO",
    "SETTING_PREAMPLIFIER",
    "SETTING_DETECTOR",
    "SETTING_PULSE",
    "SETTING_SENSOR",
    "SETTING_ATTENUATION",
    "SETTING_SAMPLETIME",
    "SETTING_SAMPLEPOINTS",
};

// Numeric forms are listed here by hand, as no twin is added for these names.
constexpr const char *docVariableNames[] = {
    "TITLE", "LOCATION", "COMMENT", "RECORD_COUNT", "RECORD_COUNT#", "DATE_STARTED", "DATE_STOPPED",
};

constexpr struct
{
    const char *key;
    vid_t vid;
} frequencyKeys[] = {
    {"START", OvVar::StartFrequency},           {"STOP", OvVar::StopFrequency},
    {"CENTER", OvVar::CenterFrequency},         {"SPAN", OvVar::SpanFrequency},
    {"RESOLUTION", OvVar::ResolutionBandwidth}, {"VIDEO", OvVar::VideoBandwidth},
};

/// The words of \a name after its \a family; none when it belongs to another.
QStringList wordsAfterFamily(const QString &name, QLatin1String family)
{
    // "VORANTIX_FREQUENCY_START" gives FREQUENCY and START. Splitting yields at least one word
    // even for an empty name, so takeFirst() has something to take. A name that is the family
    // alone also gives an empty list.
    QStringList words = name.toUpper().split(QLatin1Char('_'));
    return words.takeFirst() == family ? words : QStringList();
}

/// Adds the variable \a family _ \a name to \a variables if \a fill gives it a value.
template<class Fill>
void addVariable(Variables &variables, QLatin1String family, const QString &name, QObject *parent, Fill fill)
{
    // The variable is a child of the parent from the start. If it is not released below, deleting
    // it also removes it from the parent, so no rejected variables pile up there.
    std::unique_ptr<OvZrtVariable> variable(OvZrtVariable::createVariable(family + QLatin1Char('_') + name, parent));
    const QString token = variable->isNumeric() ? variable->name() + NumericMark : variable->name();
    // The first variable under a token wins; a later one is dropped without being filled.
    if (!variables.contains(token) && fill(*variable))
        variables.insert(token, variable.release());
}

bool isForbiddenInXml(QChar character)
{
    // XML 1.0 allows no control characters below the space but tab, line feed and carriage return.
    // The last test covers U+FFFE and U+FFFF.
    const bool isControl = character < QLatin1Char(' ') && character != QLatin1Char('\t')
                           && character != QLatin1Char('\n') && character != QLatin1Char('\r');
    return isControl || character >= QChar::ByteOrderSwapped;
}

/// Markup that shows \a text, in element content as well as in an attribute.
QString escaped(QString text)
{
    // remove_if() only moves the kept characters to the front; truncating cuts off the rest behind
    // them.
    text.truncate(int(std::remove_if(text.begin(), text.end(), isForbiddenInXml) - text.begin()));
    // The apostrophe comes second, or the ampersand of its own entity would be escaped again.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

std::optional<QString> informationField(const OvVorantixDevice &device, int field)
{
    const QStringList information = device.manufacturerInformation();
    // The list can be shorter than the field asked for; the variable then gets no value and is
    // left out.
    return field < information.size() ? std::optional(information.at(field)) : std::nullopt;
}

std::optional<QString> identityText(const QString &key, const OvVorantixDevice &device)
{
    if (key == QLatin1String("DESCRIPTION"))
        return device.chipinfo().description;
    if (key == QLatin1String("SERIAL"))
        return informationField(device, OvInfoField::Serial);
    if (key == QLatin1String("MODEL"))
        return informationField(device, OvInfoField::Model);
    if (key == QLatin1String("LABEL"))
        return device.label();
    return std::nullopt;
}

std::optional<QString> sensorText(int sensor, int dimension)
{
    // Also guards the table below, which is indexed with numbers taken from the device.
    if (sensor < OvSensor::MagneticXY || sensor > OvSensor::Analog || dimension < OvDimension::OneAxis
        || dimension > OvDimension::ThreeAxes) {
        return std::nullopt;
    }
    if (sensor == OvSensor::Electric)
        return OvZrtVariable::tr("electric");
    if (sensor == OvSensor::Analog)
        return OvZrtVariable::tr("analog");

    // Holds only because the electric and analog sensors have been dealt with above.
    const bool isStatic = sensor >= OvSensor::StaticXY;
    const QString group = isStatic ? OvZrtVariable::tr("static") : OvZrtVariable::tr("magnetic");
    // Must return here: three axes have no single direction, and the table has no row for them.
    if (dimension == OvDimension::ThreeAxes)
        return QStringLiteral("%1 3D").arg(group);

    // The strings are only marked for translation here and translated when one is chosen. Rows
    // follow the dimension and columns the distance from the group's first sensor, so the entries
    // must keep the order of those constants. Row 1, column 1 of the static group reads "static 2D
    // YZ-plane".
    static constexpr const char *directions[][3] = {
        {QT_TRANSLATE_NOOP("OvZrtVariable", "%1 X-axis"), QT_TRANSLATE_NOOP("OvZrtVariable", "%1 Y-axis"),
         QT_TRANSLATE_NOOP("OvZrtVariable", "%1 Z-axis")},
        {QT_TRANSLATE_NOOP("OvZrtVariable", "%1 2D XY-plane"), QT_TRANSLATE_NOOP("OvZrtVariable", "%1 2D YZ-plane"),
         QT_TRANSLATE_NOOP("OvZrtVariable", "%1 2D XZ-plane")},
    };
    const int direction = sensor - (isStatic ? OvSensor::StaticXY : OvSensor::MagneticXY);
    return OvZrtVariable::tr(directions[dimension][direction]).arg(group);
}

/// Whether \a device has not told the setting \a vid: the cache holds OvVar::NoValue until a live device does, and
/// for good in a recording of an analyser that never did, such as the simulated one. No setting has that value.
bool isUntold(const OvVorantixDevice &device, vid_t vid)
{
    return device.cache()->value(vid) == OvVar::NoValue;
}

// Callers sort out an untold value first. 0 reads "off" and 10 reads "10 dB".
QString attenuationText(int attenuation)
{
    if (attenuation == OvAttenuator::Automatic)
        return OvZrtVariable::tr("auto");
    // In dB, as the analyser's own list of settings reads them.
    return attenuation == 0 ? OvZrtVariable::tr("off") : QStringLiteral("%L1 dB").arg(attenuation);
}

/// TEST, SITE name the key "TestSite".
std::optional<QString> userData(const QStringList &words, const QMap<QString, QString> &metadata)
{
    QString key;
    // Expects words in upper case, since it lowers only what follows each first letter.
    for (const QString &word : words)
        key += word.left(1) + word.mid(1).toLower();
    // Keeps a key with an empty text, which is a value, apart from a missing key, which is none.
    return metadata.contains(key) ? std::optional(metadata.value(key)) : std::nullopt;
}

std::optional<QString> recordingText(const QStringList &words, const OvZdrDocument &document)
{
    // value() gives an empty string for a missing word, so a name without words runs through to
    // the end and gets no value.
    const QString topic = words.value(0);
    const QString detail = words.value(1);
    const QMap<QString, QString> metadata = document.recordingMetadata();

    // These have a value even when the recording lacks the key: the text is then empty and the
    // variable still exists.
    if (topic == QLatin1String("TITLE") || topic == QLatin1String("LOCATION") || topic == QLatin1String("COMMENT"))
        return userData({topic}, metadata).value_or(QString());
    if (topic == QLatin1String("RECORD") && detail == QLatin1String("COUNT"))
        return QString::number(document.sweepCount());
    // Written in the default locale at the time of the call, so the same recording can read
    // differently elsewhere.
    if (topic == QLatin1String("DATE") && detail == QLatin1String("STARTED"))
        return QLocale().toString(document.recordingStartDate(), QLocale::LongFormat);
    if (topic == QLatin1String("DATE") && detail == QLatin1String("STOPPED"))
        return QLocale().toString(document.recordingStopDate(), QLocale::LongFormat);
    // USERDATA, TEST, SITE looks up "TestSite". Unlike a title, a missing entry gives no variable.
    if (topic == QLatin1String("USERDATA") && words.size() > 1)
        return userData(words.mid(1), metadata);
    return std::nullopt;
}

} // namespace

OvZrtVariable::OvZrtVariable(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

// A QObject cannot be copied, so only the fields are. The copy has no parent and belongs to the
// caller.
OvZrtVariable::OvZrtVariable(const OvZrtVariable &other)
    : QObject(nullptr)
{
    *this = other;
}

OvZrtVariable &OvZrtVariable::operator=(const OvZrtVariable &other)
{
    // The QObject part, with its parent and connections, stays as it is.
    m_name = other.m_name;
    m_description = other.m_description;
    m_value = other.m_value;
    m_numeric = other.m_numeric;
    m_definedInTemplate = other.m_definedInTemplate;
    return *this;
}

OvZrtVariable *OvZrtVariable::createVariable(const QString &name, QObject *parent)
{
    // Marks are removed wherever they stand, but only one at the end makes the variable numeric.
    auto *variable = new OvZrtVariable(QString(name).remove(NumericMark), parent);
    variable->setNumeric(name.endsWith(NumericMark));
    return variable;
}

Variables OvZrtVariable::createDeviceVariables(OvVorantixDevice *device, QObject *parent)
{
    // A null device is refused by each variable in turn, which leaves the map empty.
    const auto fill = [device](OvZrtVariable &variable) { return variable.setValueFromDevice(device); };

    Variables variables;
    for (const char *latin1 : deviceVariableNames) {
        const QString name = QString::fromLatin1(latin1);
        addVariable(variables, DeviceFamily, name, parent, fill);
        if (name.startsWith(QLatin1String("FREQUENCY_")) || name.startsWith(QLatin1String("SETTING_")))
            addVariable(variables, DeviceFamily, name + NumericMark, parent, fill);
    }
    return variables;
}

Variables OvZrtVariable::createRecordingVariables(const OvZdrDocument *document, QObject *parent)
{
    // Needed before the metadata is read below, which does not go through the variables' own null
    // check.
    if (!document)
        return {};
    const auto fill = [document](OvZrtVariable &variable) { return variable.setValueFromDocument(document); };

    Variables variables;
    for (const char *name : docVariableNames)
        addVariable(variables, RecordingFamily, QString::fromLatin1(name), parent, fill);
    const QStringList keys = document->recordingMetadata().keys();
    for (const QString &key : keys)
        addVariable(variables, RecordingFamily, QLatin1String("USERDATA_") + key.toUpper(), parent, fill);
    return variables;
}

QMap<QString, QString> OvZrtVariable::values(const Variables &variables)
{
    QMap<QString, QString> values;
    // The keys carry the numeric mark, so both forms of a setting stay apart.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        values.insert(it.key(), it.value()->value());
    return values;
}

QString OvZrtVariable::stateValue(bool state) const
{
    // Gives 1 or 0, which does not depend on the language.
    if (m_numeric)
        return QString::number(int(state));
    return state ? tr("on") : tr("off");
}

bool OvZrtVariable::setValueFromDevice(OvVorantixDevice *device)
{
    const QStringList words = wordsAfterFamily(m_name, DeviceFamily);
    // On failure the variable keeps its former value.
    if (!device || words.isEmpty())
        return false;

    const QString &topic = words.constFirst();
    if (topic == QLatin1String("FREQUENCY") && words.size() > 1)
        return setValueFromDeviceFrequency(words.at(1), device);
    if (topic == QLatin1String("SETTING") && words.size() > 1)
        return setValueFromDeviceSetting(words.at(1), device);
    // Also reached by a lone FREQUENCY or SETTING, which identityText() does not know, so the
    // result is false.
    return setPlainText(identityText(topic, *device));
}

bool OvZrtVariable::setValueFromDocument(const OvZdrDocument *document)
{
    const QStringList words = wordsAfterFamily(m_name, RecordingFamily);
    if (!document || !setPlainText(recordingText(words, *document)))
        return false;
    // There is a first word, since recordingText() finds nothing without one. Line breaks become
    // tags only after the escaping, which would otherwise turn the tags into visible text.
    if (words.constFirst() == QLatin1String("COMMENT"))
        m_value.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return true;
}

bool OvZrtVariable::setValueFromDeviceFrequency(const QString &key, OvVorantixDevice *device)
{
    const auto entry = std::find_if(std::begin(frequencyKeys), std::end(frequencyKeys),
                                    [&key](const auto &candidate) { return key == QLatin1String(candidate.key); });
    if (!device || entry == std::end(frequencyKeys))
        return false;

    // The numeric form passes by this and takes what the cache holds.
    if (!m_numeric && isUntold(*device, entry->vid))
        return setPlainText(untoldText());
    const OvFrequency frequency = device->cache()->frequency(entry->vid);
    return setPlainText(m_numeric ? frequency.toString() : frequency.toDisplayString());
}

bool OvZrtVariable::setValueFromDeviceSetting(const QString &key, OvVorantixDevice *device)
{
    return device && setPlainText(settingText(key, *device));
}

bool OvZrtVariable::setPlainText(const std::optional<QString> &text)
{
    // Without a text the old value stays; the return value tells callers whether the name was
    // known.
    if (text)
        m_value = escaped(*text);
    return text.has_value();
}

// The text of a setting that the device has not told reads as missing data; its number stays what the cache holds, as
// a template may reckon with it.
std::optional<QString> OvZrtVariable::settingText(const QString &key, OvVorantixDevice &device) const
{
    // A sweep time of 200 reads "200 ms", or "200 in the numeric form.
    const auto withUnit = [&](vid_t vid, const char *unit) -> QString {
        const QString number = QString::number(device.cache()->intValue(vid));
        return m_numeric ? number : number + QLatin1String(unit);
    };
    const auto untold = [&](vid_t vid) { return !m_numeric && isUntold(device, vid); };

    if (key == QLatin1String("PREAMPLIFIER")) {
        if (untold(OvVar::Preamplifier))
            return untoldText();
        return stateValue(device.cache()->value(OvVar::Preamplifier) > 0);
    }
    if (key == QLatin1String("ATTENUATION")) {
        if (untold(OvVar::AttenuationFactor))
            return untoldText();
        const int attenuation = device.cache()->intValue(OvVar::AttenuationFactor);
        // In the numeric form the automatic setting shows as the number of its constant.
        return m_numeric ? QString::number(attenuation) : attenuationText(attenuation);
    }
    if (key == QLatin1String("SAMPLETIME")) {
        if (untold(OvVar::SweepTime))
            return untoldText();
        return withUnit(OvVar::SweepTime, " ms");
    }
    if (key == QLatin1String("SAMPLEPOINTS")) {
        if (untold(OvVar::SweepFrequencyPoints))
            return untoldText();
        return withUnit(OvVar::SweepFrequencyPoints, " (min)");
    }
    // The device type, not the name, decides what is read, so these names give the same text on a
    // given device.
    if (key == QLatin1String("DETECTOR") || key == QLatin1String("SENSOR") || key == QLatin1String("PULSE"))
        return detectorText(device);
    return std::nullopt;
}

// Sensor, detector and pulse mode are one device variable, to which each line gives its own meaning.
std::optional<QString> OvZrtVariable::detectorText(OvVorantixDevice &device) const
{
    // The variable has the same id on every line.
    const bool untold = !m_numeric && isUntold(device, OvVar::Sensor);
    if (device.isDeviceType(VorantixZL)) {
        const int sensor = device.cache()->intValue(OvVar::Sensor);
        // Returned unchecked, whereas the text below needs a known sensor and dimension. The
        // numeric variable can therefore exist without its plain twin.
        if (m_numeric)
            return QString::number(sensor);
        if (untold)
            return untoldText();
        return sensorText(sensor, device.cache()->intValue(OvVar::Dimension));
    }
    if (device.isDeviceType(VorantixZUK4)) {
        // Every mode above RMS counts as Min/Max, which is 1 in the numeric form.
        const bool minMax = device.cache()->value(OvVar::DetectorMode) > OvDetector::Rms;
        if (m_numeric)
            return stateValue(minMax);
        if (untold)
            return untoldText();
        return minMax ? tr("Min/Max") : tr("RMS");
    }
    // Needs no separate numeric branch: untold is false for a numeric variable, and stateValue()
    // itself chooses between number and word.
    if (device.isDeviceType(VorantixZU))
        return untold ? untoldText() : stateValue(device.cache()->value(OvVar::PulseMode) > 0);
    // On other devices none of these variables is created.
    return std::nullopt;
}

#include "moc_ovzrtvariable.cpp"
