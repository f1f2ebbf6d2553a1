// The server's device: attaching, reopening, its environment, and what it measures.

#include "core/network/server/ovtcpserver_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/discovery/ovvorantixfactory.h"
#include "core/network/protocol/ovtcpdevicesetup.h"
#include "core/network/protocol/ovtcpfields_p.h"
#include "core/network/protocol/ovtcpprotocols.h"
#include "core/network/server/ovserversupport_p.h"
#include "core/network/server/ovtriggerfile_p.h"
#include "core/network/session/ovserverthread.h"

#include <QPointer>

#include <utility>

using namespace OvServer;

namespace {

// Passed with each read, so the limits add up: the 19 variables of the ZUk4 could take 9.5 s if
// none were answered in time.
constexpr int VariableTimeoutMs = 500;
/// What ASWEEP packages carry in place of the index of a chip that was opened by its serial number.
constexpr int SweepIdWithoutIndex = 1;

/// The variables that DEVICE_SETUP announces for a device line, in reading order.
struct Environment
{
    VorantixDeviceType line;
    const char *logName;
    QVector<vid_t> variables;
};

/// Null for a line that announces none.
const Environment *environmentOf(const OvVorantixDevice &device)
{
    using namespace OvVar;
    // Built on the first call and kept, so the returned pointer stays valid. The first line that
    // matches the device wins.
    static const Environment environments[] = {
        {VorantixK5,
         "K5",
         {StartFrequency, StopFrequency, SpanFrequency, CenterFrequency, ResolutionBandwidth, VideoBandwidth, SweepTime,
          Preamplifier, SweepFrequencyPoints, UsbMeasurementData, RBWFrequencySteps, AttenuationFactor}},
        {VorantixZUK4,
         "ZUk4",
         {StartFrequency, StopFrequency, SpanFrequency, CenterFrequency, ResolutionBandwidth, VideoBandwidth, SweepTime,
          AntennaType, CableType, DetectorMode, Preamplifier, EnableCache, SweepFrequencyPoints, UsbMeasurementData,
          RBWFrequencySteps, ReceiverConfiguration, DemodulatorMode, Beep, AttenuationFactor}},
        {VorantixZL,
         "ZL",
         {StartFrequency, StopFrequency, SpanFrequency, CenterFrequency, ResolutionBandwidth, VideoBandwidth, SweepTime,
          AttenuationFactor, ReferenceLevel, DisplayUnit, RBWFrequencySteps, Sensor, Dimension, UsbMeasurementData,
          SampleProcessing, UnitScale}},
    };
    for (const Environment &environment : environments) {
        if (device.isDeviceType(environment.line))
            return &environment;
    }
    return nullptr;
}

/// The file holds day, month and year in BCD, with the bytes of each word swapped.
QString calibrationDateText(const QByteArray &file)
{
    constexpr int DateSize = 4;
    if (file.size() < DateSize)
        return QStringLiteral("No calibration date found");
    const auto digits = [&file](int index) { return QString::fromLatin1(file.mid(index, 1).toHex()); };
    // Hex digits of a BCD byte read as the decimal number. The bytes 05 17 19 20 give
    // "17.05.2019": byte 1 is the day, byte 0 the month, bytes 3 and 2 the year.
    return QStringLiteral("%1.%2.%3%4").arg(digits(1), digits(0), digits(3), digits(2));
}

/// Whether \a a is a copy of \a b. Points that are still shared cannot have been changed.
bool isSameSweep(const OvSweep &a, const OvSweep &b)
{
    // The times are compared as well, because two sweeps may share their points and still differ
    // in when they ran.
    return a.isSharedWith(b) && a.startTime() == b.startTime() && a.stopTime() == b.stopTime();
}

} // namespace

// Holds a device together with the processor made for it. The parent is removed so that the
// device's lifetime depends on this object alone. Suppression starts disabled;
// loadPeakSuppression() may switch it on later.
OvDeviceAttachment::OvDeviceAttachment(OvVorantixDevice *device)
    : device(device)
    , processor(new OvSweepProcessor)
{
    device->setParent(nullptr);
    processor->setPeakSuppression(OvSweepProcessor::SuppressionDisabled);
    processor->setDevice(device);
    processor->setEnableTraceAverage(true, nullptr);
}

