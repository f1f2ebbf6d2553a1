#include "core/network/auth/ovnetworkserveraccessmanager.h"

#include "core/network/auth/ovnetworkserveruserdata.h"
#include "core/ovcorelogging_p.h"

#include <QDir>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

QString usersFilePath(const QSettings &settings)
{
    const QString path = settings.value(QStringLiteral("pathes/users")).toString() + QDir::separator()
                         + settings.value(QStringLiteral("files/users_file")).toString();
    qCDebug(lcOvCore, "USERS-FILE: %s", qUtf8Printable(path));
    return path;
}

/// Takes the same time wherever the two differ, so that a peer cannot guess a digest digit by digit.
bool sameDigest(const QString &stored, const QString &offered)
{
    if (stored.isEmpty() || stored.size() != offered.size())
        return false;
    uint difference = 0;
    for (int i = 0; i < stored.size(); ++i)
        difference |= stored.at(i).unicode() ^ offered.at(i).unicode();
    return difference == 0;
}

} // namespace

OvNetworkServerAccessManager::OvNetworkServerAccessManager(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_userData(new OvNetworkServerUserData(OvNetworkServerUserData::YamlFile, usersFilePath(*settings), this))
{
}

void OvNetworkServerAccessManager::addUser(const QString &name, const QString &password,
                                           OvTcpProtocols::AuthenticationState level)
{
    m_userData->createUser(name, password, level);
}

std::shared_ptr<OvNetworkServerUser> OvNetworkServerAccessManager::findUser(const QString &name,
                                                                            const QString &password) const
{
    for (const auto &user : m_userData->users()) {
        if (user->name == name && sameDigest(user->password, password))
            return user;
    }
    return nullptr;
}

OvNetworkServerUser *OvNetworkServerAccessManager::getUserInformation(OvNetworkServerUser *user) const
{
    return user ? findUser(user->name, user->password).get() : nullptr;
}

bool OvNetworkServerAccessManager::userExists(OvNetworkServerUser *user) const
{
    return getUserInformation(user) != nullptr;
}

bool OvNetworkServerAccessManager::userExists(const QString &name) const
{
    const auto &users = m_userData->users();
    return std::any_of(users.cbegin(), users.cend(), [&name](const auto &user) { return user->name == name; });
}

int OvNetworkServerAccessManager::loginUser(OvNetworkServerUser *user)
{
    if (!isStored(user))
        return UnknownUser;
    return std::exchange(user->loggedIn, true) ? Unchanged : Changed;
}

int OvNetworkServerAccessManager::logoutUser(OvNetworkServerUser *user)
{
    OvNetworkServerUser *stored = getUserInformation(user);
    if (!stored)
        return UnknownUser;
    return std::exchange(stored->loggedIn, false) ? Changed : Unchanged;
}

bool OvNetworkServerAccessManager::isLoggedIn(OvNetworkServerUser *user) const
{
    return isStored(user) && user->loggedIn;
}

bool OvNetworkServerAccessManager::isStored(OvNetworkServerUser *user) const
{
    const auto &users = m_userData->users();
    return userExists(user)
           && std::any_of(users.cbegin(), users.cend(), [user](const auto &stored) { return stored.get() == user; });
}

#include "moc_ovnetworkserveraccessmanager.cpp"
