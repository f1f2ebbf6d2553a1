// The commands that concern the server: its own, its local recorder's, and those of IEEE 488.2.

#include "core/network/session/ovserverthread_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/server/ovserversupport_p.h"

#include <QLocale>

using Reply = OvServerThreadPrivate::Reply;

namespace {

QString truth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Any other id, even an unknown one, needs only the right to read.
bool needsAdministrator(int commonCommand)
{
    return commonCommand == OvServerCommands::CommonReset || commonCommand == OvServerCommands::CommonSelfTest
           || commonCommand == OvServerCommands::CommonClearStatus;
}

} // namespace

void OvServerThread::handleServerCommand(QString line)
{
    // Only the first word counts, so anything after a blank is ignored.
    const QString command = line.trimmed().section(QLatin1Char(' '), 0, 0).trimmed();
    d->log(QLatin1String("#DEBUG# Incoming SERVER-COMMAND: ") + OvServer::clientTextForLog(command));

    const int id = d->commands->variableIdByCommand(command);
    // Listing the commands needs only the right to read. Everything else, unknown ids included,
    // needs an administrator, and a refusal is silent.
    if (!(id == OvServerCommands::ServerCommands ? d->mayRead() : d->mayChange()))
        return;

    switch (id) {
    case OvServerCommands::ServerShutdown:
        d->server->shutdown();
        break;
    case OvServerCommands::ServerConfig:
        d->server->configurationList(socket());
        break;
    case OvServerCommands::ServerClients:
        d->server->clientsList(socket());
        break;
    case OvServerCommands::ServerReconnectVorantix:
        Q_EMIT reconnectVorantix();
        break;
    case OvServerCommands::ServerCommands:
        d->server->commandList(socket());
        break;
    case OvServerCommands::ServerDisconnectDevice:
        d->server->disconnectDevice(socket());
        break;
    case OvServerCommands::ServerReloadUsers:
        d->server->reloadUsers();
        break;
    }
}

void OvServerThread::handleProtocolSpecificCommands(QString line, int)
{
    // The question mark goes before the lookup, so "*OPC?" and "*OPC" find the same id. The trim
    // that follows handles "*OPC ?", and the reply names the command without the mark.
    if (line.endsWith(QLatin1Char('?')))
        line.remove(QLatin1Char('?'));
    line = line.trimmed();
    if (const Reply reply = d->commonCommand(d->commands->variableIdByCommand(line)))
        d->inform(*reply, line);
}

Reply OvServerThreadPrivate::commonCommand(int id)
{
    // A refusal is std::nullopt, which handleProtocolSpecificCommands() does not answer.
    if (!(needsAdministrator(id) ? mayChange() : mayRead()))
        return std::nullopt;

    // The device may be gone, and then counts as not sweeping. The operation complete reply is
    // "Ready for new operations" in that case.
    const bool sweeping = device && device->isSweeping();
    switch (id) {
    case OvServerCommands::CommonReset:
        Q_EMIT q->reconnectVorantix();
        return QStringLiteral("Reconnect Vorantix");
    case OvServerCommands::CommonSelfTest:
        return QStringLiteral("Vorantix connected:%1\nVorantix is sweeping:%2\n")
            .arg(truth(q->connectedDevices()), truth(sweeping));
    case OvServerCommands::CommonOperationComplete:
        return sweeping ? QStringLiteral("Sending sweep data") : QStringLiteral("Ready for new operations");
    case OvServerCommands::CommonWait:
        return QStringLiteral("Nothing to wait for (NOOP on server)");
    case OvServerCommands::CommonClearStatus:
        return QStringLiteral("Cleared status (NOOP on server)");
    case OvServerCommands::CommonEventStatusEnable:
        return QStringLiteral("Event status enable (NOOP on server)");
    case OvServerCommands::CommonEventStatusRegister:
        return QStringLiteral("Event status register (NOOP on server)");
    case OvServerCommands::CommonServiceRequestEnable:
        return QStringLiteral("Service request enable (NOOP on server)");
    case OvServerCommands::CommonStatusByte:
        return QStringLiteral("Read status byte (NOOP on server)");
    default:
        // An empty string is still a reply, unlike std::nullopt, so an unknown command is answered
        // with an empty text.
        return QString();
    }
}

Reply OvServerThreadPrivate::localRecording(const Request &request, OvRecordingController::REC_MODE mode)
{
    enum Switch { Stop = 0, Start = 1 };
    const QString started = QStringLiteral("Local recorder is started");
    const QString notStarted = QStringLiteral("Local recorder is not started");

    // A delay above zero counts as started too: a batch that waits for its start time is not
    // recording yet, but recorderRunningMode() can tell when it will.
    if (request.isQuery())
        return server->recorderIsStarted() || server->delayInterval() > 0 ? started + q->recorderRunningMode()
                                                                          : notStarted;
    // toInt() gives 0 for text that is not an integer, which is the same as Stop. Numbers other
    // than 0 and 1 get no reply.
    switch (request.value.toInt()) {
    case Stop:
        server->stopLocalRecording();
        // A recording whose end the disk refused goes on until a later stop completes it.
        if (server->recorderIsStarted())
            return started + q->recorderRunningMode();
        return QStringLiteral("Local recorder is stopped");
    case Start:
        if (server->recorderIsStarted())
            return QLatin1String("Local recorder is already started") + q->recorderRunningMode();
        if (!server->startLocalRecording(mode))
            return notStarted;
        // Only a single recording has to be running at this point. A batch may still be waiting
        // for its start time and is reported as started.
        if (mode == OvRecordingController::REC_SINGLE && !server->recorderIsStarted()) {
            // Or it would try again in half an hour, unknown to the client.
            server->stopLocalRecording();
            return notStarted;
        }
        return started;
    default:
        return std::nullopt;
    }
}

// The texts begin with a blank because localRecording() appends them to a sentence, as in "Local
// recorder is started (manual) ".
QString OvServerThread::recorderRunningMode()
{
    switch (d->server->recorderMode()) {
    case OvRecordingController::REC_NONE:
        return QStringLiteral(" (none) ");
    case OvRecordingController::REC_SINGLE:
        return QStringLiteral(" (manual) ");
    case OvRecordingController::REC_BATCH:
        // A running batch is named by its profile and a waiting one by its start time. If it is
        // neither, the text is empty and the sentence stays as it is.
        if (d->server->recorderIsStarted())
            return QStringLiteral(" (batch, Profile: %1) ").arg(d->server->batchProfilename());
        if (d->server->delayInterval() > 0)
            return QStringLiteral(" (batch, starts at: %1) ")
                .arg(QLocale::c().toString(d->server->delayStartTime(), QStringLiteral("hh:mm")));
        break;
    }
    return {};
}
