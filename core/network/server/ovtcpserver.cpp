// The server itself: configuration, listening, sessions, local recording and the shutdown.

#include "core/network/server/ovtcpserver_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/protocol/ovtcpprotocols.h"
#include "core/network/server/overrormail_p.h"
#include "core/network/server/ovserversupport_p.h"
#include "core/network/session/ovserverthread.h"
#include "core/ovcorelogging_p.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QSettings>

#include <utility>

using namespace OvServer;

namespace {

constexpr int StartDelayMs = 1000;
constexpr int EnvironmentDelayMs = 400;
// Counts for one client at a time: three clients that do not read can hold up the shutdown for 15
// s.
constexpr int FarewellTimeoutMs = 5000;

QString lastUnscopedAddress()
{
    QString text;
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : addresses) {
        // Link-local IPv6 addresses carry a scope and are passed over. The last of the others
        // wins; the text stays empty if there is none.
        if (address.scopeId().isEmpty())
            text = address.toString();
    }
    return text;
}

/// Empty when the folder or the name is missing or given as "-".
QString logPath(const QSettings *settings, const char *folderKey, const char *fileKey)
{
    const QString none = QStringLiteral("-");
    const QString path =
        settingText(settings, folderKey, none) + QDir::separator() + settingText(settings, fileKey, none);
    // A missing folder gives "-/server.log" and a missing name "/var/log/-". One test at either
    // end of the joined path therefore finds both cases.
    return path.startsWith(none) || path.endsWith(none) ? QString() : path;
}

QString levelName(int level)
{
    switch (level) {
    case OvTcpProtocols::UnknownRole:
        return QStringLiteral("Unknown");
    case OvTcpProtocols::NotAuthenticated:
        return QStringLiteral("NoAuthentication");
    case OvTcpProtocols::ReadOnlyUser:
        return QStringLiteral("Readonly");
    case OvTcpProtocols::Administrator:
        return QStringLiteral("Administrator");
    default:
        // A level outside the four leaves nothing after "plevel:" in the client list.
        return {};
    }
}

QString clientEntry(const OvServerThread &session)
{
    // The socket is used unchecked, so a listed session must have one.
    const QTcpSocket *const socket = session.socket();
    const OvNetworkServerUser &user = session.user();
    // The texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%5" in a user's name would be taken for a place.
    return QStringLiteral("client:%1|port:%2|id:%3|User:%4|plevel:%5|comment:%6 ")
        .arg(socket->peerAddress().toString(), QString::number(socket->peerPort()),
             QString::number(session.socketDescriptor()), user.name, levelName(user.level), user.comment);
}

void writePackage(QTcpSocket *socket, const QString &package)
{
    if (socket)
        socket->write(package.toLatin1());
}

} // namespace

// Starts with the application's default QSettings; loadConfigFile() puts the INI file in their
// place. The server is their parent and so deletes them. loadUsers() reads the settings, so it has
// to run after they exist.
OvTcpServerPrivate::OvTcpServerPrivate(OvTcpServer *server)
    : q(server)
    , settings(new QSettings(server))
    , ownAddress(lastUnscopedAddress())
{
    eventLog.dropDebugLines = true;
    eventLog.start();
    loadUsers();
}

// The recorder and the sessions work with the pointer they were given, so this must follow each
// replacement of the settings, before the old object is deleted.
void OvTcpServerPrivate::handOutSettings()
{
    recording->setSettings(settings);
    for (OvServerThread *session : qAsConst(sessions))
        session->setSettings(settings);
}

void OvTcpServerPrivate::loadUsers()
{
    // The new manager is built before the old one is let go. Pointers that accessManager()
    // returned earlier must not be used after this.
    accessManager = std::make_unique<OvNetworkServerAccessManager>(settings);
}

