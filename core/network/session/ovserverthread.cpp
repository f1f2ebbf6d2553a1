// The life of a session: its connection, its login, and the way of a line to its handler.

#include "core/network/session/ovserverthread_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/auth/ovnetworkauthenticator.h"
#include "core/network/auth/ovnetworkserveraccessmanager.h"
#include "core/network/server/ovserversupport_p.h"
#include "core/ovcorelogging_p.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>

#include <utility>

namespace {

/// The most that is handled in one go, so that a flood of lines leaves time for the device and the other clients.
constexpr qint64 MaximumReadBytes = 64 * 1024;

/// A login line that was cut in two, or glued to a command without a line end, is not known as one.
QString withoutDigest(QString text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9a-fA-F]{16,}"));
    return text.replace(digits, QStringLiteral("..."));
}

/// The user name that a login line gives, whether or not the rest of it is sound.
QString loginName(const QString &line)
{
    return QString(line)
        .remove(QString(OvTcpProtocols::AuthenticationKind) + QLatin1Char(':'))
        .section(QLatin1Char('&'), 0, 0);
}

/// A queued connection made by signature string looks its argument types up by the names that the signals use.
void registerSignalTypes()
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QTcpSocket::SocketError");
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerSignalTypes)

OvServerThreadPrivate::OvServerThreadPrivate(OvServerThread *session, int socketDescriptor)
    : q(session)
    , descriptor(socketDescriptor)
{
}

void OvServerThreadPrivate::log(const QString &message)
{
    Q_EMIT q->eventLogDefault(withoutDigest(message));
}

void OvServerThreadPrivate::logError(const QString &message)
{
    Q_EMIT q->eventLogError(withoutDigest(message));
}

void OvServerThreadPrivate::send(const QByteArray &bytes)
{
    if (!socket || !socket->isWritable()) {
        logError(QLatin1String("Error socket not open or not writable for data: ")
                 + OvServer::clientTextForLog(QString::fromLatin1(bytes)));
        return;
    }
    socket->write(bytes);
    dropIfClogged();
}

void OvServerThreadPrivate::inform(const QString &text, const QString &command)
{
    q->write(OvTcpProtocols::informationPackage(text, command));
}

/// What a client does not read piles up in the server's memory.
void OvServerThreadPrivate::dropIfClogged()
{
    if (ended || socket->bytesToWrite() <= OvServerThread::MaximumUnsentBytes)
        return;
    logError(QStringLiteral("Client %1 does not read its data and is disconnected").arg(descriptor));
    q->disconnectClient();
    socket->abort();
}

/// A client that does not log in could otherwise fill the logs, one line for every line it sends.
void OvServerThreadPrivate::refuseBeforeLogin()
{
    const QString refusal = QStringLiteral("No authentication package received, access denied for client!");
    qCDebug(lcOvCore).noquote() << refusal;
    logError(refusal);
    if (++linesBeforeLogin < OvServerThread::MaximumLinesBeforeLogin)
        return;

    const QString notice = QStringLiteral("Client %1 from %2 sent %3 lines without logging in and is disconnected")
                               .arg(QString::number(descriptor), socket ? socket->peerAddress().toString() : QString(),
                                    QString::number(linesBeforeLogin));
    log(notice);
    logError(notice);
    q->disconnectClient();
    // What it has sent beyond these lines is not read.
    if (socket)
        socket->abort();
}

void OvServerThreadPrivate::logOut()
{
    // After the users were reloaded, a mark on this name is another session's.
    if (server && server->accessManager()->isLoggedIn(user.get()))
        server->accessManager()->logoutUser(user.get());
}

void OvServerThreadPrivate::followVariables()
{
    followsVariables = true;
    if (device)
        QObject::connect(device, &OvVorantixDevice::variableRead, q, &OvServerThread::variableRead,
                         Qt::UniqueConnection);
}

OvServerThread::OvServerThread(int socketDescriptor, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<OvServerThreadPrivate>(this, socketDescriptor))
{
}

OvServerThread::~OvServerThread()
{
    if (d->socket) {
        d->socket->disconnect(this);
        d->socket->close();
    }
}

