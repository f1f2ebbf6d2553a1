#pragma once

#include "core/ovcore_export.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QObject>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;

/// An antenna switch on the network: a cascade of RF switches that is controlled over HTTP.
///
/// Each switch of the cascade has a selector, whose high nibble is its stage. Requests block in a
/// local event loop. The state is read when it is first asked for, and again after any request.
class OVCORE_EXPORT OvTrivecDevice : public QObject
{
    Q_OBJECT

public:
    /// The selector of the first switch of each stage. The antennas hang on the first stage.
    enum Stage : signed char { FirstStage = 0x00, SecondStage = 0x10, ThirdStage = 0x20 };

    static constexpr int ReplyTimeoutMs = 5000;

    /// \a port is the switch's HTTP port; 0 stands for the default.
    explicit OvTrivecDevice(const QHostAddress &address, quint16 port = 0, QObject *parent = nullptr);

    /// Broadcasts a call and returns the first switch that answers within \a msecs, or a null address.
    static QHostAddress udpDiscovery(int msecs);

    /// The antenna that is switched through, counted from 0, or -1 when the state cannot be read.
    short getActiveAntenna();
    /// Sets all stages for \a antenna. False for one that does not exist, or when a request fails.
    bool activateAntenna(short antenna);

    /// The rotation mode, or -1 when it cannot be read.
    int getRotationMode();
    bool activateRotation(bool enabled = true);
    bool disableRotation();

    /// The ports of a switch in each stage, such as "8,2". The application's name decides it.
    QString getSwitchConfiguration();
    /// The number of ports of a switch, or -1 when its stage does not exist.
    int maxPortsForSelector(signed char selector);
    /// The selected port of a switch, or -1 when it cannot be read.
    int getSelectedPort(signed char selector);
    /// Selects a port, unless the switch is known to be on it. False for one that does not exist.
    bool setPort(signed char selector, signed char port);

    /// A value of the status page, or the configuration for "config". Invalid when never reported.
    QVariant getObjectState(const QString &name);
    /// Reads the status page. Values that it lacks keep their last state.
    bool updateStatusXml();

    /// A request to the switch. From now on the state counts as unknown.
    QNetworkRequest makeRequest(const QString &path, const QString &query = QString());
    /// Whether \a reply, which stays the caller's, ends well. It is aborted after \a msecs.
    bool waitForReply(QNetworkReply *reply, int msecs = ReplyTimeoutMs);

private:
    bool get(const QString &path, const QString &query, QByteArray *body = nullptr);

    const QHostAddress m_address;
    const quint16 m_port;
    QNetworkAccessManager *const m_network;
    QVariantMap m_status;
    bool m_statusValid = false;
};
