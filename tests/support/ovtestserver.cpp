/*
 * Runs a network server and its text clients in one thread, so waiting has to keep the event loop
 * going: waitUntil() does that, and the reading methods of Client are built on it. ServerSite
 * writes the configuration and the users file, then starts the server, and can attach a device
 * that delivers known passes. Logins work because digest() makes both the stored password and the
 * one sent.
 */
#include "tests/support/ovtestserver.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "tests/support/ovtestenvironment.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTest>
#include <QTimer>

namespace OvTest {

bool waitUntil(const std::function<bool()> &condition)
{
    constexpr int PatienceMs = 30000;
    // Qt may ask again after a yes, and a condition may consume what it finds.
    bool met = false;
    return QTest::qWaitFor([&] { return met = met || condition(); }, PatienceMs);
}

Client::Client(quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    // This blocks the server's thread too, but the system completes a loopback connection for a
    // listening socket before the server accepts it.
    socket.waitForConnected();
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void Client::send(const QByteArray &bytes)
{
    socket.write(bytes);
    // Without the flush, the bytes would wait until the event loop runs.
    socket.flush();
}

// Stops at the first match, so later lines stay in the socket for the next call. The result is
// also null when waitUntil() gives up.
QByteArray Client::next(const QByteArray &prefix)
{
    QByteArray found;
    waitUntil([&] {
        // Lines already received are read before the connection's state is checked, so an answer
        // sent just before a hang-up is still found.
        while (found.isNull() && socket.canReadLine()) {
            if (const QByteArray line = socket.readLine(); line.startsWith(prefix))
                found = QByteArray(line.constData(), line.size() - 1);
        }
        return !found.isNull() || socket.state() != QAbstractSocket::ConnectedState;
    });
    return found;
}

QByteArray Client::ask(const QByteArray &command)
{
    send(command + '\n');
    return next("AINFO");
}

// The added *WAI is answered after the lines before it, so its AINFO line marks the end and is
// left out of the result. A lost connection ends the loop as well, with what came until then.
QByteArrayList Client::exchange(const QByteArray &lines)
{
    send(lines + "\n*WAI\n");
    QByteArrayList received;
    for (QByteArray line = next(); !line.isNull() && !line.startsWith("AINFO:*WAI"); line = next())
        received.append(line);
    return received;
}

QByteArray Client::logIn(const QByteArray &name)
{
    send(ServerSite::loginLine(name));
    return next("AUTHENTICATION");
}

QByteArray Client::rest()
{
    const bool ended = waitUntil([this] { return socket.state() == QAbstractSocket::UnconnectedState; });
    // The added text makes a comparison fail visibly when the server has not hung up in time.
    return socket.readAll() + (ended ? "" : "(still connected)");
}

ServerSite::ServerSite()
    : server(std::make_unique<OvTcpServer>())
{
    QByteArray configuration = "[files]\ndefaultlog_file=events.log\nerrorlog_file=errors.log\nusers_file=users.yml\n"
                               "trigger_file=triggers.ini\npeak_supression_file=peaks.xml\n[pathes]\n";
    for (const QByteArray key : {"defaultLog", "errorLog", "users", "configPath", "calibrationDataPath", "tmpPath"})
        configuration += key + '=' + folder.path().toLocal8Bit() + '\n';
    // These two get folders of their own, so recordings() does not pick up the configuration or
    // the logs.
    for (const char *key : {"profiles", "recordings"})
        configuration += QByteArray(key) + '=' + path(key).toLocal8Bit() + '\n';
    write("server.ini", configuration);
    write("users.yml", userEntry("admin", "ROLE_ADMIN") + userEntry("admin2", "ROLE_ADMIN")
                           + userEntry("reader", "ROLE_USER_RO") + userEntry("nobody", "ROLE_GUEST"));

    // The files must be in place before this. Without a port, listen() takes a free one, which
    // connect() asks the server for.
    if (!server->loadConfigFile(path("server.ini")) || !server->listen(QHostAddress::LocalHost))
        qFatal("cannot set the server up");
}

QByteArray ServerSite::digest(const QByteArray &name)
{
    return QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex();
}

QByteArray ServerSite::loginLine(const QByteArray &name)
{
    return "AUTHENTICATION:" + name + "&AD4&" + digest(name) + '\n';
}

QByteArray ServerSite::userEntry(const QByteArray &name, const QByteArray &role)
{
    return name + ":\n    password: " + digest(name) + "\n    roles: [" + role + "]\n";
}

QString ServerSite::path(const char *name) const
{
    return folder.filePath(QString::fromLatin1(name));
}

void ServerSite::write(const char *name, const QByteArray &content) const
{
    writeFile(path(name), content);
}

QStringList ServerSite::recordings() const
{
    QStringList files;
    for (QDirIterator it(path("recordings"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.append(it.next());
    // QDirIterator promises no order, so sorting makes the list comparable.
    files.sort();
    return files;
}

Device *ServerSite::attach(VorantixDeviceType line)
{
    auto *device = new Device(line);
    server->connectDevice(device);
    // The first reading of the settings makes a boundary, which would come at some point of the test.
    for (QTimer *timer : server->processor()->findChildren<QTimer *>())
        timer->stop();
    return device;
}

// Needs a device from attach(), because of the cast, and at least two levels, because the spacing
// divides by their number less one. Three levels land on 100, 150 and 200.
void ServerSite::pass(const QVector<double> &levels)
{
    auto *device = static_cast<Device *>(server->device());
    QList<OvMeasurementValue> points;
    for (int i = 0; i < levels.size(); ++i) {
        const OvFrequency frequency(100.0 + 100.0 * i / (levels.size() - 1), device->frequencyUnit());
        points.append({levels.at(i), quint8(device->measureUnit()->id), frequency, ++m_clock});
    }
    device->deliver(points);
}

std::unique_ptr<Client> ServerSite::connect() const
{
    return std::make_unique<Client>(server->serverPort());
}

std::unique_ptr<Client> ServerSite::connect(const QByteArray &name) const
{
    std::unique_ptr<Client> client = connect();
    // Waits for the answer and consumes it, so that next() on the returned client starts behind
    // the login.
    client->logIn(name);
    return client;
}

} // namespace OvTest
