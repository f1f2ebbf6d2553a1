/*
 * Answers device calls from a table of recorded variable values, and leaves conversions, tables
 * and most type checks to a template device without a link. createDevice() builds the template
 * first, since its variable list decides which recorded names get an id and are kept. Later reads
 * and writes work on that table and emit their result within the call. After lock() the table
 * ignores setVariable(), and only followRecordedRange() still moves the frequencies.
 */
#include "core/recording/replay/ovreplaydevice.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/protocol/ovzlvorantixdevice.h"
#include "core/device/protocol/ovzuk4vorantixdevice.h"
#include "core/device/protocol/ovzuvorantixdevice.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/recording/zdr/ovzdrheader_p.h"
#include "core/values/ovnumeric.h"

namespace {

constexpr int ChipIndex = 42;
constexpr float DefaultStopFrequency = 30000.0f; // in device units

struct Line
{
    VorantixDeviceType type;
    const char *className;
};

// In the order in which a device is asked for its line: a K5 answers to ZUK4 as well, and both to ZU.
constexpr Line lines[] = {
    {VorantixZL, "OvZLVorantixDevice"},
    {VorantixK5, "OvK5VorantixDevice"},
    {VorantixZUK4, "OvZUK4VorantixDevice"},
    {VorantixZU, "OvZUVorantixDevice"},
};

// Compares the whole name, case included; an empty or unknown one gives VorantixNone.
VorantixDeviceType lineOf(const QString &className)
{
    for (const Line &line : lines) {
        if (className == QLatin1String(line.className))
            return line.type;
    }
    return VorantixNone;
}

OvVorantixDevice *createTemplate(VorantixDeviceType line, QObject *parent)
{
    switch (line) {
    case VorantixZL:
        return new OvZLVorantixDevice(nullptr, parent);
    case VorantixZUK4:
        return new OvZUK4VorantixDevice(nullptr, parent);
    case VorantixZU:
        return new OvZUVorantixDevice(nullptr, parent);
    // K5 has no case of its own: like VorantixNone, it becomes a generic device that is handed the
    // line.
    default:
        return new OvGenericVorantixDevice(nullptr, parent, line, true);
    }
}

} // namespace

class OvReplayDevicePrivate
{
public:
    OvVorantixDevice *templateDevice = nullptr; ///< A child of the replay device.
    OvVorantixChipInformation chip;
    QMap<vid_t, float> values;
    QStringList information;
    OvFrequency calibratedMaximum;
    quint16 features = 0;
    bool locked = false;
    QMap<QString, QString> metadata;
};

OvReplayDevice::OvReplayDevice(OvZdrDocument *document, QObject *parent)
    : OvVorantixDevice(nullptr, parent)
    , d(std::make_unique<OvReplayDevicePrivate>())
{
    const QMap<QString, QString> settings = document->settings();
    // A missing or unreadable entry converts to 0, and a negative one is raised to 0.
    const OvFrequency calibratedMaximum(qMax(settings.value(OvZdr::Setting::CalibratedMaximum).toLongLong(), 0LL),
                                        OvFrequency::Hz);
    // The options are text in base 2, so "1011" gives 11. Text that does not parse gives 0.
    createDevice(settings.value(OvZdr::Setting::Class), document->variables(),
                 quint16(settings.value(OvZdr::Setting::Options).toUInt(nullptr, 2)), document->deviceInformation(),
                 calibratedMaximum);
    d->metadata = document->recordingMetadata();
}

OvReplayDevice::OvReplayDevice(QString className, QMap<QString, double> variables, quint16 features,
                               QStringList information, const OvFrequency &calibratedMaximum, QObject *parent)
    : OvVorantixDevice(nullptr, parent)
    , d(std::make_unique<OvReplayDevicePrivate>())
{
    createDevice(className, variables, features, information, calibratedMaximum);
}

OvReplayDevice::~OvReplayDevice() = default;