void OvServerThread::setServer(OvTcpServer *server)
{
    d->server = server;
}

void OvServerThread::setSettings(QSettings *settings)
{
    d->settings = settings;
}

void OvServerThread::setDevice(OvVorantixDevice *device)
{
    if (device)
        d->commands = std::make_unique<OvServerCommands>(OvServer::commandTableLine(*device));
    if (device == d->device)
        return;

    if (d->device)
        d->device->disconnect(this);
    d->requestedFiles.clear();
    d->device = device;
    if (d->followsVariables)
        d->followVariables();
}

void OvServerThread::setProcessor(OvSweepProcessor *processor)
{
    if (processor == d->processor)
        return;
    d->recorder.stop();
    d->recorder.setProcessor(nullptr);
    if (d->processor)
        d->processor->disconnect(this);

    d->processor = processor;
    if (!processor)
        return;
    connect(processor, &OvSweepProcessor::sweepFinished, this, &OvServerThread::sweepEnd);
    connect(processor, &OvSweepProcessor::boundaryChanged, this, &OvServerThread::boundaryChanged);
    connect(processor, &OvSweepProcessor::gpsData, this, &OvServerThread::gpsData);
}

int OvServerThread::socketDescriptor() const
{
    return d->descriptor;
}

QTcpSocket *OvServerThread::socket() const
{
    return d->socket.get();
}

bool OvServerThread::isLoggedIn() const
{
    return !d->ended && d->authenticationState >= OvTcpProtocols::LoggedIn;
}

const OvNetworkServerUser &OvServerThread::user() const
{
    return *d->user;
}

QString OvServerThread::disconnectNotice() const
{
    return QStringLiteral("%1 Client Disconnect").arg(d->descriptor);
}

void OvServerThread::run()
{
    d->log(QStringLiteral("#DEBUG# Starting thread for client with socket id: %1").arg(d->descriptor));
    d->socket = std::make_unique<QTcpSocket>();
    if (!d->socket->setSocketDescriptor(d->descriptor)) {
        Q_EMIT error(d->socket->error());
        disconnectClient();
        return;
    }
    // Only now: a socket without a descriptor ignores its options.
    d->socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    d->socket->setReadBufferSize(MaximumReadBytes);

    connect(socket(), &QTcpSocket::readyRead, this, &OvServerThread::readyRead);
    connect(socket(), &QTcpSocket::disconnected, this, &OvServerThread::disconnectClient);
    d->log(QStringLiteral("Client Connected from: %1 Socket ID: %2 Port: %3")
               .arg(d->socket->peerAddress().toString(), QString::number(d->descriptor),
                    QString::number(d->socket->peerPort())));
}