OvTcpServer::OvTcpServer()
    : d(std::make_unique<OvTcpServerPrivate>(this))
{
    // Starting a running single-shot timer begins its interval anew, so a burst of calls ends in
    // one timeout.
    d->startTimer.setSingleShot(true);
    d->startTimer.setInterval(StartDelayMs);
    connect(&d->startTimer, &QTimer::timeout, this, &OvTcpServer::startListening);

    d->environmentTimer.setSingleShot(true);
    d->environmentTimer.setInterval(EnvironmentDelayMs);
    connect(&d->environmentTimer, &QTimer::timeout, this, &OvTcpServer::initVorantixEnvironment);
}

// Tears down in the order of dependence: no new connections or timeouts, then the sessions, then
// the device they point to.
OvTcpServer::~OvTcpServer()
{
    // A device handles events while it is destroyed; none of them may lead back here.
    close();
    d->startTimer.stop();
    d->environmentTimer.stop();
    // Emptied first, so that releaseDevice() below does not hand anything to sessions that are
    // already deleted. The sessions are then found as children, which includes those that
    // inputData() has dropped from the list but that still exist.
    d->sessions.clear();
    qDeleteAll(findChildren<OvServerThread *>(QString(), Qt::FindDirectChildrenOnly));

    // This copy keeps the attachment alive through releaseDevice(). A count of 1 then means that
    // nobody else holds it, and the device can go at once without waiting for an event loop that
    // may no longer run. A higher count means that a function further up the stack, such as
    // initVorantixEnvironment(), is still using the device; the last holder then has it deleted
    // later. Without a device the count is 0.
    const std::shared_ptr<OvDeviceAttachment> attachment = d->attachment;
    d->releaseDevice();
    if (attachment.use_count() == 1)
        attachment->deleteNow();
}

bool OvTcpServer::loadConfigFile(const QString &fileName)
{
    if (!QFile::exists(fileName))
        return false;

    // The old settings are deleted later, so the pointers to them still hold until
    // handOutSettings() has replaced them.
    std::exchange(d->settings, new QSettings(fileName, QSettings::IniFormat, this))->deleteLater();
    d->handOutSettings();
    // The new settings are already in force here; a file without keys leaves the users and the log
    // files as they were.
    if (d->settings->allKeys().isEmpty())
        return false;

    d->loadUsers();
    d->eventLog.setLogFiles(logPath(d->settings, DefaultLogFolder, DefaultLogFile),
                            logPath(d->settings, ErrorLogFolder, ErrorLogFile));
    return true;
}

QSettings *OvTcpServer::settings() const
{
    return d->settings;
}

OvNetworkServerAccessManager *OvTcpServer::accessManager() const
{
    return d->accessManager.get();
}

bool OvTcpServer::reloadUsers()
{
    d->log(QStringLiteral("Reloading user database"));
    d->loadUsers();
    return true;
}

void OvTcpServer::setServerAddress(const QString &address)
{
    if (!d->address.setAddress(address))
        d->address = QHostAddress::LocalHost;
    // Compares with the address in actual use. As startServer() waits a second, setting address
    // and port in succession leads to a single move.
    if (isListening() && serverAddress() != d->address)
        startServer();
}

void OvTcpServer::setServerPort(int port)
{
    const int wanted = port < 1 ? DefaultPort : port;
    // The port is stored even while the server is not listening; startListening() picks it up. A
    // restart needs a changed value that also differs from the port in use.
    if (std::exchange(d->port, wanted) != wanted && isListening() && serverPort() != wanted)
        startServer();
}

void OvTcpServer::setMailProgram(const QString &path)
{
    d->mailProgram = path;
}

void OvTcpServer::startServer()
{
    d->startTimer.start();
}

bool OvTcpServer::startListening()
{
    // A QTcpServer that is listening refuses to listen again. Closing it ends the listening but
    // not the connections already accepted.
    close();
    const bool listening = listen(d->address, quint16(d->port));
    if (listening)
        d->log(QLatin1String(Q_FUNC_INFO) + QStringLiteral("Server started on port %1...").arg(d->port));
    else
        d->logError(QLatin1String(Q_FUNC_INFO) + QStringLiteral("Couldn't start server on port %1!").arg(d->port));
    return listening;
}

