#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/network/auth/ovnetworkserveraccessmanager.h"
#include "core/network/protocol/ovservercommands.h"
#include "core/network/server/ovkeptsweeps_p.h"
#include "core/network/server/ovservereventlog.h"
#include "core/network/server/ovtcpserver.h"

#include <QHostAddress>
#include <QMap>
#include <QTimer>

#include <optional>

class OvServerThread;

/// The server's device with its processor. Both are deleted, later, when the last holder lets go.
///
/// Waiting for the device handles events, and Qt carries out deferred deletions among them. So
/// whoever waits holds on to the attachment, and afterwards checks that it is still the server's.
struct OvDeviceAttachment
{
    explicit OvDeviceAttachment(OvVorantixDevice *device);
    ~OvDeviceAttachment();
    Q_DISABLE_COPY(OvDeviceAttachment)

    /// For when no event loop may follow.
    void deleteNow();

    OvVorantixDevice *device;
    OvSweepProcessor *processor;
    bool readingEnvironment = false;
};

class OvTcpServerPrivate
{
public:
    explicit OvTcpServerPrivate(OvTcpServer *server);

    void log(const QString &message) { eventLog.log(message); }
    void logError(const QString &message) { eventLog.logError(message); }

    void handOutSettings();
    void handOutDevice();
    void loadUsers();

    void releaseDevice();
    /// \a chip is null for a device that has no USB chip of its own, which cannot be opened again.
    void reopen(const std::optional<OvVorantixChipInformation> &chip, const QString &description,
                std::optional<int> requester, quint64 releaseAtRequest);
    void announceDeviceChange(const QString &logLine, const QString &command);

    OvTcpServer *const q;
    OvServerEventLog eventLog{QString(), QString()};
    QSettings *settings; ///< A child of the server, like the sessions.
    std::unique_ptr<OvNetworkServerAccessManager> accessManager;
    std::unique_ptr<OvRecordingController> recording = std::make_unique<OvRecordingController>();
    QList<OvServerThread *> sessions;

    QHostAddress address = QHostAddress::Any;
    int port = OvTcpServer::DefaultPort;
    QTimer startTimer;
    QString ownAddress;
    QString mailProgram = QStringLiteral("/usr/sbin/ssmtp");

    std::shared_ptr<OvDeviceAttachment> attachment;
    /// Counts the calls of releaseDevice(), each of which calls off a reopening that is under way.
    quint64 releaseCount = 0;
    std::unique_ptr<OvServerCommands> commands;
    QTimer environmentTimer;
    QMap<vid_t, float> variables;
    bool firstSetup = true;
    QStringList history;
    QString calibrationDate;
    QString profileName;

    OvKeptSweeps keptSweeps;
    OvTcpServer::MaximumHold maximumHold;
    OvSweep packagedSweep;
    QByteArray sweepPackages; ///< Of packagedSweep; empty when there are none.
};
