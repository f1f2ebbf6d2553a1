// Hands a client's lines, before and after a login, to a server session, and checks that what the server
// logs of them stays one line of its own, whatever the client sent.

#include "core/network/server/ovserversupport_p.h"
#include "core/network/server/ovtcpserver.h"
#include "core/network/session/ovserverthread.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringList>

namespace {

using OvFuzz::require;

/// Whether \a message, less the line end that closes it, could not end a log line, start one or change
/// a terminal.
bool staysOneLine(QString message)
{
    if (message.endsWith(QLatin1Char('\n')))
        message.chop(1);
    for (const QChar c : qAsConst(message)) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || unit == 0x2028 || unit == 0x2029)
            return false;
    }
    return true;
}

void check(const QString &message)
{
    require(staysOneLine(message), "a logged event stays one line");
}

/// A server with the administrator "admin", whose password is its name, and its files in the temporary folder.
OvTcpServer &server()
{
    static OvTcpServer *const server = [] {
        const QString digest = QCryptographicHash::hash("admin", QCryptographicHash::Sha256).toHex();
        const QString users = OvFuzz::writeFile(
            QStringLiteral("users.yml"), "admin:\n    password: " + digest.toLatin1() + "\n    roles: [ROLE_ADMIN]\n");
        const QString folder = QFileInfo(users).absolutePath();
        QByteArray configuration =
            "[files]\ndefaultlog_file=events.log\nerrorlog_file=errors.log\nusers_file=users.yml\n"
            "[pathes]\n";
        for (const char *key : {"defaultLog", "errorLog", "users", "configPath", "tmpPath", "recordings", "profiles"})
            configuration += QByteArray(key) + '=' + folder.toLocal8Bit() + '\n';
        auto *made = new OvTcpServer;
        require(made->loadConfigFile(OvFuzz::writeFile(QStringLiteral("server.ini"), configuration)),
                "the server takes its settings");
        return made;
    }();
    return *server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    OvServerThread session(-1);
    session.setServer(&server());
    QObject::connect(&session, &OvServerThread::eventLogDefault, check);
    QObject::connect(&session, &OvServerThread::eventLogError, check);

    const QStringList lines =
        OvServer::decodeText(OvFuzz::bytesOf(data, size)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        session.commandInterpreter(line);
    return 0;
}
