/*
 * Runs uname as a child process and returns its output; a failed start or a timeout gives a fixed
 * text.
 */
#include "core/values/ovsysinfo.h"

#include <QProcess>

QString OvSysInfo::platform()
{
    constexpr int timeoutMs = 3000;
    QProcess uname;
    uname.start(QStringLiteral("uname"), {QStringLiteral("-a")}, QIODevice::ReadOnly);
    if (!uname.waitForFinished(timeoutMs))
        return QStringLiteral("Unidentified UNIX Platform");
    return QString::fromUtf8(uname.readAllStandardOutput().constData());
}
