// What a session sends when the device or the processor signals, and its own recording.

#include "core/network/session/ovserverthread_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/server/ovserversupport_p.h"
#include "core/recording/recorder/ovzdrrecorderbackend.h"

#include <QLocale>

namespace {
/// The outcomes of reading a device file that a client is told of.
enum FileState { FileRead = 0, FileNotFound = 1, FileSystemFull = 2, FileAccessError = 3 };
} // namespace

void OvServerThread::sweepEnd(OvSweep &sweep)
{
    // Tested first, so that no packages are built for a session that cannot receive them.
    if (isLoggedIn() && d->socket)
        d->send(d->server->sweepPackages(sweep));
}

void OvServerThread::gpsData(OvGeoData geo)
{
    // sender() is null when this is called directly and not through a signal, so data is only
    // passed on when a sweep processor emitted it.
    if (isLoggedIn() && d->socket && qobject_cast<OvSweepProcessor *>(sender()))
        write(OvTcpProtocols::gpsDataPackage(indexOfSingleDevice(), geo, OvTcpProtocols::DataVersion));
}

void OvServerThread::variableRead(vid_t vid, float value)
{
    if (!d->device)
        return;
    const QString package = OvTcpProtocols::variablePackage(d->device, vid, value);
    d->log(QLatin1String(Q_FUNC_INFO) + QLatin1String("#DEBUG# ") + package);
    write(package);
}

void OvServerThread::fileReadFinished(quint16 fileId, QByteArray data, int state)
{
    // The device's signal reaches every session connected to it, so each one takes only the files
    // it asked for itself. Removing a single entry leaves a second request for the same file open.
    if (!d->requestedFiles.removeOne(fileId))
        return;

    // The first arg() fills %1 with the file id and the second fills %2 with the state: file 7
    // with state 1 reads "file 7" and "Errorcode 1".
    const auto fail = [&](const QString &pattern) { d->inform(pattern.arg(fileId).arg(state)); };
    switch (state) {
    case FileRead:
        write(OvTcpProtocols::filePackage(indexOfSingleDevice(), fileId, data));
        break;
    case FileNotFound:
        fail(tr("Failed to read file %1 from VORANTIX! Errorcode %2 (File not found)"));
        break;
    case FileSystemFull:
        fail(tr("Failed to read file %1 from VORANTIX! Errorcode %2 (File system full error)"));
        break;
    case FileAccessError:
        fail(tr("Failed to read file %1 from VORANTIX! Errorcode %2 (File system access error)"));
        break;
    }
}

void OvServerThread::boundaryChanged()
{
    if (d->recorder.isStarted()) {
        d->recorder.stop();
        // stop() can fail to complete the file, so the recorder is asked again before the client
        // is told that it has stopped.
        if (d->recorder.isStopped()) {
            d->inform(QStringLiteral("SweepProcessor Boundary Changed: current Recording will be STOPPED!"));
        } else {
            // As on a full disk: the file ends on its last whole sweep until a later stop completes it.
            d->inform(QStringLiteral("SweepProcessor Boundary Changed: current Recording could not be STOPPED (%1), "
                                     "it takes no more sweeps until a stop completes it!")
                          .arg(d->recorder.errorString()));
        }
    }
    // Runs whether or not a recording was going on, and after it has been told to stop.
    d->server->triggerDeviceSetup();
}

// Returns whether the recorder runs afterwards, not whether the call succeeded: a stop that fails
// can return true. Starting during a recording leaves that recording as it is.
bool OvServerThread::startRecording(bool enable)
{
    if (!enable) {
        d->recorder.stop();
    } else if (!d->recorder.isStarted()) {
        const QString now =
            QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy.MM.ddThh:mm:ss.zzz"));
        // Each start gets a new backend, with the time down to the millisecond in its file name.
        // Backend and processor must be set before start().
        d->recorder.setBackend(new OvZdrRecorderBackend(QStringLiteral("%1_recorded.zdr").arg(now)));
        d->recorder.setProcessor(d->processor);
        d->recorder.start();
    }
    return d->recorder.isStarted();
}
