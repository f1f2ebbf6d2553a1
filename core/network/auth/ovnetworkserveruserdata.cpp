/*
 * Builds the list of users from text. The constructor hands its source to the reader for the
 * storage type, and for any other type the list starts empty. In a users file an unindented line
 * opens a new record, readKeyLine() fills it from the indented lines, and the roles line puts it
 * in the list. The inline list goes through createUser() instead. Both readers add to the list
 * without clearing it or looking for an equal name.
 */
#include "core/network/auth/ovnetworkserveruserdata.h"

#include "core/ovcorelogging_p.h"

#include <QFile>
#include <QTextStream>

namespace {

// Shorter lines count as empty: "a" is skipped, while "a:" is just long enough to be a name.
constexpr int MinimumLineLength = 2;

OvTcpProtocols::AuthenticationState levelOfRole(const QString &role)
{
    if (role == QLatin1String("ROLE_ADMIN"))
        return OvTcpProtocols::Administrator;
    if (role == QLatin1String("ROLE_USER_RO"))
        return OvTcpProtocols::ReadOnlyUser;
    return OvTcpProtocols::UnknownRole;
}

} // namespace

OvNetworkServerUserData::OvNetworkServerUserData(StorageType type, QString source, QObject *parent)
    : QObject(parent)
{
    if (type == YamlFile)
        readYaml(source);
    else if (type == InlineList)
        readInlineList(source);
}

void OvNetworkServerUserData::readYaml(QString path)
{
    qCDebug(lcOvCore, "readYaml");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;

    QTextStream stream(&file);
    auto user = std::make_shared<OvNetworkServerUser>();
    for (QString line; stream.readLineInto(&line);) {
        if (line.size() < MinimumLineLength) {
            qCDebug(lcOvCore, "Empty line");
        } else if (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) {
            readKeyLine(line, user);
        } else {
            // A new object for each name, because the list shares the previous record and reusing
            // it would overwrite that user.
            user = std::make_shared<OvNetworkServerUser>();
            // Only up to the colon: a password line that lacks its indent looks like a name.
            qCDebug(lcOvCore, "Add username -> %s", qUtf8Printable(line.section(QLatin1Char(':'), 0, 0)));
            user->name = line.remove(QLatin1Char(':')).trimmed();
        }
    }
}

void OvNetworkServerUserData::readKeyLine(const QString &line, const std::shared_ptr<OvNetworkServerUser> &user)
{
    const QStringList pieces = line.split(QLatin1Char(':'));
    const QString key = pieces.constFirst().trimmed();
    QString value = pieces.value(1).trimmed();

    if (key == QLatin1String("password")) {
        user->password = value;
    } else if (key == QLatin1String("comment")) {
        qCDebug(lcOvCore, "Add comment -> %s", qUtf8Printable(value));
        user->comment = value;
    } else if (key == QLatin1String("roles")) {
        // "[ROLE_ADMIN]" becomes "ROLE_ADMIN". Several roles in one pair of brackets stay a single
        // string, which matches no role and gives UnknownRole.
        const QString role = value.remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed();
        qCDebug(lcOvCore, "Add role -> %s", qUtf8Printable(role));
        user->level = levelOfRole(role);
        // A record without a roles line is never added. Keys that follow the roles line still
        // reach the stored user through the shared pointer.
        m_users.append(user);
    }
}

void OvNetworkServerUserData::readInlineList(const QString &list)
{
    const QStringList entries = list.split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(QLatin1Char(':'));
        // Passes over the empty entry that split() leaves after a closing semicolon.
        if (fields.size() < 2)
            continue;
        // Only a missing third field means administrator: "alice:ab" gets that level, but
        // "alice:ab:" has an empty third field, which toInt() turns into 0.
        const auto level = fields.size() > 2 ? OvTcpProtocols::AuthenticationState(fields.at(2).toInt())
                                             : OvTcpProtocols::Administrator;
        createUser(fields.at(0), fields.at(1), level);
    }
}

OvNetworkServerUser *OvNetworkServerUserData::createUser(const QString &name, const QString &password,
                                                         OvTcpProtocols::AuthenticationState level)
{
    const auto user = std::make_shared<OvNetworkServerUser>();
    user->name = name;
    user->password = password;
    user->level = level;
    m_users.append(user);
    return user.get();
}

const QList<std::shared_ptr<OvNetworkServerUser>> &OvNetworkServerUserData::users() const
{
    return m_users;
}

#include "moc_ovnetworkserveruserdata.cpp"