// The last holder may let go inside a signal of the device, so both objects are deleted later.
// After deleteNow() the pointers are null and nothing is left to do.
OvDeviceAttachment::~OvDeviceAttachment()
{
    if (!device)
        return;
    processor->deleteLater();
    device->deleteLater();
}

void OvDeviceAttachment::deleteNow()
{
    // The processor goes first, since it works on the device. Each member is null before its
    // object is destroyed, so events handled during the destruction do not find a half-destroyed
    // object through it.
    delete std::exchange(processor, nullptr);
    delete std::exchange(device, nullptr);
}

void OvTcpServerPrivate::handOutDevice()
{
    // Takes the current state from the server, so the same call serves attaching and releasing;
    // after a release the sessions receive null.
    for (OvServerThread *session : qAsConst(sessions)) {
        session->setDevice(q->device());
        session->setProcessor(q->processor());
    }
}

void OvTcpServerPrivate::releaseDevice()
{
    // Counted even when no device is attached, so that a reopening still waiting for its turn
    // notices that it has been overtaken.
    ++releaseCount;
    recording->stopRecording();
    recording->setProcessor(nullptr);
    recording->setDevice(nullptr);

    // From here on device() and processor() return null, which is what handOutDevice() has to pass
    // on. The local pointer keeps both objects for the steps below, and their deletion is
    // scheduled when the last holder lets go.
    const std::shared_ptr<OvDeviceAttachment> released = std::exchange(attachment, nullptr);
    if (!released)
        return;
    // Signals sent while the device winds down, such as those from stopping the sweep, must not
    // reach the server any more.
    released->device->disconnect(q);
    released->processor->disconnect(q);
    handOutDevice();
    keptSweeps.settle();
    // The cached lines carry the old device's index and unit and must not be served for the next
    // one.
    sweepPackages.clear();
    if (released->device->isSweeping())
        released->device->setSweeping(false);
}

/// Logs \a logLine once for each session, and tells those that are logged in.
void OvTcpServerPrivate::announceDeviceChange(const QString &logLine, const QString &command)
{
    for (int i = 0; i < sessions.size(); ++i)
        log(logLine);
    q->broadCast(OvTcpProtocols::informationPackage(QString(), command));
}

void OvTcpServerPrivate::reopen(const std::optional<OvVorantixChipInformation> &chip, const QString &description,
                                std::optional<int> requester, quint64 releaseAtRequest)
{
    // Opening and attaching handle events: the server may be shut down, even destroyed, meanwhile.
    const QPointer<OvTcpServer> server(q);
    // The server is tested first, because releaseCount belongs to it and is gone once it is
    // destroyed.
    const auto calledOff = [&] { return !server || releaseCount != releaseAtRequest; };
    if (calledOff())
        return;

    // Taken before opening, since the factory may return a device that is already open. Such a
    // device belongs to someone else, so it is neither adopted nor deleted here and counts as a
    // failure.
    const QList<OvVorantixDevice *> ownedByOthers = OvVorantixFactory::openDevices();
    OvVorantixDevice *const opened = chip ? OvVorantixFactory::openDevice(*chip, false, nullptr) : nullptr;
    std::unique_ptr<OvVorantixDevice> device(ownedByOthers.contains(opened) ? nullptr : opened);
    // Opening may have handled a shutdown or another release. The new device is then deleted by
    // its unique_ptr on return.
    if (calledOff())
        return;
    if (!device) {
        logError(QStringLiteral("Couldn't reconnect device: ") + description);
        return;
    }

    // Ownership passes to the server's attachment. This call handles events too, so the server is
    // checked again, and the device is touched only if it is still the attached one. Without a
    // requesting client nothing is announced.
    q->connectDevice(device.release());
    if (server && requester && q->device() == opened) {
        announceDeviceChange(QStringLiteral("Client: %1 has reconnected device: %2")
                                 .arg(QString::number(*requester), opened->chipinfo().description),
                             QStringLiteral("SERVER:RECONNECT_VORANTIX"));
    }
}

OvVorantixDevice *OvTcpServer::device() const
{
    return d->attachment ? d->attachment->device : nullptr;
}

