#pragma once

#include "core/network/auth/ovnetworkserveruser.h"

#include <QObject>

#include <memory>

class OvNetworkServerUserData;
class QSettings;

/// Looks the server's users up, and keeps the marks of those who are logged in.
///
/// The users file is read once. To reload it, create a new manager: it starts with nobody logged in,
/// and isLoggedIn() is false for the records of the old one. So a session that ends calls logoutUser()
/// only if isLoggedIn() holds for its record, and never clears another's mark.
class OVCORE_EXPORT OvNetworkServerAccessManager : public QObject
{
    Q_OBJECT

public:
    /// The results of loginUser() and logoutUser().
    enum MarkResult : int { Unchanged = -1, UnknownUser = 0, Changed = 1 };

    /// Reads the users file that "pathes/users" and "files/users_file" of \a settings name.
    explicit OvNetworkServerAccessManager(QSettings *settings, QObject *parent = nullptr);

    /// \a password is the digest.
    void addUser(const QString &name, const QString &password, OvTcpProtocols::AuthenticationState level);

    /// The first stored record with this name and digest, or null. An empty digest matches nobody.
    std::shared_ptr<OvNetworkServerUser> findUser(const QString &name, const QString &password) const;
    /// findUser() with the name and digest of \a user.
    OvNetworkServerUser *getUserInformation(OvNetworkServerUser *user) const;
    bool userExists(OvNetworkServerUser *user) const;
    bool userExists(const QString &name) const;

    /// Marks \a user, which must be the stored record itself. Returns a MarkResult.
    int loginUser(OvNetworkServerUser *user);
    /// Clears the mark of the record with the name and digest of \a user. Returns a MarkResult.
    int logoutUser(OvNetworkServerUser *user);
    /// False unless \a user is the stored record itself.
    bool isLoggedIn(OvNetworkServerUser *user) const;

private:
    bool isStored(OvNetworkServerUser *user) const;

    OvNetworkServerUserData *m_userData;
};