void OvTcpServer::incomingConnection(qintptr socketDescriptor)
{
    d->log(QLatin1String(Q_FUNC_INFO) + QLatin1String("Connecting Client..."));

    auto *const session = new OvServerThread(int(socketDescriptor), this);
    // The session gets its server, settings, device and processor before it runs. Device and
    // processor are null while none is attached; handOutDevice() supplies them later.
    session->setServer(this);
    session->setSettings(d->settings);
    session->setDevice(device());
    session->setProcessor(processor());

    // Connected before run(), so that what the session reports while it starts is not lost. run()
    // is called directly rather than through start(), which keeps the session in this thread.
    connect(session, &OvServerThread::error, this, &OvTcpServer::clientError);
    connect(session, &OvServerThread::inputData, this, &OvTcpServer::inputData);
    connect(session, &OvServerThread::reconnectVorantix, this, &OvTcpServer::reconnectVorantix);
    connect(session, &OvServerThread::eventLogDefault, &d->eventLog, qOverload<QString>(&OvServerEventLog::log));
    connect(session, &OvServerThread::eventLogError, &d->eventLog, &OvServerEventLog::logError);

    d->sessions.append(session);
    // Before the signal, so that its receivers find no session without a socket.
    session->run();
    Q_EMIT clientConnected();
}

void OvTcpServer::inputData(QString data)
{
    auto *const session = qobject_cast<OvServerThread *>(sender());
    const int index = d->sessions.indexOf(session);
    // Called other than by a listed session's signal, the cast or the search fails and the index
    // is -1. Input other than the session's own notice is ignored here.
    if (index < 0 || data != session->disconnectNotice())
        return;

    d->logError(QLatin1String(Q_FUNC_INFO)
                + QStringLiteral("#DEBUG# found client to disconnect at index: %1").arg(index));
    // This runs inside a signal of the session, so it cannot be deleted on the spot. Cutting its
    // connections first keeps later signals of the fading session away from the server and the
    // log.
    session->disconnect(this);
    session->disconnect(&d->eventLog);
    d->sessions.removeAt(index);
    session->deleteWhenIdle();
}

void OvTcpServer::clientError(QTcpSocket::SocketError socketerror)
{
    d->logError(QLatin1String(Q_FUNC_INFO) + QStringLiteral("Client Socket Error: %1").arg(int(socketerror)));
}

void OvTcpServer::broadCast(QString cmd)
{
    if (!cmd.endsWith(QLatin1Char('\n')))
        cmd += QLatin1Char('\n');
    // A copy, since writing ends a session whose client has stopped reading.
    const QList<OvServerThread *> sessions = d->sessions;
    for (OvServerThread *session : sessions) {
        if (session->isLoggedIn())
            session->write(cmd);
    }
}

void OvTcpServer::configurationList(QTcpSocket *socket)
{
    writePackage(socket, OvTcpProtocols::informationPackage(QStringLiteral("Using port: %1").arg(d->port),
                                                            QStringLiteral("SERVER:CON")));
}

void OvTcpServer::commandList(QTcpSocket *socket)
{
    QString list = d->commands ? d->commands->commandListFormatted() : QString();
    // A package is one line, so line ends inside the list travel as "<br>". Before a first device
    // there are no commands and the list is empty.
    list.replace(QLatin1Char('\n'), QLatin1String("<br>")).replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QString package = OvTcpProtocols::informationPackage(list, QStringLiteral("SERVER:COMMANDS"));
    qCDebug(lcOvCore) << Q_FUNC_INFO << "Send package to client: " << package;
    writePackage(socket, package);
}

void OvTcpServer::clientsList(QTcpSocket *socket)
{
    QStringList entries;
    for (const OvServerThread *session : qAsConst(d->sessions)) {
        entries.append(clientEntry(*session));
        if (session->socket() == socket)
            entries.last() += QLatin1String(" (your client)");
    }
    writePackage(socket,
                 OvTcpProtocols::informationPackage(entries.join(QLatin1Char(';')), QStringLiteral("SERVER:CLIENTS")));
}

