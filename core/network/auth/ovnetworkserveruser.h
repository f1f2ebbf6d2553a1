#pragma once

#include "core/network/protocol/ovtcpprotocols.h"
#include "core/ovcore_export.h"

#include <QString>

/// One user of the network server.
///
/// Being logged in belongs to the stored record: it is neither compared nor copied.
class OVCORE_EXPORT OvNetworkServerUser
{
public:
    OvNetworkServerUser() = default;
    OvNetworkServerUser(const OvNetworkServerUser &other);
    OvNetworkServerUser &operator=(const OvNetworkServerUser &other);

    bool operator==(const OvNetworkServerUser &other) const;

    QString name;
    /// The SHA-256 digest of the password's Latin-1 bytes, in lower-case hexadecimal. It is all that
    /// a login needs, so never log it.
    QString password;
    QString comment;
    bool loggedIn = false;
    OvTcpProtocols::AuthenticationState level = OvTcpProtocols::NotAuthenticated;
};
