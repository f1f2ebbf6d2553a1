#pragma once

#include "core/network/auth/ovnetworkserveruser.h"
#include "core/network/protocol/ovservercommands.h"
#include "core/network/protocol/ovtcpprotocols.h"
#include "core/network/server/ovtcpserver.h"
#include "core/network/session/ovserverthread.h"
#include "core/recording/recorder/ovsweeprecorder.h"

#include <QPointer>

#include <optional>

class OvServerThreadPrivate
{
public:
    /// An INFO, CTRL or CALC command.
    struct Request
    {
        bool isQuery() const { return value == QLatin1String("?"); }

        int id;
        QString value;
        // A device error may detach these in the middle of a command; they outlive it all the same.
        OvVorantixDevice &device;
        OvSweepProcessor &processor;
    };
    /// The text of an information package; nothing for a command that is not answered.
    using Reply = std::optional<QString>;

    OvServerThreadPrivate(OvServerThread *session, int socketDescriptor);

    void log(const QString &message);
    void logError(const QString &message);
    bool mayRead() const { return user->level >= OvTcpProtocols::ReadOnlyUser; }
    bool mayChange() const { return user->level >= OvTcpProtocols::Administrator; }
    bool mayRun(const Request &request) const { return request.isQuery() ? mayRead() : mayChange(); }

    void send(const QByteArray &bytes);
    void inform(const QString &text, const QString &command = QString());
    void dropIfClogged();
    void refuseBeforeLogin();
    void logOut();
    void followVariables();

    Reply information(const Request &request);
    void control(const Request &request);
    void requestFile(OvVorantixDevice &source, quint16 fileId);
    Reply calculation(const Request &request);
    QString trace(OvTcpServer::KeptSweep which);
    QString peakSuppression(const Request &request);
    QString sweepProfile(const Request &request);
    Reply localRecording(const Request &request, OvRecordingController::REC_MODE mode);
    Reply commonCommand(int id);

    OvServerThread *const q;
    const int descriptor;
    std::unique_ptr<QTcpSocket> socket;
    OvTcpServer *server = nullptr;
    QPointer<QSettings> settings;
    QPointer<OvVorantixDevice> device;
    QPointer<OvSweepProcessor> processor;
    std::unique_ptr<OvServerCommands> commands = std::make_unique<OvServerCommands>(VorantixZU);
    OvSweepRecorder recorder;

    OvTcpProtocols::AuthenticationState authenticationState = OvTcpProtocols::NotAuthenticated;
    /// Shared with the access manager, which the server may replace at any time.
    std::shared_ptr<OvNetworkServerUser> user = std::make_shared<OvNetworkServerUser>();
    bool followsVariables = false;
    int linesBeforeLogin = 0;
    QList<quint16> requestedFiles;

    bool hangingUp = false;
    bool ended = false;
    int runningReads = 0;
    bool deletionWaits = false;
};
