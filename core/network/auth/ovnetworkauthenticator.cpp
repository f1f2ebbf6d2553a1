#include "core/network/auth/ovnetworkauthenticator.h"

#include "core/network/auth/ovnetworkserveraccessmanager.h"
#include "core/ovcorelogging_p.h"

namespace {
enum LoginField { NameField, AlgorithmField, DigestField, FieldCount };
}

OvNetworkAuthenticator::OvNetworkAuthenticator(QObject *parent)
    : QObject(parent)
{
}

OvNetworkAuthenticator::~OvNetworkAuthenticator() = default;

void OvNetworkAuthenticator::setAccessManager(OvNetworkServerAccessManager *manager)
{
    m_accessManager = manager;
}

OvTcpProtocols::AuthenticationState OvNetworkAuthenticator::authenticate(const QString &line, QSettings *)
{
    m_lastError = OvTcpProtocols::AuthUnknownReason;
    m_user.reset();

    const QString credentials = QString(line).remove(QString(OvTcpProtocols::AuthenticationKind) + QLatin1Char(':'));
    if (credentials.isEmpty())
        qCDebug(lcOvCore, "authentication data empty -> return");
    const QStringList fields = credentials.split(QLatin1Char('&'));
    if (fields.size() < FieldCount)
        return OvTcpProtocols::NotAuthenticated;

    const auto stored =
        m_accessManager ? m_accessManager->findUser(fields.at(NameField), fields.at(DigestField)) : nullptr;
    if (!stored) {
        m_lastError = OvTcpProtocols::AuthInvalidUser;
        return OvTcpProtocols::NotAuthenticated;
    }
    // No session would ever log such a user out again.
    if (stored->level < OvTcpProtocols::LoggedIn)
        return stored->level;

    if (m_accessManager->loginUser(stored.get()) != OvNetworkServerAccessManager::Changed) {
        m_lastError = OvTcpProtocols::AuthAlreadyLoggedIn;
        return OvTcpProtocols::NotAuthenticated;
    }
    m_user = stored;
    return stored->level;
}

std::shared_ptr<OvNetworkServerUser> OvNetworkAuthenticator::user() const
{
    return m_user;
}

int OvNetworkAuthenticator::lastError() const
{
    return m_lastError;
}

#include "moc_ovnetworkauthenticator.cpp"