void OvReplayDevice::createDevice(QString className, QMap<QString, double> variables, quint16 features,
                                  QStringList information, const OvFrequency &calibratedMaximum)
{
    // A repeated call would otherwise leave the old template alive as a child until this device is
    // destroyed.
    delete d->templateDevice;
    d->templateDevice = createTemplate(lineOf(className), this);

    d->values.clear();
    // Cached values belong to the device that this one was before.
    cache()->clear();
    // Recordings name their variables, while device calls use ids. Names that the template does
    // not list are dropped here, and the values narrow from double to float.
    const QMap<QString, quint16> ids = d->templateDevice->variables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (ids.contains(it.key()))
            d->values.insert(ids.value(it.key()), float(it.value()));
    }

    d->information = information;
    d->features = features;
    d->calibratedMaximum = calibratedMaximum;

    // Starts from the template's chip data and replaces only what identifies the device.
    d->chip = d->templateDevice->chipinfo();
    d->chip.index = ChipIndex;
    d->chip.serial = QStringLiteral("replay");
    // A list too short to hold a model gives "replay_?".
    d->chip.description = QStringLiteral("replay_%1").arg(information.value(OvInfoField::Model, QStringLiteral("?")));
}

// A known name wins even if the device reports another line. When neither the name nor the device
// matches, the name comes back unchanged, and createDevice() would make a device without a line
// from it.
QString OvReplayDevice::replayableClassName(const QString &className, const OvVorantixDevice &device)
{
    if (lineOf(className) != VorantixNone)
        return className;
    for (const Line &line : lines) {
        if (device.isDeviceType(line.type))
            return QLatin1String(line.className);
    }
    return className;
}

QString OvReplayDevice::templateClassName() const
{
    // This is the class of the template object, so a K5 recording does not give back
    // "OvK5VorantixDevice".
    return QString::fromLatin1(d->templateDevice->metaObject()->className());
}

void OvReplayDevice::lock()
{
    d->locked = true;
}

bool OvReplayDevice::isLocked() const
{
    return d->locked;
}

QMap<QString, QString> OvReplayDevice::recordingMetadata() const
{
    return d->metadata;
}

int OvReplayDevice::id() const
{
    return d->chip.index;
}

QString OvReplayDevice::serial() const
{
    return d->chip.serial;
}

QString OvReplayDevice::description() const
{
    return d->chip.description;
}

bool OvReplayDevice::setSerial(const QString &)
{
    return false;
}

bool OvReplayDevice::setDescription(const QString &)
{
    return false;
}

bool OvReplayDevice::isInitialized() const
{
    return true;
}

bool OvReplayDevice::isDeviceType(VorantixDeviceType type) const
{
    // Also says yes to the types of the template, so code written for the recorded line accepts a
    // replay. Ask for VorantixReplay to tell the two apart.
    return type == VorantixReplay || d->templateDevice->isDeviceType(type);
}

OvVorantixChipInformation OvReplayDevice::chipinfo() const
{
    return d->chip;
}

QStringList OvReplayDevice::manufacturerInformation() const
{
    return d->information;
}

int OvReplayDevice::subRevision() const
{
    return d->templateDevice->subRevision();
}

int OvReplayDevice::features() const
{
    return d->features;
}

QString OvReplayDevice::broadbandOptionName() const
{
    return d->templateDevice->broadbandOptionName();
}

OvFrequency::Unit OvReplayDevice::frequencyUnit() const
{
    return d->templateDevice->frequencyUnit();
}

OvFrequency OvReplayDevice::deviceToHz(float value) const
{
    return d->templateDevice->deviceToHz(value);
}

float OvReplayDevice::hzToDevice(const OvFrequency &frequency) const
{
    return d->templateDevice->hzToDevice(frequency);
}

OvFrequency OvReplayDevice::minimumDeviceFrequency() const
{
    return deviceToHz(d->values.value(OvVar::StartFrequency, 0.0f));
}

OvFrequency OvReplayDevice::maximumDeviceFrequency() const
{
    // Without a recorded stop frequency the default is converted like a recorded value, since both
    // are in device units.
    return deviceToHz(d->values.value(OvVar::StopFrequency, DefaultStopFrequency));
}