OvSweepProcessor *OvTcpServer::processor() const
{
    return d->attachment ? d->attachment->processor : nullptr;
}

void OvTcpServer::connectDevice(OvVorantixDevice *device)
{
    if (!device || device == this->device())
        return;
    // The old device must be gone from the server before the new attachment is stored, as
    // releaseDevice() works on the current one.
    d->releaseDevice();
    d->attachment = std::make_shared<OvDeviceAttachment>(device);
    loadPeakSuppression(false);

    d->commands = std::make_unique<OvServerCommands>(commandTableLine(*device));
    if (commandTableLine(*device) == VorantixZL)
        device->setVariable(OvVar::Sensor, float(OvSensor::Analog));

    connect(device, &OvVorantixDevice::error, this, &OvTcpServer::deviceError);
    connect(device, &OvVorantixDevice::fileReadFinished, this, &OvTcpServer::onFileReadFinished);
    connect(processor(), &OvSweepProcessor::sweepFinished, this, &OvTcpServer::sweepEnd);
    connect(processor(), &OvSweepProcessor::trigger, this, &OvTcpServer::trigger);

    // An initialised device will not report the end of its initialisation again, so the setup runs
    // directly. It comes last because it handles events, during which the device may be replaced
    // or the server destroyed.
    if (device->isInitialized()) {
        vorantixInit();
    } else {
        connect(device, &OvVorantixDevice::initializationFinished, this, &OvTcpServer::vorantixInit);
        connect(device, &OvVorantixDevice::initializationError, this, &OvTcpServer::vorantixInitError);
    }
}

void OvTcpServer::disconnectDevice(QTcpSocket *socket)
{
    if (socket && socket->isValid()) {
        // Announced before the release, while the description can still be read from the device. A
        // null or invalid socket means that no client asked, and the release stays silent.
        d->announceDeviceChange(QStringLiteral("Client: %1 has disconnected device: %2")
                                    .arg(QString::number(socket->socketDescriptor()),
                                         device() ? device()->chipinfo().description : QString()),
                                QStringLiteral("SERVER:DISCONNECT_DEVICE"));
    }
    d->releaseDevice();
}

void OvTcpServer::reconnectVorantix()
{
    OvVorantixDevice *const previous = device();
    if (!previous)
        return;
    // A copy, because the device is destroyed before the information is used.
    const OvVorantixChipInformation chip = previous->chipinfo();
    // Any other device tells of a chip that it does not have, the first analyser on the bus, say.
    const std::optional<OvVorantixChipInformation> ownChip =
        previous->isDeviceType(VorantixUsbLink) ? std::make_optional(chip) : std::nullopt;
    // sender() tells the session only during this call. The descriptor is kept instead of a
    // pointer, since the session may have ended by the time the device is open again.
    std::optional<int> requester;
    if (const auto *session = qobject_cast<OvServerThread *>(sender()))
        requester = session->socketDescriptor();

    d->releaseDevice();
    d->log(QStringLiteral("Reconnect Vorantix device"));

    // For as long as the previous device exists, the factory would hand it out again.
    const auto reopen = [this, ownChip, description = chip.description, requester, release = d->releaseCount] {
        d->reopen(ownChip, description, requester, release);
    };
    // The previous device still exists here because its deletion is deferred. The queued
    // connection runs reopen() after the destructor has finished, and not at all if the server is
    // destroyed first.
    connect(previous, &QObject::destroyed, this, reopen, Qt::QueuedConnection);
}

void OvTcpServer::vorantixInit()
{
    // The copy keeps the device alive while the calls below handle events that might release it.
    const std::shared_ptr<OvDeviceAttachment> attachment = d->attachment;
    if (!attachment)
        return;
    // Unique, because this slot can run more than once for the same device and a second connection
    // would broadcast each written variable twice.
    connect(attachment->device, &OvVorantixDevice::variableWritten, this, &OvTcpServer::variableWritten,
            Qt::UniqueConnection);
    d->handOutDevice();
    // The contents arrive in onFileReadFinished().
    attachment->device->readFile(OvDeviceFile::CalibrationDate);
    attachment->device->readFile(OvDeviceFile::FirmwareHistory);
    initVorantixEnvironment();
}

