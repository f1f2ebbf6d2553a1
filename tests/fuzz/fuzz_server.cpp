// Hands a client's lines, before and after a login, to a server session, and checks that what the server
// logs of them stays one line of its own, whatever the client sent.

#include "core/network/server/ovserversupport_p.h"
#include "core/network/server/ovtcpserver.h"
#include "core/network/session/ovserverthread.h"
#include "tests/fuzz/fuzzsupport.h"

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

OvTcpServer &server()
{
    static OvTcpServer *const server = [] {
        auto *made = new OvTcpServer;
        const QString config = OvFuzz::writeFile(QStringLiteral("server.ini"), "[Server]\nKey=fuzz\n");
        made->loadConfigFile(config);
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
