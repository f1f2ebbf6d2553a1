// How a network device handles the packages of its server.

#include "core/network/client/ovnetworkdevice_p.h"

#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/protocol/ovzlvorantixdevice.h"
#include "core/device/protocol/ovzuk4vorantixdevice.h"
#include "core/device/protocol/ovzuvorantixdevice.h"
#include "core/network/protocol/ovtcpcmd.h"
#include "core/network/protocol/ovtcpdevicesetup.h"
#include "core/network/protocol/ovtcpfields_p.h"

#include <QDateTime>

namespace {

constexpr int NetworkChipIndex = 13;
constexpr qint64 MillisecondsPerSecond = 1000;

OvVorantixDevice *newTemplateDevice(const QString &className, QObject *parent)
{
    if (className == OvTcpDeviceSetup::ZUK4Class)
        return new OvZUK4VorantixDevice(nullptr, parent);
    if (className == OvTcpDeviceSetup::ZUClass)
        return new OvZUVorantixDevice(nullptr, parent);
    if (className == OvTcpDeviceSetup::ZLClass)
        return new OvZLVorantixDevice(nullptr, parent);
    // Any other class name still gets a generic device, so the result is never null and every
    // first description initialises the network device. The parent owns the result.
    const VorantixDeviceType line = className == OvTcpDeviceSetup::K5Class ? VorantixK5 : VorantixNone;
    return new OvGenericVorantixDevice(nullptr, parent, line, true);
}

VorantixDeviceType commandLineOf(const QString &className)
{
    if (className == OvTcpDeviceSetup::ZUClass)
        return VorantixZU;
    // K5 and unknown classes use the ZUK4 commands, the same set that the device starts with
    // before any description.
    return className == OvTcpDeviceSetup::ZLClass ? VorantixZL : VorantixZUK4;
}

bool fitsId(int number)
{
    // Ids arrive as int but are passed on in 16 bits: 65535 still fits, while 65536 would turn
    // into 0.
    return number > 0 && number <= std::numeric_limits<quint16>::max();
}

} // namespace

void OvNetworkDevice::read()
{
    // Lines that are already queued are handled even when the socket can no longer be read.
    if (d->socket->isReadable())
        d->collectLines(d->socket->readAll());
    // dequeue() removes the line before it is handled, so a nested read() cannot handle it a
    // second time.
    while (!d->lines.isEmpty())
        d->handleLine(d->lines.dequeue());
}

// Cuts the byte stream into lines, whatever the size of the pieces. If "AB" is left in the tail
// and "C\nDE" arrives, the line "ABC" is queued and "DE" becomes the new tail.
void OvNetworkDevicePrivate::collectLines(const QByteArray &bytes)
{
    int start = 0;
    for (int end; (end = bytes.indexOf('\n', start)) >= 0; start = end + 1) {
        tail.append(bytes.constData() + start, end - start);
        // Empty lines are dropped here, so handleLine() does not report them as undefined
        // packages.
        if (!tail.isEmpty())
            lines.enqueue(QLatin1String(tail.constData(), tail.size()));
        tail.clear();
    }
    tail.append(bytes.constData() + start, bytes.size() - start);
}

void OvNetworkDevicePrivate::handleLine(const QString &line)
{
    // The first kind that fits wins, so a new kind that begins like another one has to be tested
    // before it.
    if (line.startsWith(OvTcpProtocols::CommandKind))
        handleAnswer(line);
    else if (line.startsWith(OvTcpProtocols::InformationKind))
        Q_EMIT q->statusMessage(line);
    else if (line.startsWith(OvTcpProtocols::SweepKind))
        handleSweepPart(line);
    else if (line.startsWith(OvTcpProtocols::GpsKind))
        handleGpsRecord(line);
    else if (line.startsWith(OvTcpProtocols::DeviceSetupKind))
        handleDeviceSetup(line);
    else if (line.startsWith(OvTcpProtocols::AuthenticationKind))
        handleLoginReply(line);
    else
        Q_EMIT q->statusMessage(QStringLiteral("UNDEFINED PACKAGE"));
}

void OvNetworkDevicePrivate::handleLoginReply(const QString &line)
{
    enum Field { Kind, Level, ErrorCode };

    const QStringList fields = line.split(OvTcp::FieldSeparator);
    // A missing or unreadable level becomes 0 and is treated as a refusal.
    level = fields.value(Level).toInt();
    // Ends the waiting loop in authenticate(). A reply that comes after its timeout passes through
    // here as well, and so still sets the level.
    awaitsLoginReply = false;
    if (level >= OvTcpProtocols::LoggedIn)
        q->write(QStringLiteral("VORA:INFO:SETUP\n"));
    else
        Q_EMIT q->statusMessage(OvTcpProtocols::authErrorString(fields.value(ErrorCode).toInt()));
}

void OvNetworkDevicePrivate::handleAnswer(const QString &line)
{
    // Sent before the checks, so that listeners also see answers that are incomplete or belong to
    // no known variable.
    Q_EMIT q->statusMessage(line);

    const OvTcpCmd answer(line);
    if (!answer.isComplete() || answer.commandType != OvTcpProtocols::NumericAnswer)
        return;

    // File answers share the number range with variables, shifted up by readFileOperation(): that
    // value plus 7 stands for file 7, and the text holds its content in hexadecimal.
    if (answer.id > OvServerCommands::readFileOperation()) {
        const int fileId = answer.id - OvServerCommands::readFileOperation();
        if (fitsId(fileId))
            Q_EMIT q->fileReadFinished(ushort(fileId), QByteArray::fromHex(answer.text.toLatin1()),
                                       OvDeviceError::None);
    } else if (fitsId(answer.id) && q->hasVariable(vid_t(answer.id))) {
        // The package does not tell whether it answers a query or reports a write.
        const float value = answer.text.toFloat();
        q->emitVariableRead(vid_t(answer.id), value);
        q->emitVariableWritten(vid_t(answer.id), value);
    }
}

