#pragma once

#include "core/device/tables/ovdevicevariables.h"
#include "core/ovcore_export.h"
#include "core/sweep/ovsweep.h"
#include "core/values/ovgeodata.h"

#include <QStringList>
#include <QTcpSocket>

#include <memory>

class OvNetworkServerUser;
class OvServerThreadPrivate;
class OvSweepProcessor;
class OvTcpServer;
class OvVorantixDevice;
class QSettings;

/// The network server's session with one client: its login, its commands, and what is pushed to it.
///
/// Despite its name it runs no thread: all of it happens in slots, in the thread of the server.
/// Before a login nothing else is served, and a client that goes on without one is sent away. A command above
/// the user's level is dropped without reply.
class OVCORE_EXPORT OvServerThread : public QObject
{
    Q_OBJECT

public:
    /// A session ends when its client has left more bytes than this unread.
    static constexpr qint64 MaximumUnsentBytes = 64 * 1024 * 1024;
    /// A client that has sent this many lines without logging in is disconnected.
    static constexpr int MaximumLinesBeforeLogin = 8;

    explicit OvServerThread(int socketDescriptor, QObject *parent = nullptr);
    /// Closes the connection.
    ~OvServerThread() override;

    // None of these is owned.

    /// Needed before run(), and must outlive the session.
    void setServer(OvTcpServer *server);
    void setSettings(QSettings *settings);
    /// Null leaves the command table as it is.
    void setDevice(OvVorantixDevice *device);
    /// A change ends the session's own recording.
    void setProcessor(OvSweepProcessor *processor);

    /// Takes over the connection and returns. If the descriptor is none, the session ends.
    void run();
    /// Waits up to \a msecs for what was written to leave, and ends the session.
    void hangUp(int msecs);
    /// Like deleteLater(), but safe even while a command of this session is handling events.
    void deleteWhenIdle();

    int socketDescriptor() const;
    /// Null before run().
    QTcpSocket *socket() const;
    /// False again once the session has ended.
    bool isLoggedIn() const;
    /// An empty record until a login has succeeded.
    const OvNetworkServerUser &user() const;
    /// What inputData() carries when this session ends.
    QString disconnectNotice() const;

Q_SIGNALS:
    /// The socket did not accept the descriptor.
    void error(QTcpSocket::SocketError socketerror);
    /// Carries disconnectNotice(), and never anything that the client has sent.
    void inputData(QString data);
    void reconnectVorantix();
    void eventLogDefault(QString message);
    void eventLogError(QString message);

public Q_SLOTS:
    // The connection

    /// Runs each line that has arrived. One without its line end runs too, at once.
    void readyRead();
    void commandInterpreter(QString line);
    /// Answers a login line. A refusal ends the session.
    void authenticateClient(QString line);
    /// Ends the session, once: no further line is handled and nothing more is pushed.
    void disconnectClient();
    /// Sends \a data as Latin-1.
    void write(QString data);

    // Commands; each type is an OvServerCommands::CommandType.

    /// Splits "[index]COMMAND value" into these three. The index defaults to "0"; a query has the value "?".
    QStringList validateCommand(QString command);
    void handleVorantixCommand(QString line, int type);
    void handleServerCommand(QString line);
    /// Handles a common command of IEEE 488.2.
    void handleProtocolSpecificCommands(QString line, int type);

    /// Whether there is a device.
    bool connectedDevices();
    /// The index of the device's chip; -1 without a device.
    int indexOfSingleDevice();
    /// The names of the device's options.
    QStringList deviceFeatureList();
    /// What the replies add about the state of the server's local recorder.
    QString recorderRunningMode();
    /// \a sweep as the text of a trace reply.
    QString tracePackage(OvSweep &sweep);

    // Pushes

    void sweepEnd(OvSweep &sweep);
    void gpsData(OvGeoData geo);
    /// Gets every value that the device reports, from the client's first device-control query on.
    void variableRead(vid_t vid, float value);
    /// Answers one request for this file, if the client has made one.
    void fileReadFinished(quint16 fileId, QByteArray data, int state);
    /// Ends the session's own recording and has the server announce the new settings.
    void boundaryChanged();
    /// Starts or stops a zdr recording in the working directory. Returns whether it runs.
    bool startRecording(bool enable);

private:
    friend class OvServerThreadPrivate;
    const std::unique_ptr<OvServerThreadPrivate> d;
};
