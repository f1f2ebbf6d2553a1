#pragma once

#include "core/device/tables/ovdevicevariables.h"
#include "core/network/server/ovrecordingcontroller.h"
#include "core/ovcore_export.h"
#include "core/sweep/ovsweep.h"
#include "core/values/ovmeasurementvalue.h"
#include "core/values/triggers/ovtrigger.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class OvNetworkServerAccessManager;
class OvSweepProcessor;
class OvTcpServerPrivate;
class OvVorantixDevice;
class QSettings;

/// Publishes one analyser to clients that log in over TCP.
///
/// \code
/// OvTcpServer server;
/// server.loadConfigFile(path);
/// server.connectDevice(OvVorantixFactory::openFirstVorantix());
/// QObject::connect(&server, &OvTcpServer::toggleShutdown, &application, &QCoreApplication::quit);
/// server.startServer();
/// \endcode
///
/// Each connection is served by an OvServerThread. The server, its sessions and the device all work
/// in the thread of the server's owner. docs/server.md describes the files, docs/protocol.md the
/// dialogue.
class OVCORE_EXPORT OvTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int DefaultPort = 2308;

    /// The highest level since the hold was restarted.
    struct MaximumHold
    {
        static constexpr double NoLevel = -170.0;

        OvFrequency frequency;
        double level = NoLevel;
        QDateTime time;  ///< When it was measured; invalid while there is none.
        QDateTime since; ///< The last restart.
    };

    /// The sweeps that are kept for the clients' trace commands.
    enum KeptSweep { CurrentSweep, MaximumSweep, MinimumSweep, AverageSweep };

    /// Will listen on all addresses and DefaultPort.
    OvTcpServer();
    ~OvTcpServer() override;

    // Setting up

    /// Reads the INI file, the users that it names, and opens the logs. Call it before
    /// connectDevice(). False when the file is missing or holds no key.
    bool loadConfigFile(const QString &fileName);
    /// Text that is no address selects the local host. A listening server moves a second later;
    /// its clients stay connected.
    void setServerAddress(const QString &address);
    /// A value below 1 selects DefaultPort. A listening server moves a second later.
    void setServerPort(int port);
    /// The program that sends the e-mail about a device error; at first /usr/sbin/ssmtp. It gets the
    /// recipient as its argument and the message as its input.
    void setMailProgram(const QString &path);
    /// Calls startListening() a second from now.
    void startServer();
    /// Sees the clients off, ends the recordings, releases the device, stops listening and emits
    /// toggleShutdown(). Blocks for up to 5 s for each client that does not read.
    void shutdown();

    // The device

    /// Takes ownership of \a device, in place of any other. Once it is initialised its settings are
    /// read, which handles events meanwhile.
    void connectDevice(OvVorantixDevice *device);
    /// Ends the recordings and deletes the device later. If a client asked for it on \a socket, all
    /// clients are told.
    void disconnectDevice(QTcpSocket *socket = nullptr);
    /// Null without a device.
    OvVorantixDevice *device() const;
    /// The server's own processor, which comes and goes with the device.
    OvSweepProcessor *processor() const;
    /// Replaces the processor's triggers by those of the trigger file.
    void triggerChanged();
    /// Reads the configured peak list into the processor and, with \a select, switches to it.
    void loadPeakSuppression(bool select);
    /// The unit of the variable \a name behind a blank, or nothing.
    QString suffixByVariable(QString name) const;

    // What the sessions serve

    QSettings *settings() const;
    /// Replaced by reloadUsers() and loadConfigFile().
    OvNetworkServerAccessManager *accessManager() const;
    /// Reads the users file again. Sessions that are logged in stay so. Always true.
    bool reloadUsers();

    /// As of the last finished sweep, without the peaks of the configured list.
    OvSweep keptSweep(KeptSweep which);
    /// The ASWEEP lines of \a sweep. They are built once, however many sessions ask.
    QByteArray sweepPackages(const OvSweep &sweep);
    MaximumHold maximumHold() const;
    void resetMaxValues();
    /// The device's firmware updates.
    QStringList history() const;
    QString calibrationDate() const;
    /// The name that the clients have given to the current settings.
    QString profileName() const;
    void setProfileName(const QString &name);

    // Each writes one information package to the socket.
    void configurationList(QTcpSocket *socket);
    void commandList(QTcpSocket *socket);
    void clientsList(QTcpSocket *socket);

    // Local recording; see OvRecordingController.

    /// Replaces any recording that runs or waits.
    bool startLocalRecording(OvRecordingController::REC_MODE mode);
    void stopLocalRecording();
    bool recorderIsStarted() const;
    OvRecordingController::REC_MODE recorderMode() const;
    /// The name of the running batch task.
    QString batchProfilename() const;
    int delayInterval() const;
    QDateTime delayStartTime() const;

public Q_SLOTS:
    /// Listens now, and returns whether that worked.
    bool startListening();
    /// Calls initVorantixEnvironment() 400 ms after the last of these calls.
    void triggerDeviceSetup();
    /// Logs the error, sends the e-mail, tells the clients and shuts down.
    void deviceError(int errorCode);
    void clientError(QTcpSocket::SocketError socketerror);
    /// Forgets the session that sends its own disconnect notice.
    void inputData(QString data);
    /// Reads the device's settings, handling events meanwhile, and announces them.
    void initVorantixEnvironment();
    /// Writes \a cmd, with a line end, to every client that is logged in.
    void broadCast(QString cmd);
    /// Releases the device and, once it has been destroyed, opens its USB chip again.
    void reconnectVorantix();
    /// Hands the initialised device to the sessions and reads its files and settings.
    void vorantixInit();
    /// Shuts down if the analyser did not answer at all; a single unreadable file is no obstacle.
    void vorantixInitError(ushort fileId, int code);
    /// Does nothing.
    void measurementData(OvMeasurementValue &value);
    /// Updates the kept sweeps and the maximum hold.
    void sweepEnd(OvSweep &sweep);
    /// Broadcasts DEVICE_SETUP. The server's first one switches sweeping on.
    void currentVorantixSetupCompleted();
    void onFileReadFinished(ushort fid, QByteArray data, int status);
    void trigger(OvTrigger trigger, OvMeasurementValue mvalue);
    void variableWritten(vid_t vid, float value);

Q_SIGNALS:
    void clientConnected();
    /// The server has shut down. A receiver that disposes of it must use deleteLater().
    void toggleShutdown();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    friend class OvTcpServerPrivate;
    const std::unique_ptr<OvTcpServerPrivate> d;
};
