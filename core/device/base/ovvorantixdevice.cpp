/*
 * Holds the state that device subclasses share: the link, the variables cache, the verified and
 * sweeping flags, the last error and the GPS logger. Values that a subclass receives go through
 * emitVariableRead() or emitVariableWritten(), which bring the sweeping flag up to date and then
 * emit the signal that feeds the cache. Errors pass through raiseError(), which stores text and
 * code before anyone is told. Another device can be made the source of the error getters.
 */
#include "core/device/base/ovvorantixdevice.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/discovery/ovvorantixfactory.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/gps/ovgpsloggerdevice.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThread>

// The link, the logger and the error source are guarded pointers, since other code may destroy
// them first; they then read as null. The cache is a child of the device and needs no guard.
class OvVorantixDevicePrivate
{
public:
    QPointer<QIODevice> io;
    OvVorantixVariablesCache *cache = nullptr;
    QPointer<OvGpsLoggerDevice> gpsLogger;
    QPointer<const OvVorantixDevice> errorSource;
    QString errorString;
    int lastError = OvDeviceError::None;
    int lastBackendError = 0;
    bool verified = false;
    bool sweeping = false;
};

namespace {

/// A queued connection made by signature string looks its argument types up by name.
void registerSignalTypes()
{
    qRegisterMetaType<OvGpsLoggerDevice *>();
}

} // namespace

// Runs while the library is being loaded, so the type is known before any connection is made.
Q_CONSTRUCTOR_FUNCTION(registerSignalTypes)

OvVorantixDevice::OvVorantixDevice(QIODevice *io, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<OvVorantixDevicePrivate>())
{
    d->io = io;
    if (io && !io->parent())
        io->setParent(this);

    d->cache = new OvVorantixVariablesCache(this);
    // Only clears the cache and connects signals. It must not call the device's virtual functions,
    // because the subclass is not constructed yet.
    d->cache->setDevice(this);
    connect(this, &OvVorantixDevice::verificationFinished, this, &OvVorantixDevice::onVerificationFinished);
}

OvVorantixDevice::~OvVorantixDevice()
{
    if (d->io) {
        // Closing emits signals, and the subclass that listened to them is gone.
        d->io->disconnect(this);
        if (qobject_cast<QTcpSocket *>(d->io)) {
            d->io->moveToThread(QThread::currentThread());
            // Deletion is only scheduled here, so the close() below still works on a live object.
            d->io->deleteLater();
        }
        d->io->close();
    }
    // A logger that has a parent is left to that parent.
    if (d->gpsLogger && !d->gpsLogger->parent())
        d->gpsLogger->deleteLater();
    OvVorantixFactory::deviceDestroyed(this);
}

QIODevice *OvVorantixDevice::io() const
{
    return d->io;
}

bool OvVorantixDevice::isOpen() const
{
    return d->io && d->io->isOpen();
}

bool OvVorantixDevice::isVerified() const
{
    return d->verified;
}

bool OvVorantixDevice::verifyId()
{
    // The base version asks nobody and accepts the device at once, without emitting
    // verificationFinished().
    d->verified = true;
    return true;
}

void OvVorantixDevice::logout()
{
    d->verified = false;
}

void OvVorantixDevice::onVerificationFinished(bool verified)
{
    d->verified = verified;
}

QString OvVorantixDevice::variableName(quint16 vid) const
{
    // A search by value through the whole map. If several names share an id, the first in
    // alphabetical order wins.
    return variables().key(vid);
}

quint16 OvVorantixDevice::variableId(const QString &name) const
{
    return variables().value(name, OvVar::None);
}

bool OvVorantixDevice::hasVariable(const QString &name) const
{
    return variables().contains(name);
}

bool OvVorantixDevice::hasVariable(quint16 vid) const
{
    return !variableName(vid).isEmpty();
}

OvVorantixVariablesCache *OvVorantixDevice::cache() const
{
    return d->cache;
}

void OvVorantixDevice::emitVariableRead(quint16 vid, float value)
{
    followMeasurementSwitch(vid, value);
    Q_EMIT variableRead(vid, value);
}

void OvVorantixDevice::emitVariableWritten(quint16 vid, float value)
{
    followMeasurementSwitch(vid, value);
    Q_EMIT variableWritten(vid, value);
}

void OvVorantixDevice::followMeasurementSwitch(quint16 vid, float value)
{
    // A failed read says nothing about the switch, so the flag keeps its state.
    if (vid != OvVar::UsbMeasurementData || value == OvVar::NoValue)
        return;
    const bool enabled = value != 0.0f;
    // The qualified call skips a subclass's override and only stores the flag and emits
    // sweeping(). The device has already reported this state, so it need not be requested again. A
    // value of 1 while idle emits sweeping(true); a second 1 emits nothing.
    if (enabled != d->sweeping)
        OvVorantixDevice::setSweeping(enabled);
}

void OvVorantixDevice::setSweeping(bool enabled)
{
    d->sweeping = enabled;
    Q_EMIT sweeping(enabled);
}

bool OvVorantixDevice::isSweeping() const
{
    return d->sweeping;
}

int OvVorantixDevice::lastError() const
{
    // The source is asked through its own getter, so sources can be chained; the chain must end at
    // a device without one.
    return d->errorSource ? d->errorSource->lastError() : d->lastError;
}

int OvVorantixDevice::lastBackendError() const
{
    return d->errorSource ? d->errorSource->lastBackendError() : d->lastBackendError;
}

QString OvVorantixDevice::errorString() const
{
    if (d->errorSource)
        return d->errorSource->errorString();
    if (d->lastError != OvDeviceError::IoBackend)
        return d->errorString;
    // A chip words its own failures. Any other link fails the way a chip does, and is worded like one.
    if (qobject_cast<OvFtdiChip *>(d->io))
        return d->io->errorString();
    return QString::fromLatin1(ftdi_error_desc(d->lastBackendError));
}

void OvVorantixDevice::setLastError(int code)
{
    d->lastError = code;
    Q_EMIT error(code);
}

void OvVorantixDevice::setLastBackendError(int code)
{
    // Stored first, because raiseError() emits error() and a slot may read lastBackendError()
    // straight away.
    d->lastBackendError = code;
    raiseError(OvDeviceError::IoBackend);
}

void OvVorantixDevice::setErrorString(const QString &text)
{
    d->errorString = text;
}

void OvVorantixDevice::raiseError(int code)
{
    // The text must be set before the code, since setLastError() emits error() and slots may ask
    // for errorString().
    setErrorString(vorantix_error_desc(code));
    setLastError(code);
}

void OvVorantixDevice::shareErrorsOf(const OvVorantixDevice *device)
{
    d->errorSource = device;
}

OvGpsLoggerDevice *OvVorantixDevice::connectGpsDevice(OvGpsLoggerDevice *logger)
{
    OvGpsLoggerDevice *const previous = gpsDevice();
    // Linking the same logger again does not restart it. The caller gets back its own argument,
    // which is still linked and so must not be deleted as a replaced one.
    if (logger == previous)
        return logger;

    // Switched before the old logger is stopped, so code that runs during the change already sees
    // the new one through gpsDevice().
    d->gpsLogger = logger;
    if (previous)
        previous->setStreaming(false);
    if (logger) {
        logger->init();
        logger->setStreaming(true);
    }
    Q_EMIT gpsDeviceChanged(logger, previous);
    return previous;
}

OvGpsLoggerDevice *OvVorantixDevice::gpsDevice() const
{
    return d->gpsLogger;
}

#include "moc_ovvorantixdevice.cpp"
