#pragma once

#include "core/network/auth/ovnetworkserveruser.h"

#include <QList>
#include <QObject>

#include <memory>

/// The users of the network server, read from a users file or an inline list.
///
/// A users file has one entry for each user, which its roles line completes:
/// \code
/// alice:
///     password: <digest>
///     comment: roof station
///     roles: [ROLE_ADMIN]
/// \endcode
/// The other role is ROLE_USER_RO. An inline list reads "name:digest[:level];...", and a user without
/// a level is an administrator.
class OVCORE_EXPORT OvNetworkServerUserData : public QObject
{
    Q_OBJECT

public:
    enum StorageType : int { YamlFile = 0, InlineList = 4 };

    /// \a source is the path of the users file, or the inline list itself.
    OvNetworkServerUserData(StorageType type, QString source, QObject *parent = nullptr);

    /// Adds the users of the file at \a path; none if it cannot be read.
    void readYaml(QString path);
    /// Adds a user with the digest \a password, and returns the stored record.
    OvNetworkServerUser *createUser(const QString &name, const QString &password,
                                    OvTcpProtocols::AuthenticationState level);

    /// The stored records in their order. They are shared, so that a session's may outlive the store.
    const QList<std::shared_ptr<OvNetworkServerUser>> &users() const;

private:
    void readInlineList(const QString &list);
    void readKeyLine(const QString &line, const std::shared_ptr<OvNetworkServerUser> &user);

    QList<std::shared_ptr<OvNetworkServerUser>> m_users;
};
