#pragma once

#include "core/network/server/ovtcpserver.h"
#include "tests/support/ovtestdevice.h"

#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace OvTest {

/// Handles events, deferred deletions among them, until \a condition holds. False after 30 s.
bool waitUntil(const std::function<bool()> &condition);

/// A plain text client of the network server, in the server's thread.
class Client
{
public:
    explicit Client(quint16 port);

    /// Sends \a bytes as they are, in one piece.
    void send(const QByteArray &bytes);
    /// Waits for a line that begins with \a prefix, and returns it without its end. It is consumed
    /// with all lines before it. Null when the connection ends first.
    QByteArray next(const QByteArray &prefix = {});
    /// Sends one line and returns the next AINFO line.
    QByteArray ask(const QByteArray &command);
    /// Sends \a lines and returns all that arrives until the server has run them. Needs a login.
    QByteArrayList exchange(const QByteArray &lines = {});
    /// Sends the login line of a ServerSite's user and returns the answer.
    QByteArray logIn(const QByteArray &name);
    /// Waits for the server to hang up, and returns what was not consumed.
    QByteArray rest();

    QTcpSocket socket;
};

/// A network server that listens on a free loopback port, with all its files in a temporary folder.
///
/// "admin" and "admin2" are administrators, "reader" is read-only, and "nobody" has an unknown role.
/// The password of each is the name.
class ServerSite
{
public:
    ServerSite();

    static QByteArray digest(const QByteArray &name);
    /// With its line end.
    static QByteArray loginLine(const QByteArray &name);
    /// An entry of the users file.
    static QByteArray userEntry(const QByteArray &name, const QByteArray &role);

    QString path(const char *name) const;
    void write(const char *name, const QByteArray &content) const;
    /// The files that local recording has written, by name.
    QStringList recordings() const;

    /// Gives the server a new Device.
    Device *attach(VorantixDeviceType line = VorantixZUK4);
    /// Has that device deliver one pass over 100 to 200 units. It finishes when the next begins.
    void pass(const QVector<double> &levels);

    std::unique_ptr<Client> connect() const;
    /// A client that has logged in.
    std::unique_ptr<Client> connect(const QByteArray &name) const;

    QTemporaryDir folder;
    std::unique_ptr<OvTcpServer> server;

private:
    quint32 m_clock = 0;
};

} // namespace OvTest