void OvNetworkDevicePrivate::handleSweepPart(const QString &line)
{
    const OvTcpSweep part = OvTcpSweep::parseString(line);
    // A part numbered above its maximum could not end a sweep, since packageComplete() waits until
    // both numbers are equal.
    if (!part.isComplete() || part.currentPartNumber() > part.maxParts())
        return;
    sweepParts.append(part);
    q->packageComplete(part.currentPartNumber(), part.maxParts());
}

bool OvNetworkDevice::packageComplete(int current, int max)
{
    // Of a sweep in three parts, 1 and 2 only stay collected; part 3 of 3 merges them and delivers
    // the points.
    if (current != max)
        return false;

    // The list is emptied before any signal goes out, so parts of the next sweep that a nested
    // read() collects start a fresh list.
    d->queuePoints(OvTcpSweep::merge(std::exchange(d->sweepParts, {})));
    while (!d->unannouncedPoints.isEmpty()) {
        // The point is queued before its signal, so a receiver that calls readData() finds it.
        // There is one signal for each point.
        d->points.enqueue(d->unannouncedPoints.dequeue());
        Q_EMIT measurementData();
    }
    return true;
}

void OvNetworkDevicePrivate::queuePoints(const OvTcpSweep &sweep)
{
    // split() makes one empty item of an empty string, which would otherwise end up as a point of
    // level 0.
    if (!sweep.isComplete() || sweep.values().isEmpty() || sweep.frequencies().isEmpty())
        return;
    const QStringList levels = sweep.values().split(OvTcp::ItemSeparator);
    const QStringList frequencies = sweep.frequencies().split(OvTcp::ItemSeparator);
    // Levels and frequencies are paired by position, so with unequal counts the whole sweep is
    // dropped.
    if (levels.size() != frequencies.size())
        return;

    const emu_entry *const unit = q->measureUnit();
    const quint8 unitId = unit ? quint8(unit->id) : 0;
    // Whole seconds scaled to milliseconds, to which each point adds its index: a sweep starting
    // at 5000 gets 5000, 5001, 5002. The cast below keeps the low 32 bits.
    const qint64 now = QDateTime::currentSecsSinceEpoch() * MillisecondsPerSecond;
    for (int i = 0; i < levels.size(); ++i)
        unannouncedPoints.enqueue({levels.at(i).toFloat(), unitId, OvFrequency(frequencies.at(i)), quint32(now + i)});
}

void OvNetworkDevicePrivate::handleGpsRecord(const QString &line)
{
    // Stored first, so that latestGeoData() is already current for whoever reacts to the logger.
    geoData = OvTcpSweep::parseGpsString(line);
    // The logger is made with the first record and reused afterwards. It is fetched again below,
    // and if there is none the position is only stored.
    if (!q->gpsDevice())
        q->connectGpsDevice(new OvGpsLoggerDevice(q));
    if (OvGpsLoggerDevice *const logger = q->gpsDevice())
        logger->playGeoData(geoData);
}

void OvNetworkDevicePrivate::handleDeviceSetup(const QString &line)
{
    const OvTcpDeviceSetup setup = OvTcpDeviceSetup::parseString(line);
    if (setup.profile) {
        profileId = *setup.profile;
        Q_EMIT q->profileChanged(profileId);
    }
    // Only the first description builds the template. Later ones bring just the profile and the
    // variables, so the template's address and the command set stay the same.
    if (!templateDevice) {
        commands = std::make_unique<OvServerCommands>(commandLineOf(setup.className));
        q->createDevice(setup.className, {}, setup.features, setup.information, setup.calibratedFrequency);
    }
    for (const OvTcpDeviceSetup::Variable &variable : setup.variables) {
        // A key is either a number or a name. toUShort() cannot read a name, which is then looked
        // up by variableId(); a key that neither resolves is skipped.
        vid_t vid = variable.key.toUShort();
        if (vid == OvVar::None)
            vid = q->variableId(variable.key);
        if (vid == OvVar::None)
            continue;
        // Forgetting the last request lets the next getVariable() ask at once, because a missing
        // entry counts as expired.
        freshRequests.remove(vid);
        q->emitVariableRead(vid, variable.value);
    }
    // Comes last, so that receivers find the template, the chip information and the variables of
    // this description in place.
    Q_EMIT q->initializationFinished();
}

void OvNetworkDevice::createDevice(QString templateClass, QStringList variables, ushort features,
                                   QStringList deviceInfoStrings, OvFrequency calibratedFrequency)
{
    Q_UNUSED(variables)

    delete std::exchange(d->templateDevice, newTemplateDevice(templateClass, this));
    d->manufacturerInformation = deviceInfoStrings;
    d->features = features;
    d->calibratedFrequency = calibratedFrequency;

    // Starts from the template's information, so the fields that are not replaced below keep the
    // values of its line.
    d->chipInformation = d->templateDevice->chipinfo();
    d->chipInformation.index = NetworkChipIndex;
    d->chipInformation.serial = QStringLiteral("network");
    // A model "X" gives "network_X"; a list too short to hold the model gives "network_unknown".
    d->chipInformation.description =
        QStringLiteral("network_%1").arg(deviceInfoStrings.value(OvInfoField::Model, QStringLiteral("unknown")));
}
