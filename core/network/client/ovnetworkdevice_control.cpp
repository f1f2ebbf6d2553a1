// The operations of a network device that depend on the level of its login.

#include "core/network/client/ovnetworkdevice_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/protocol/ovzlvorantixdevice.h"
#include "core/ovcorelogging_p.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

constexpr int RequestFreshMs = 500;
constexpr int ValueDecimals = 3;

} // namespace

bool OvNetworkDevicePrivate::knowsVariable(vid_t vid, const char *caller) const
{
    if (q->hasVariable(vid))
        return true;
    qCDebug(lcOvCore, "%s: variable %02x not found", caller, vid);
    return false;
}

/// Whether \a vid is the number of sweep points, on the line that has no such setting.
bool OvNetworkDevicePrivate::lacksPointCount(vid_t vid) const
{
    return vid == OvVar::SweepFrequencyPoints && qobject_cast<OvZLVorantixDevice *>(templateDevice);
}

void OvNetworkDevicePrivate::sendControlCommand(vid_t vid, const QString &argument, const char *caller)
{
    const QString command = commands->commandStringByIdAndType(vid, OvServerCommands::VORANTIX_CONTROL);
    if (command.isEmpty()) {
        qCDebug(lcOvCore, "%s: no match for vid=%d", caller, vid);
        return;
    }
    freshRequests.insert(vid, QDeadlineTimer(RequestFreshMs));
    q->write(QStringLiteral("%1 %2\n").arg(command, argument));
}

void OvNetworkDevice::getVariable(vid_t vid)
{
    const bool possibleNow = isInitialized() && d->mayRead() && d->freshRequests.value(vid).hasExpired();
    // The cache asks only once, and would wait for ever for an answer that a later try can get.
    if (!possibleNow)
        cache()->cancelQuery(vid);
    if (d->knowsVariable(vid, Q_FUNC_INFO) && possibleNow && !d->lacksPointCount(vid))
        d->sendControlCommand(vid, QStringLiteral("?"), Q_FUNC_INFO);
}

float OvNetworkDevice::getVariable(vid_t vid, int mstimeout)
{
    if (!d->knowsVariable(vid, Q_FUNC_INFO) || !d->mayRead() || !isOpen())
        return OvVar::NoValue;

    getVariable(vid);
    if (d->lines.isEmpty())
        d->socket->waitForReadyRead(qMax(mstimeout, 0)); // ends at once when the server hangs up
    read(); // The socket does not signal while a receiver of its last signal is running.

    const QPointer<QObject> alive(this);
    QCoreApplication::processEvents();
    // The value that was cached before the connection was lost is not the analyser's answer.
    return alive && isOpen() ? cache()->value(vid) : OvVar::NoValue;
}

void OvNetworkDevice::setVariable(vid_t vid, float value)
{
    if (vid == OvVar::EnableCache || d->lacksPointCount(vid)) {
        Q_EMIT variableWritten(vid, value);
        return;
    }
    if (!d->knowsVariable(vid, Q_FUNC_INFO) || !d->mayChange())
        return;
    if (vid == OvVar::DisableDisplay || vid == OvVar::SpeakerVolume)
        return;

    if (cache()->hasValue(vid) && cache()->value(vid) == value)
        emitVariableWritten(vid, value);
    d->sendControlCommand(vid, QString::number(value, 'f', ValueDecimals), Q_FUNC_INFO);
}

void OvNetworkDevice::setSweeping(bool enabled)
{
    if (!d->mayChange())
        return;
    setVariable(OvVar::UsbMeasurementData, enabled ? 1.0f : 0.0f);
    OvVorantixDevice::setSweeping(enabled);
}

bool OvNetworkDevice::isSweeping() const
{
    return cache()->value(OvVar::UsbMeasurementData) > 0.0f;
}

void OvNetworkDevice::resetSweep()
{
    if (d->mayChange())
        setVariable(OvVar::UsbResetSweep, 1.0f);
}

int OvNetworkDevice::readData(OvMeasurementValue *values, int max)
{
    if (d->level < OvTcpProtocols::LoggedIn)
        return -1;
    int count = 0;
    while (count < max && !d->points.isEmpty())
        values[count++] = d->points.dequeue();
    return count;
}

void OvNetworkDevice::purge(bool, bool) {}

void OvNetworkDevice::readFile(ushort fileId)
{
    if (d->mayRead())
        Q_EMIT fileReadFinished(fileId, QByteArray(), OvDeviceError::FileNotFound);
}

void OvNetworkDevice::writeFile(ushort fileId, const QByteArray &)
{
    if (d->mayChange())
        Q_EMIT fileWriteFinished(fileId, OvDeviceError::AccessViolation);
}

void OvNetworkDevice::deleteFile(ushort fileId)
{
    if (d->mayChange())
        Q_EMIT fileDeleteFinished(fileId, OvDeviceError::FileNotFound);
}