OvFrequency OvReplayDevice::calibratedFrequencyMaximum() const
{
    return d->calibratedMaximum;
}

QList<rbwsetup> OvReplayDevice::resolutionBandwidths() const
{
    return d->templateDevice->resolutionBandwidths();
}

QList<rbwsetup> OvReplayDevice::videoBandwidths() const
{
    return d->templateDevice->videoBandwidths();
}

QList<attsetup> OvReplayDevice::attenuators() const
{
    return d->templateDevice->attenuators();
}

QMap<QString, quint16> OvReplayDevice::variables() const
{
    // Until the lock, variables without a value are listed too, as they can still be set.
    QMap<QString, quint16> ids = d->templateDevice->variables();
    if (d->locked) {
        // The loop head has no increment because both branches yield the next entry: erase()
        // returns the one after the entry it removes.
        for (auto it = ids.begin(); it != ids.end();)
            it = d->values.contains(it.value()) ? std::next(it) : ids.erase(it);
    }
    return ids;
}

void OvReplayDevice::getVariable(quint16 vid)
{
    Q_EMIT variableRead(vid, d->values.value(vid, OvVar::NoValue));
}

// The wait time is ignored, as the table answers at once. Unlike the overload without it, this one
// emits nothing; a variable without a value gives OvVar::NoValue.
float OvReplayDevice::getVariable(quint16 vid, int)
{
    return d->values.value(vid, OvVar::NoValue);
}

void OvReplayDevice::setVariable(quint16 vid, float value)
{
    if (!d->locked)
        d->values.insert(vid, value);
    // Reports the value in force, not the one asked for: with 100 stored and the device locked, a
    // request for 200 reports 100. A locked device without a value reports 0.
    Q_EMIT variableWritten(vid, d->values.value(vid, 0.0f));
}

void OvReplayDevice::followRecordedRange(float start, float stop)
{
    // The four variables describe one range and have to agree: start 100 and stop 300 give center
    // 200 and span 200.
    const QMap<vid_t, float> range = {
        {OvVar::StartFrequency, start},
        {OvVar::StopFrequency, stop},
        {OvVar::CenterFrequency, start + (stop - start) / 2},
        {OvVar::SpanFrequency, stop - start},
    };
    // All four are stored before the first signal, so a receiver that reads another of them back
    // gets the new range.
    d->values.insert(range);
    for (auto it = range.cbegin(); it != range.cend(); ++it)
        Q_EMIT variableRead(it.key(), it.value());
}

void OvReplayDevice::setSweeping(bool enabled)
{
    OvVorantixDevice::setSweeping(enabled);
}

void OvReplayDevice::resetSweep() {}

int OvReplayDevice::readData(OvMeasurementValue *, int)
{
    return 0;
}

void OvReplayDevice::purge(bool, bool) {}

const emu_entry *OvReplayDevice::measureUnit() const
{
    // The template is not given the recorded values, so for a ZL the unit has to be found here,
    // from the recorded sensor. Without one, index 0 is used.
    if (!d->templateDevice->isDeviceType(VorantixZL))
        return d->templateDevice->measureUnit();
    return OvGenericVorantixDevice::ZLsensorIndex2MeasureUnit(
        Ov::saturatingCast<int>(d->values.value(OvVar::Sensor, 0.0f)));
}

double OvReplayDevice::zeroLevel() const
{
    return d->templateDevice->zeroLevel();
}

void OvReplayDevice::readFile(quint16 fileId)
{
    // The refusal arrives through the usual signal, so a caller that waits for the reply gets one.
    Q_EMIT fileReadFinished(fileId, QByteArray(), OvDeviceError::FileNotFound);
}

void OvReplayDevice::writeFile(quint16 fileId, const QByteArray &)
{
    Q_EMIT fileWriteFinished(fileId, OvDeviceError::AccessViolation);
}

void OvReplayDevice::deleteFile(quint16 fileId)
{
    Q_EMIT fileDeleteFinished(fileId, OvDeviceError::FileNotFound);
}

#include "moc_ovreplaydevice.cpp"
