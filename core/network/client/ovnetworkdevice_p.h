#pragma once

#include "core/network/client/ovnetworkdevice.h"
#include "core/network/protocol/ovservercommands.h"
#include "core/network/protocol/ovtcpprotocols.h"
#include "core/network/protocol/ovtcpsweep.h"
#include "core/values/ovmeasurementvalue.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QQueue>
#include <QTcpSocket>

class OvNetworkDevicePrivate
{
public:
    explicit OvNetworkDevicePrivate(OvNetworkDevice *device);

    bool mayRead() const { return level >= OvTcpProtocols::ReadOnlyUser; }
    bool mayChange() const { return level >= OvTcpProtocols::Administrator; }

    void handleLostConnection();

    void collectLines(const QByteArray &bytes);
    void handleLine(const QString &line);
    void handleLoginReply(const QString &line);
    void handleAnswer(const QString &line);
    void handleSweepPart(const QString &line);
    void handleGpsRecord(const QString &line);
    void handleDeviceSetup(const QString &line);
    void queuePoints(const OvTcpSweep &sweep);

    bool knowsVariable(vid_t vid, const char *caller) const;
    bool lacksPointCount(vid_t vid) const;
    void sendControlCommand(vid_t vid, const QString &argument, const char *caller);

    OvNetworkDevice *const q;
    QTcpSocket *const socket;
    int level = OvTcpProtocols::UnknownRole;
    bool awaitsLoginReply = false;
    bool closing = false; ///< The connection ends, or ended, on request: that is no loss.

    OvVorantixDevice *templateDevice = nullptr;
    std::unique_ptr<OvServerCommands> commands;
    OvVorantixChipInformation chipInformation;
    QStringList manufacturerInformation;
    quint16 features = 0;
    OvFrequency calibratedFrequency;
    QString profileId;
    OvGeoData geoData;

    // A receiver of a signal may wait for a variable, which reads on. Lines and points wait here,
    // not in locals, so that the inner call continues in order.
    QByteArray tail;
    QQueue<QString> lines;
    QList<OvTcpSweep> sweepParts;
    QQueue<OvMeasurementValue> unannouncedPoints;
    QQueue<OvMeasurementValue> points;

    /// Until when the last query or write of each variable makes another query needless.
    QHash<vid_t, QDeadlineTimer> freshRequests;
};