void OvTcpServer::vorantixInitError(quint16 fileId, int code)
{
    // With neither a file nor an error code given, the analyser did not answer. Anything else is
    // treated like a finished initialisation.
    if (fileId != OvDeviceFile::None || code != OvDeviceError::None) {
        vorantixInit();
        return;
    }
    d->logError(QLatin1String(Q_FUNC_INFO) + QLatin1String("Generic communication error!"));
    shutdown();
}

void OvTcpServer::onFileReadFinished(ushort fid, QByteArray data, int)
{
    if (fid == OvDeviceFile::CalibrationDate) {
        d->calibrationDate = calibrationDateText(data);
    } else if (fid == OvDeviceFile::FirmwareHistory && data.isEmpty()) {
        const QString notice = QStringLiteral("Vorantix history empty...");
        d->logError(notice);
        // Once, however often the file is read.
        if (!d->history.contains(notice))
            d->history.append(notice);
    } else if (fid == OvDeviceFile::FirmwareHistory) {
        // Empty parts are skipped: "a;;b;" gives the two entries "a" and "b".
        d->history = decodeText(data).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
}

QStringList OvTcpServer::history() const
{
    return d->history;
}

QString OvTcpServer::calibrationDate() const
{
    return d->calibrationDate;
}

QString OvTcpServer::profileName() const
{
    return d->profileName;
}

void OvTcpServer::setProfileName(const QString &name)
{
    d->profileName = name;
}

void OvTcpServer::triggerDeviceSetup()
{
    // Each call begins the 400 ms anew, so a series of changes by a client is followed by one
    // reading of the environment.
    d->environmentTimer.start();
}

void OvTcpServer::initVorantixEnvironment()
{
    const std::shared_ptr<OvDeviceAttachment> attachment = d->attachment;
    if (!attachment)
        return;
    const QString debugPrefix = QLatin1String(Q_FUNC_INFO) + QLatin1String("#DEBUG# ");
    // Reading handles events, so this slot can be entered again while it is at work; the second
    // call gives up. The flag belongs to the attachment rather than the server, so a new device
    // can be read while the reading of its predecessor is still being abandoned.
    if (std::exchange(attachment->readingEnvironment, true)) {
        d->log(debugPrefix + QLatin1String("could not start initialization: server is already busy initializing"));
        return;
    }
    d->log(debugPrefix + QLatin1String("initVorantixEnvironment"));

    // Collected aside and stored when complete, so an abandoned reading leaves the earlier values
    // as they were. A device line without an environment stores an empty map and is still
    // announced.
    QMap<vid_t, float> values;
    if (const Environment *const environment = environmentOf(*attachment->device)) {
        const QPointer<OvTcpServer> alive(this);
        for (const vid_t vid : environment->variables) {
            values.insert(vid, attachment->device->getVariable(vid, VariableTimeoutMs));
            // The server has to be tested before its attachment, since d goes with it. If the
            // device was replaced in the meantime, its values must not be announced as those of
            // the new one. The local copy keeps the old device valid until this return.
            if (!alive || d->attachment != attachment)
                return;
        }
        d->logError(debugPrefix + QStringLiteral("IS %1 DEVICE").arg(QLatin1String(environment->logName)));
    }
    d->variables = values;
    attachment->readingEnvironment = false;
    currentVorantixSetupCompleted();
}

void OvTcpServer::currentVorantixSetupCompleted()
{
    if (!device())
        return;
    broadCast(OvTcpDeviceSetup::package(*device(), d->profileName, d->variables));
    // firstSetup is cleared by the first announcement, so later ones leave sweeping as the clients
    // have set it.
    if (std::exchange(d->firstSetup, false))
        device()->setSweeping(true);
}

void OvTcpServer::variableWritten(vid_t vid, float value)
{
    d->log(QStringLiteral("#DEBUG# %1: %2 -> %3 ")
               .arg(QStringLiteral("Variable written"), QString::number(vid), OvTcp::real(value)));
    if (device())
        broadCast(OvTcpProtocols::variablePackage(device(), vid, value));
}

QString OvTcpServer::suffixByVariable(QString name) const
{
    // "CenterFrequency" gets the unit that the device displays. Without a device there is no unit
    // to name and the result is empty.
    if (name.endsWith(QLatin1String("Frequency")) && device())
        return QStringLiteral(" %1").arg(device()->scaleHintSuffix());
    return name == QLatin1String("SweepTime") ? QStringLiteral(" ms") : QString();
}

void OvTcpServer::loadPeakSuppression(bool select)
{
    if (!processor())
        return;
    d->keptSweeps.settle();
    processor()->setPeakSuppression(
        pathIn(d->settings, CalibrationFolder, settingText(d->settings, PeakSuppressionFile)), select);
}

void OvTcpServer::measurementData(OvMeasurementValue &) {}

void OvTcpServer::sweepEnd(OvSweep &sweep)
{
    if (!processor())
        return;
    d->keptSweeps.keep(sweep, *processor());

    // Read from the kept sweep rather than from the argument, so that peaks of the configured list
    // do not enter the hold.
    const OvMeasurementValue highest = d->keptSweeps.sweep(CurrentSweep).maximum();
    // A value of 0.0 at no frequency stands for a sweep without a maximum. Without this test it
    // would beat the usual negative levels and stay in the hold. A real 0.0 has a frequency and
    // counts.
    const bool isPlaceholder = highest.value == 0.0 && highest.frequency.isNull();
    // Strictly greater, so the time is that of the first occurrence: after -80 at noon, another
    // -80 changes nothing, while -79.5 does.
    if (!isPlaceholder && highest.value > d->maximumHold.level) {
        d->maximumHold.frequency = highest.frequency;
        d->maximumHold.level = highest.value;
        d->maximumHold.time = QDateTime::currentDateTime();
    }
}

OvSweep OvTcpServer::keptSweep(KeptSweep which)
{
    return d->keptSweeps.sweep(which);
}

QByteArray OvTcpServer::sweepPackages(const OvSweep &sweep)
{
    if (!device())
        return {};
    // The first session to ask for a sweep builds the lines, the others get the stored bytes. The
    // stored copy shares its points with the sweep, which is what isSameSweep() relies on.
    if (d->sweepPackages.isEmpty() || !isSameSweep(sweep, d->packagedSweep)) {
        const int index = device()->chipinfo().index;
        const int id = index == OvVorantixChipInformation::OpenBySerial ? SweepIdWithoutIndex : index;
        const QStringList lines =
            OvTcpProtocols::sweepDataPackage(id, sweep, OvTcpProtocols::DataVersion, device()->frequencyUnit());
        d->packagedSweep = sweep;
        d->sweepPackages = lines.join(QString()).toLatin1();
    }
    return d->sweepPackages;
}

OvTcpServer::MaximumHold OvTcpServer::maximumHold() const
{
    return d->maximumHold;
}

void OvTcpServer::resetMaxValues()
{
    // The level falls back to NoLevel and the time becomes invalid, so the next sweep above -170
    // sets both.
    d->maximumHold = {};
    d->maximumHold.since = QDateTime::currentDateTime();
}

void OvTcpServer::triggerChanged()
{
    if (!d->attachment)
        return;
    // Read in full before the processor is touched, which keeps the time without triggers short.
    const QList<OvTrigger> triggers =
        readTriggerFile(pathIn(d->settings, ConfigFolder, settingText(d->settings, TriggerFile)), *device());

    // Disabled during the exchange, so that no trigger fires while the set is incomplete.
    processor()->setTriggersEnabled(false);
    processor()->removeAllTrigger();
    for (const OvTrigger &trigger : triggers)
        processor()->insertTrigger(trigger);
    processor()->setTriggersEnabled(true);
}

void OvTcpServer::trigger(OvTrigger trigger, OvMeasurementValue mvalue)
{
    // A trigger is just logged here. The mark makes it a debug line, which the event log drops
    // while dropDebugLines is set.
    d->logError(
        QLatin1String(Q_FUNC_INFO)
        + QStringLiteral("#DEBUG# Trigger: %1 Frq:%2 value: %3")
              .arg(trigger.label(), mvalue.frequency.formatString(QStringLiteral("%1 %2")), OvTcp::real(mvalue.extra)));
}