void OvServerThread::readyRead()
{
    if (!d->socket)
        return;
    const QStringList lines = OvServer::decodeText(d->socket->readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    ++d->runningReads;
    for (const QString &line : lines) {
        commandInterpreter(line);
        // The server writes its own replies straight to the socket.
        d->dropIfClogged();
    }
    if (--d->runningReads == 0 && d->deletionWaits)
        deleteLater();
}

void OvServerThread::commandInterpreter(QString line)
{
    if (d->ended || d->hangingUp)
        return;
    const OvServerCommands::CommandType type = OvServerCommands::commandType(line);

    // The digest is all that a login needs, and any line before a login may be the rest of a cut one.
    const bool mayHoldDigest = !isLoggedIn() || line.contains(OvTcpProtocols::AuthenticationKind, Qt::CaseInsensitive);
    const QString loggable = mayHoldDigest ? QString() : line;
    const QString peer = d->socket ? d->socket->peerAddress().toString() : QString();
    if (!mayHoldDigest)
        qCDebug(lcOvCore) << Q_FUNC_INFO << "Received package from client: " << withoutDigest(line);
    d->log(QStringLiteral("#DEBUG# Got command from client: %1 with IP: %2 data: %3 Type: %4")
               .arg(QString::number(d->descriptor), peer, OvServer::clientTextForLog(loggable), QString::number(type)));

    if (type == OvServerCommands::AUTHENTICATION) {
        authenticateClient(line);
        return;
    }
    if (!isLoggedIn()) {
        d->refuseBeforeLogin();
        return;
    }

    const QString received = QLatin1String(Q_FUNC_INFO) + QLatin1String(" #DEBUG# Received ");
    switch (type) {
    case OvServerCommands::SERVER:
        d->log(received + QLatin1String("SERVER command"));
        handleServerCommand(line);
        break;
    case OvServerCommands::VORANTIX_INFO:
        d->log(received + QLatin1String("VORANTIX_INFO command"));
        handleVorantixCommand(OvServerCommands::expandIdentification(line), type);
        break;
    case OvServerCommands::VORANTIX_CONTROL:
        d->log(received + QLatin1String("VORANTIX_CONTROL command"));
        handleVorantixCommand(line, type);
        break;
    case OvServerCommands::VORANTIX_CALCULATION:
        d->log(received + QLatin1String("VORANTIX_CALCULATION command"));
        handleVorantixCommand(line, type);
        break;
    case OvServerCommands::REQUIRED_CMDS:
        d->log(received + QLatin1String("REQUIRED_CMDS command"));
        handleProtocolSpecificCommands(line, type);
        break;
    default:
        d->log(received + QLatin1String("UNKNOWN command: ") + OvServer::clientTextForLog(loggable));
        d->inform(QStringLiteral("Received UNKNOWN command: %1\n").arg(line));
        break;
    }
}

void OvServerThread::authenticateClient(QString line)
{
    if (d->ended)
        return;
    OvNetworkAuthenticator authenticator;
    authenticator.setAccessManager(d->server->accessManager());
    const int state = d->authenticationState = authenticator.authenticate(line, d->settings);

    if (isLoggedIn()) {
        d->logOut();
        d->user = authenticator.user();
        d->log(QStringLiteral("Authentication for '%1' successful").arg(OvServer::clientTextForLog(d->user->name)));
        write(QStringLiteral("AUTHENTICATION:%1\n").arg(d->user->level));
    } else {
        const QString reason = OvTcpProtocols::authErrorString(authenticator.lastError());
        d->logError(QLatin1String(Q_FUNC_INFO) + QLatin1String("#DEBUG# Not authenticated: ") + reason);
        // Outside the debug lines, which the server drops, so that the owner sees who tries.
        const QString refusal = QStringLiteral("Authentication for '%1' from %2 refused: %3")
                                    .arg(OvServer::clientTextForLog(loginName(line)),
                                         d->socket ? d->socket->peerAddress().toString() : QString(), reason);
        d->log(refusal);
        d->logError(refusal);
        write(QStringLiteral("AUTHENTICATION:%1:%2\n").arg(state).arg(authenticator.lastError()));
        disconnectClient();
    }
    d->logError(QLatin1String(Q_FUNC_INFO) + QStringLiteral("#DEBUG# Authstate: %1").arg(state));
}

void OvServerThread::write(QString data)
{
    d->send(data.toLatin1());
}

void OvServerThread::hangUp(int msecs)
{
    // The socket goes on reading while it waits.
    d->hangingUp = true;
    if (d->socket) {
        const QDeadlineTimer deadline(msecs);
        while (d->socket->bytesToWrite() > 0 && !deadline.hasExpired()) {
            if (!d->socket->waitForBytesWritten(int(deadline.remainingTime())))
                break;
        }
        d->socket->disconnectFromHost();
    }
    disconnectClient();
}

void OvServerThread::disconnectClient()
{
    if (std::exchange(d->ended, true))
        return;
    if (d->socket && d->socket->isWritable())
        d->socket->flush();
    d->log(QStringLiteral("Client %1 Disconnect").arg(d->descriptor));

    setProcessor(nullptr);
    setDevice(nullptr);
    d->logOut();
    Q_EMIT inputData(disconnectNotice());
    d->log(QLatin1String(Q_FUNC_INFO) + disconnectNotice());
}

void OvServerThread::deleteWhenIdle()
{
    d->deletionWaits = true;
    if (d->runningReads == 0)
        deleteLater();
}

#include "moc_ovserverthread.cpp"
