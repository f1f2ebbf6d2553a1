#pragma once

#include "core/network/auth/ovnetworkserveruser.h"

#include <QObject>
#include <QPointer>

#include <memory>

class OvNetworkServerAccessManager;
class QSettings;

/// Checks a client's login line against the server's users.
class OVCORE_EXPORT OvNetworkAuthenticator : public QObject
{
    Q_OBJECT

public:
    explicit OvNetworkAuthenticator(QObject *parent = nullptr);
    ~OvNetworkAuthenticator() override;

    /// Not owned. Without one, everybody is refused.
    void setAccessManager(OvNetworkServerAccessManager *manager);

    /// Checks "AUTHENTICATION:name&algorithm&digest" and marks the user as logged in. Returns the
    /// user's level; anything below 1 is a refusal, which marks nobody. \a settings is not consulted.
    OvTcpProtocols::AuthenticationState authenticate(const QString &line, QSettings *settings = nullptr);

    /// The stored record that the last attempt logged in; null after a refusal. It stays valid when
    /// the access manager is replaced.
    std::shared_ptr<OvNetworkServerUser> user() const;
    /// Why the last attempt was refused; see OvTcpProtocols::authErrorString().
    int lastError() const;

private:
    QPointer<OvNetworkServerAccessManager> m_accessManager;
    std::shared_ptr<OvNetworkServerUser> m_user;
    int m_lastError = OvTcpProtocols::AuthUnknownReason;
};
