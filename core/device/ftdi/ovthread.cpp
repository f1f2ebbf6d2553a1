#include "core/device/ftdi/ovthread.h"

#include "core/ovcorelogging_p.h"

namespace {
constexpr unsigned long PatienceMs = 10000;
}

OvThread::OvThread(QObject *parent)
    : QThread(parent)
{
}

OvThread::~OvThread()
{
    if (wait(PatienceMs))
        return;

    qCWarning(lcOvCore, "%s: termination required", Q_FUNC_INFO);
    terminate();
    if (!isRunning())
        return;
    if (wait(PatienceMs))
        qCWarning(lcOvCore, "%s: terminated", Q_FUNC_INFO);
    else
        qCWarning(lcOvCore, "%s: thread may still be active as termination didn't happen yet!", Q_FUNC_INFO);
}

#include "moc_ovthread.cpp"
