// The commands that concern the device: information, control and calculation.

#include "core/network/session/ovserverthread_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/server/ovserversupport_p.h"
#include "core/ovcorelogging_p.h"
#include "core/sweep/profiles/ovprofile.h"

#include <QDir>
#include <QLocale>
#include <QSettings>

using Reply = OvServerThreadPrivate::Reply;

namespace {

// Each write to UsbMeasurementData applies this length, even one that stops the sweep, so it
// replaces a length set earlier through averageLength().
constexpr uint AverageLengthWhenSweeping = 20;

// deviceFeatureList() tests feature as a bit of the device's features() and sends name as it
// stands, so a changed name changes what clients read.
struct Option
{
    VorantixDeviceType line;
    OvVorantixFeature feature;
    const char *name;
};

/// A device has the rows of the first line that it answers to.
constexpr Option Options[] = {
    {VorantixZUK4, FeatureBroadband, "OP_Q6x_BROADBAND_DETECTOR"},
    {VorantixZUK4, FeatureMemoryExpansion, "OP_Q41_MEMORY_EXTENSION_1MB"},
    {VorantixZUK4, FeaturePreamplifier, "OP_Q60_PREAMPLIFIER"},
    {VorantixZUK4, FeatureTcxoTimeBase, "OP_Q42_TCXO_TIMEBASE_0_5PPM"},
    {VorantixZUK4, FeatureAudioDetector, "OP_Q55_AUDIO_SIGNAL_DETECTION"},
    {VorantixZUK4, FeatureSpecialCalibration, "OP_Q99_SPECIAL_CALIBRATION_OPTION"},
    {VorantixZU, FeatureBroadband, "OP_Q6x_BROADBAND_DETECTOR"},
    {VorantixZU, FeatureMemoryExpansion, "OP_Q41_MEMORY_EXTENSION_1MB"},
    {VorantixZL, Feature20MHzExtension, "OP_Q48_FREQUENCY_EXTENSION_20MHZ"},
    {VorantixZL, Feature24BitSensor, "OP_Q49_STATIC_SENSOR_24BIT"},
    {VorantixZL, Feature30MHzExtension, "OP_Q50_FREQUENCY_EXTENSION_30MHZ"},
    {VorantixZL, Feature3dSensor, "OP_Q46_STATIC_MAGNETIC_FIELD_SENSOR"},
    {VorantixZL, FeatureDdcFilter, "OP_Q45_DCC_FREQUENCY_FILTER"},
    {VorantixZL, FeatureMemoryExpansion, "OP_Q41_MEMORY_EXTENSION_1MB"},
    {VorantixZL, FeatureSpecialCalibration, "OP_Q99_SPECIAL_CALIBRATION_OPTION"},
};

// The default fills in when the device information holds no serial entry, so the identify reply
// keeps something after its comma.
QString serialNumber(const OvVorantixDevice &device)
{
    return device.manufacturerInformation().value(OvInfoField::Serial, QStringLiteral("00000"));
}

QString withOneDecimal(double number, const QString &unit)
{
    return QString::number(number, 'f', 1) + QLatin1Char(' ') + unit;
}

QString frequencyText(const OvFrequency &frequency, OvFrequency::Unit unit)
{
    const char *const name = unit == OvFrequency::NoUnit ? "(auto)" : OvFrequency::suffixForUnit(unit);
    return withOneDecimal(frequency.absFloatValue(unit), QLatin1String(name));
}

// Scales the level to a prefix that suits its size before rounding to one decimal, since a small
// level in the bare unit would round to 0.0.
QString levelText(double level, const emu_entry *unit)
{
    const emsi_unit *const prefix = emsi_find_scale(level, 1.0);
    if (!prefix)
        return withOneDecimal(level, emu_symbol(unit));
    // The micro prefix is written as a plain u instead of the symbol from emsi_symbol(). The
    // comparison is fuzzy because 1e-6 has no exact binary form.
    const bool isMicro = qFuzzyCompare(double(prefix->factor), 1e-6);
    const QString symbol = isMicro ? QStringLiteral("u") : emsi_symbol(prefix);
    return withOneDecimal(emsi_scaled(level, prefix), symbol + emu_symbol(unit));
}

// The order of the four fields is part of the reply format: frequency, level, time of the maximum,
// start of the hold. The C locale keeps the timestamps the same whatever the system's language.
QString maximumHoldText(const OvTcpServer::MaximumHold &hold, const OvVorantixDevice &device)
{
    const auto timeText = [](const QDateTime &time) {
        return QLocale::c().toString(time, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    };
    const QStringList fields{frequencyText(hold.frequency, device.frequencyUnit()),
                             levelText(hold.level, device.measureUnit()), timeText(hold.time), timeText(hold.since)};
    return fields.join(QLatin1Char(';'));
}

QString averageLength(const OvServerThreadPrivate::Request &request)
{
    // toUInt() gives 0 for text that is not an unsigned number, and that 0 is passed on like any
    // other length. After a set command the reply repeats the parsed number; it is not read back
    // from the processor.
    const uint length = request.isQuery() ? request.processor.traceAverageBufferCurrentSize() : request.value.toUInt();
    if (!request.isQuery())
        request.processor.setTraceAverageBufferSize(length);
    return QStringLiteral("TraceAverageBufferSize:%1").arg(length);
}

} // namespace

// Returns three fields, index, command and value, in the order that the Field enum of
// handleVorantixCommand() relies on. With a made-up command, "[1] Foo 5" gives "1", "Foo", "5",
// while "Foo?" gives "0", "Foo", "?".
QStringList OvServerThread::validateCommand(QString command)
{
    QString index = QStringLiteral("0");
    if (QStringList pieces = command.split(QLatin1Char(']')); pieces.size() > 1) {
        index = pieces.first().remove(QLatin1Char('[')).trimmed();
        command = pieces.at(1).trimmed();
    }

    const QString query = QStringLiteral("?");
    // Tested before the split at blanks, so that "Foo ?" and "Foo?" give the same command. The
    // trim removes the blank that is left.
    if (command.endsWith(query))
        return {index, command.remove(query).trimmed(), query};
    const QStringList words = command.split(QLatin1Char(' '));
    // A command with no second word gets "?" as its value, so plain "Foo" is treated as a query.
    // Words after the second are ignored.
    return {index, words.first().trimmed(), words.value(1, query).trimmed()};
}

void OvServerThread::handleVorantixCommand(QString line, int type)
{
    enum Field { IndexField, CommandField, ValueField };

    line = line.trimmed();
    d->log(QLatin1String("#DEBUG# Incoming VORANTIX-COMMAND: ") + OvServer::clientTextForLog(line));
    // This must come before the request is built, because Request holds references and
    // dereferences both pointers.
    if (!d->device || !d->processor) {
        d->logError(QStringLiteral("Couldn't find a connected device"));
        return;
    }
    const QStringList fields = validateCommand(line);
    const QString &command = fields.at(CommandField);
    const OvServerThreadPrivate::Request request{d->commands->variableIdByCommand(command), fields.at(ValueField),
                                                 *d->device, *d->processor};

    // Stays empty for a control command, since control() returns nothing, and for a type that the
    // switch does not know.
    Reply reply;
    switch (type) {
    case OvServerCommands::VORANTIX_INFO:
        d->log(QStringLiteral("#DEBUG# Incoming VORANTIX-INFO-COMMAND: %1 ID: %2")
                   .arg(OvServer::clientTextForLog(command), QString::number(request.id)));
        reply = d->information(request);
        break;
    case OvServerCommands::VORANTIX_CONTROL:
        d->log(QLatin1String("#DEBUG# Incoming VORANTIX-CONTROL-COMMAND: ") + OvServer::clientTextForLog(command));
        // A query needs the level of a read-only user, a set command that of an administrator. A
        // refused command leaves the reply empty, so the client gets no answer from here.
        if (d->mayRun(request))
            d->control(request);
        break;
    case OvServerCommands::VORANTIX_CALCULATION:
        d->log(QLatin1String("#DEBUG# Incoming VORANTIX-CALCULATION-COMMAND: ") + OvServer::clientTextForLog(command));
        if (d->mayRun(request))
            reply = d->calculation(request);
        break;
    }
    // This asks whether there is a reply, not whether it has text: an empty string is still sent,
    // std::nullopt is not.
    if (reply)
        d->inform(*reply, command);
}

Reply OvServerThreadPrivate::information(const Request &request)
{
    switch (request.id) {
    case OvServerCommands::InfoDescription:
        return request.device.chipinfo().description;
    case OvServerCommands::InfoSerial:
        return serialNumber(request.device);
    case OvServerCommands::InfoOptions:
        return q->deviceFeatureList().join(QLatin1Char(','));
    case OvServerCommands::InfoIdentify:
        // Both texts go into one arg() call, so a sequence like %2 inside the description is not
        // taken for a placeholder.
        return QStringLiteral("%1,%2").arg(request.device.chipinfo().description, serialNumber(request.device));
    case OvServerCommands::InfoSetup:
        server->triggerDeviceSetup();
        return QStringLiteral("Refresh Vorantix Environment");
    case OvServerCommands::InfoFirmware:
        return server->history().join(QLatin1Char(','));
    case OvServerCommands::InfoCalibrationDate:
        return server->calibrationDate();
    case OvServerCommands::InfoMaxHold:
        return maximumHoldText(server->maximumHold(), request.device);
    case OvServerCommands::InfoResetMaxHold:
        server->resetMaxValues();
        return QStringLiteral("Reset max hold");
    case OvServerCommands::InfoProfile:
        // The name is stored before the setup is triggered, so the setup can already work with it.
        // Query and set command both end by returning the name that the server then holds.
        if (!request.isQuery()) {
            server->setProfileName(request.value);
            server->triggerDeviceSetup();
        }
        return server->profileName();
    default:
        return std::nullopt;
    }
}

void OvServerThreadPrivate::control(const Request &request)
{
    // A device may take variable 0 for an error, and that would shut the server down.
    if (request.id == OvServerCommands::NoCommand)
        return;
    // A query ends here without a value. The session is made to follow variables before the device
    // is asked, so that an answer cannot come too early; variableRead() sends such values to the
    // client.
    if (request.isQuery()) {
        followVariables();
        request.device.getVariable(vid_t(request.id));
        return;
    }

    const double number = OvServer::finiteNumber(request.value);
    qCDebug(lcOvCore, "%s Variable ID: %d Value: %.3f", Q_FUNC_INFO, request.id, number);
    switch (request.id) {
    case OvServerCommands::ReadFile:
        // The number first becomes a 64-bit integer, as converting a double that is out of range
        // straight to quint16 is undefined. The outer cast then keeps the low 16 bits: 65537 asks
        // for file 1.
        requestFile(request.device, quint16(Ov::saturatingCast<qint64>(number)));
        break;
    case OvVar::UsbMeasurementData:
        // Zero stops the sweep and any other number starts it. The two averaging calls below run
        // in both cases.
        request.device.setSweeping(number != 0.0);
        request.processor.setTraceAverageBufferSize(AverageLengthWhenSweeping);
        request.processor.setEnableTraceAverage(true, nullptr);
        break;
    case OvVar::UsbResetSweep:
        request.device.resetSweep();
        server->resetMaxValues();
        break;
    default:
        // A float has 24 significant bits, so 16777217 reaches the device as 16777216.
        request.device.setVariable(vid_t(request.id), float(number));
        break;
    }
    // Checked after the switch, when the device has already been given the new value, so the setup
    // follows the change. The held maxima are dropped because they were taken with the old range.
    if (OvVar::isRange(vid_t(request.id))) {
        server->triggerDeviceSetup();
        server->resetMaxValues();
    }
}

void OvServerThreadPrivate::requestFile(OvVorantixDevice &source, quint16 fileId)
{
    if (fileId == OvDeviceFile::None)
        return;
    // Noted before the read starts, because fileReadFinished() ignores an id that is not in this
    // list. An id requested twice is listed twice, and each result takes one entry away.
    requestedFiles.append(fileId);
    // Made again for each request, so the connection has to be unique: a second one would deliver
    // every result twice.
    QObject::connect(&source, &OvVorantixDevice::fileReadFinished, q, &OvServerThread::fileReadFinished,
                     Qt::UniqueConnection);
    source.readFile(fileId);
}

Reply OvServerThreadPrivate::calculation(const Request &request)
{
    switch (request.id) {
    case OvServerCommands::CalcPeakSuppression:
        return peakSuppression(request);
    case OvServerCommands::CalcRecord:
        return localRecording(request, OvRecordingController::REC_SINGLE);
    case OvServerCommands::CalcBatchRecord:
        return localRecording(request, OvRecordingController::REC_BATCH);
    case OvServerCommands::CalcTraceCurrent:
        return trace(OvTcpServer::CurrentSweep);
    case OvServerCommands::CalcTraceMaximum:
        return trace(OvTcpServer::MaximumSweep);
    case OvServerCommands::CalcTraceMinimum:
        return trace(OvTcpServer::MinimumSweep);
    case OvServerCommands::CalcTraceAverage:
        return trace(OvTcpServer::AverageSweep);
    case OvServerCommands::CalcTraceAverageBufferSize:
        return averageLength(request);
    case OvServerCommands::CalcTraceResetMaximum:
        request.processor.resetMaximum();
        return QStringLiteral("Resetted Maximum Trace");
    case OvServerCommands::CalcTraceResetMinimum:
        request.processor.resetMinimum();
        return QStringLiteral("Resetted Minimum Trace");
    case OvServerCommands::CalcTraceResetAverage:
        request.processor.resetTraceAverage();
        return QStringLiteral("Resetted Average Trace");
    case OvServerCommands::CalcSweepProfile:
        return sweepProfile(request);
    case OvServerCommands::CalcTriggerRefresh:
        // Only the query form acts. With a value the command does nothing and gets no reply.
        if (!request.isQuery())
            return std::nullopt;
        server->triggerChanged();
        return QStringLiteral("Trigger reloaded");
    default:
        return std::nullopt;
    }
}

QString OvServerThreadPrivate::trace(OvTcpServer::KeptSweep which)
{
    // The sweep needs a name, since tracePackage() takes a non-const reference and a temporary
    // cannot bind to that.
    OvSweep sweep = server->keptSweep(which);
    return q->tracePackage(sweep);
}

QString OvServerThreadPrivate::peakSuppression(const Request &request)
{
    if (!request.isQuery()) {
        // Text that is not a number becomes 0 and so disables the suppression, as does any
        // negative number.
        const bool enable = request.value.toInt() > 0;
        server->loadPeakSuppression(enable);
        if (!enable)
            request.processor.setPeakSuppression(OvSweepProcessor::SuppressionDisabled);
        server->resetMaxValues();
    }
    // Read from the processor after a possible change, so the client learns the state in force and
    // not the one it asked for.
    return OvServerCommands::peakSuppressionString(request.processor.peakSuppression());
}

QString OvServerThreadPrivate::sweepProfile(const Request &request)
{
    if (request.isQuery()) {
        // The processor may have no profile, which is reported as a custom one.
        const OvProfile *const current = request.processor.profile();
        return current ? current->label() : QStringLiteral("Custom profile");
    }

    const QString &name = request.value;
    const bool leavesFolder = name.contains(QDir::separator()) || name == QLatin1String("..");
    const QString path = OvServer::pathIn(settings, OvServer::ProfilesFolder, name + QLatin1String(".profile"));
    OvProfile *const profile = leavesFolder ? nullptr : OvProfile::fromFile(path);
    // Both a refused name and a file that gives no profile end here, so adoptProfile() is only
    // called with a profile.
    if (!profile)
        return QStringLiteral("Profile %1 does not exist on KTM").arg(name);
    OvServer::adoptProfile(request.processor, profile);
    return QStringLiteral("Applied profile %1").arg(name);
}

bool OvServerThread::connectedDevices()
{
    // A QPointer becomes null by itself when the device is destroyed, so this needs no separate
    // flag.
    return !d->device.isNull();
}

int OvServerThread::indexOfSingleDevice()
{
    // Without a device the index is -1, and the GPS and file packages then carry that number.
    return d->device ? d->device->chipinfo().index : -1;
}

QStringList OvServerThread::deviceFeatureList()
{
    if (!d->device)
        return {};
    QStringList names;
    VorantixDeviceType line = VorantixNone;
    for (const Option &option : Options) {
        // The first matching row fixes the line for the rest of the loop. A device that answers to
        // both VorantixZUK4 and VorantixZU thus gets only the VorantixZUK4 rows, and no option is
        // named twice. This depends on the order of Options.
        if (line == VorantixNone && d->device->isDeviceType(option.line))
            line = option.line;
        if (option.line == line && (d->device->features() & option.feature))
            names.append(QLatin1String(option.name));
    }
    return names;
}

QString OvServerThread::tracePackage(OvSweep &sweep)
{
    constexpr int DecimalsAsNeeded = -1;
    return OvTcpProtocols::sweepBody(sweep, OvFrequency::NoUnit, DecimalsAsNeeded);
}