bool OvTcpServer::startLocalRecording(OvRecordingController::REC_MODE mode)
{
    d->log(QStringLiteral("Start local recorder"));
    // Assigning the new controller destroys the previous one. The new one needs its processor,
    // device and settings before startRecording().
    d->recording = std::make_unique<OvRecordingController>();
    d->recording->setProcessor(processor());
    d->recording->setDevice(device());
    d->recording->setSettings(d->settings);
    d->recording->setServer(this);
    connect(d->recording.get(), &OvRecordingController::partFailed, this,
            [this](const QString &path, const QString &reason) {
                d->logError(QStringLiteral("Couldn't record to %1: %2").arg(path, reason));
                // Written at once, so that the failure is in the file without waiting for the next
                // regular write.
                d->eventLog.hasMessages();
            });
    return d->recording->startRecording(mode);
}

void OvTcpServer::stopLocalRecording()
{
    d->log(QStringLiteral("Stop local recorder"));
    d->recording->stopRecording();
}

bool OvTcpServer::recorderIsStarted() const
{
    return d->recording->isStarted();
}

OvRecordingController::REC_MODE OvTcpServer::recorderMode() const
{
    return d->recording->mode();
}

QString OvTcpServer::batchProfilename() const
{
    return d->recording->currentTaskName();
}

int OvTcpServer::delayInterval() const
{
    return d->recording->delay();
}

QDateTime OvTcpServer::delayStartTime() const
{
    return d->recording->startTime();
}

void OvTcpServer::deviceError(int errorCode)
{
    QString errorText;
    // The error text is fetched while the device is still attached. Device and processor are then
    // cut off from the server, so that further errors during the shutdown do not start this again.
    if (d->attachment) {
        errorText = device()->errorString();
        device()->disconnect(this);
        processor()->disconnect(this);
    }
    const QString message =
        QStringLiteral("Vorantix device Error Code: %1 \n Message: %2 -> Shutting down Vorantix Networkserver")
            .arg(QString::number(errorCode), errorText);
    // The log writes the line break inside the message as an escape, so the entry stays on one
    // line. It is flushed before the mail program is involved.
    d->logError(message);
    d->eventLog.hasMessages();

    if (const std::optional<OvErrorMail> mail = OvErrorMail::prepare(d->settings, d->ownAddress, message)) {
        qCDebug(lcOvCore) << Q_FUNC_INFO << d->mailProgram << mail->recipient;
        mail->send(d->mailProgram);
    }
    broadCast(message);
    shutdown();
}

void OvTcpServer::shutdown()
{
    d->log(QStringLiteral("Shutting down Vorantix Networkserver"));
    broadCast(OvTcpProtocols::informationPackage(QStringLiteral("Shutting down Server!")));
    broadCast(OvTcpProtocols::informationPackage(QStringLiteral("You will be disconnected now!")));
    // Iterates over a copy, since sessions may leave the list while they are hung up.
    const QList<OvServerThread *> sessions = d->sessions;
    for (OvServerThread *session : sessions)
        session->hangUp(FarewellTimeoutMs);

    // Called without a socket, so no client is named as the cause. It also raises the release
    // count, which calls off a reopening that is still waiting.
    disconnectDevice();
    d->startTimer.stop();
    d->environmentTimer.stop();

    d->logError(QLatin1String(Q_FUNC_INFO) + QLatin1String("#DEBUG# write queued messages to eventlog"));
    d->eventLog.hasMessages();
    d->logError(QLatin1String(Q_FUNC_INFO) + QLatin1String("#DEBUG# close application with signal"));
    close();
    // Emitted last, when nothing here is left to do, because a receiver may quit the application.
    Q_EMIT toggleShutdown();
}

#include "moc_ovtcpserver.cpp"
