// The connection of a network device and its login.

#include "core/network/client/ovnetworkdevice_p.h"

#include "core/device/ftdi/ovftdichip.h"
#include "core/ovcorelogging_p.h"

#include <QCryptographicHash>

namespace {

constexpr int ConnectTimeoutMs = 30000;
// Adds up with the reply timeout to the longest time that authenticate() blocks: 500 ms + 1500 ms
// = 2 s.
constexpr int LoginWriteTimeoutMs = 500;
constexpr int LoginReplyTimeoutMs = 1500;

/// How the login line numbers SHA-256.
constexpr int DigestAlgorithmNumber = 4;

} // namespace

OvNetworkDevicePrivate::OvNetworkDevicePrivate(OvNetworkDevice *device)
    : q(device)
    , socket(new QTcpSocket(device))
    , commands(std::make_unique<OvServerCommands>(VorantixZUK4))
{
}

/// Reports it as an unplugged chip is reported.
void OvNetworkDevicePrivate::handleLostConnection()
{
    qCDebug(lcOvCore, "%s: the connection to the server is lost", Q_FUNC_INFO);
    q->setLastBackendError(OvFtdiChip::IoError);
}

OvNetworkDevice::OvNetworkDevice(QObject *parent)
    : OvVorantixDevice(nullptr, parent)
    , d(std::make_unique<OvNetworkDevicePrivate>(this))
{
    connect(d->socket, &QTcpSocket::connected, this, &OvNetworkDevice::startTransfer);
    connect(d->socket, &QTcpSocket::readyRead, this, &OvNetworkDevice::read);
    connect(d->socket, &QTcpSocket::errorOccurred, this, &OvNetworkDevice::displayError);
    connect(d->socket, &QTcpSocket::disconnected, this, [this] {
        if (!d->closing)
            d->handleLostConnection();
    });
}

OvNetworkDevice::~OvNetworkDevice()
{
    // The signals are cut before flush(), so that nothing the socket reports from here on makes a
    // device under destruction handle lines or report a loss.
    d->socket->disconnect(this);
    d->socket->flush();
}

bool OvNetworkDevice::connectHost(QString address, ushort port)
{
    // abort() emits disconnected() while it runs if a connection stands. The flag keeps that from
    // being reported as a loss, and is cleared again so that losing the new connection is.
    d->closing = true;
    d->socket->abort();
    d->closing = false;
    d->level = OvTcpProtocols::UnknownRole;
    // Half a line or an unfinished sweep of the earlier connection would otherwise be joined to
    // the first data of the new one.
    d->tail.clear();
    d->lines.clear();
    d->sweepParts.clear();

    d->socket->connectToHost(address, port);
    return d->socket->waitForConnected(ConnectTimeoutMs);
}

void OvNetworkDevice::startTransfer()
{
    Q_EMIT statusMessage(QStringLiteral("Connected"));
}

int OvNetworkDevice::authenticate(QString username, QString password)
{
    // Gives 64 lower-case digits, the form in which OvNetworkServerUser keeps a password, so both
    // sides can compare digests and the password itself is not sent.
    const QByteArray digest = QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Sha256).toHex();
    // The arg() with several strings replaces all places in one pass, so a user name that contains
    // "%2" stays as it is.
    return authenticate(QStringLiteral("%1&AD%2&%3")
                            .arg(username, QString::number(DigestAlgorithmNumber), QString::fromLatin1(digest)));
}

int OvNetworkDevice::authenticate(QString authinfo)
{
    if (!isOpen())
        return OvTcpProtocols::NotAuthenticated;

    // Set before anything is sent, because handleLoginReply() clears it and the reply may be
    // handled while the write is still being waited for.
    d->awaitsLoginReply = true;
    write(QStringLiteral("%1:%2\n").arg(OvTcpProtocols::AuthenticationKind, authinfo));
    d->socket->waitForBytesWritten(LoginWriteTimeoutMs);

    // The reply may come in pieces, or behind other packages.
    const QDeadlineTimer deadline(LoginReplyTimeoutMs);
    // waitForBytesWritten() can also receive data. If the reply was handled through readyRead() by
    // then, the flag is already clear and the loop is skipped.
    bool answered = !d->awaitsLoginReply;
    // Each pass waits only for what is left of the deadline: when another package arrives after
    // 400 ms, 1100 ms remain for the reply.
    while (d->awaitsLoginReply && !deadline.hasExpired()
           && d->socket->waitForReadyRead(int(deadline.remainingTime()))) {
        answered = true;
        read();
    }
    return answered ? d->level : int(OvTcpProtocols::NotAuthenticated);
}

void OvNetworkDevice::close()
{
    // The socket may still be sending, and disconnect later.
    d->closing = true;
    d->socket->close();
}

bool OvNetworkDevice::isOpen() const
{
    // A socket that is still connecting, or closing with data left to send, does not count as
    // open.
    return d->socket->state() == QAbstractSocket::ConnectedState;
}

bool OvNetworkDevice::isReadOnly() const
{
    return d->level == OvTcpProtocols::ReadOnlyUser;
}

void OvNetworkDevice::write(QString cmd)
{
    // Without a socket open for writing the command is dropped silently. Otherwise it is only
    // buffered here, and goes out from the event loop or a waiting call.
    if (d->socket->isWritable())
        d->socket->write(cmd.toLatin1());
}

void OvNetworkDevice::displayError(QAbstractSocket::SocketError socketError)
{
    switch (socketError) {
    case QAbstractSocket::RemoteHostClosedError:
        // Only the text for the user; the loss itself is reported from the disconnected() signal.
        Q_EMIT statusMessage(tr("The remote host closed the connection."));
        break;
    case QAbstractSocket::HostNotFoundError:
        Q_EMIT statusMessage(tr("The host was not found. Please check the host name and port settings."));
        break;
    case QAbstractSocket::ConnectionRefusedError:
        Q_EMIT statusMessage(tr("The connection was refused by the peer. Make sure the Ovrenta Network server is "
                                "running, and check that the host name and port settings are correct."));
        break;
    default:
        Q_EMIT statusMessage(tr("The following error occurred: %1.").arg(d->socket->errorString()));
    }
}

#include "moc_ovnetworkdevice.cpp"
