// The life of a protocol device: identification, initialisation, files, and the routing of replies.

#include "core/device/protocol/ovgenericvorantixdevice.h"

#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "core/device/protocol/ovgenericvorantixdevice_p.h"
#include "core/device/protocol/ovvorantixerrorevent.h"
#include "core/ovcorelogging_p.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

/// The time that an analyser needs after identification before it takes commands.
constexpr int SettlingTimeMs = 500;
constexpr int InitializationTimeoutMs = 10000;
static_assert(OvFileTransfer::AnswerDeadlineMs > InitializationTimeoutMs,
              "an analyser that does not answer fails its initialisation before its reads are given up");

bool isNeededForInitialization(quint16 fileId)
{
    return fileId == OvDeviceFile::Calibration || fileId == OvDeviceFile::DeviceInformation;
}

} // namespace

OvGenericVorantixDevicePrivate::OvGenericVorantixDevicePrivate(OvGenericVorantixDevice *owner, QIODevice *io,
                                                               bool readFiles)
    : q(owner)
    , link(io, owner)
    , files(owner, link,
            [this](quint16 fileId, const QByteArray &data, int status) { return takeInFile(fileId, data, status); })
    , readsFiles(readFiles)
{
}

void OvGenericVorantixDevicePrivate::readChipInformation()
{
    if (OvFtdiChip *const chip = link.chip()) {
        chip->getDeviceInfo(&chipInformation);
        return;
    }

    chipInformation.vendorId = OvUsb::VendorId;
    chipInformation.productId = OvUsb::AnalyserPid;
    chipInformation.chipClass = OvVorantixChipInformation::Analyser;
    if (const QTcpSocket *const socket = link.socket()) {
        chipInformation.serial = QStringLiteral("TCPIP_%1").arg(socket->peerName());
        chipInformation.description = QStringLiteral("VORANTIX Network Device (%1)").arg(socket->peerName());
    } else {
        chipInformation.description = QStringLiteral("Emulated Vorantix Device");
    }
}

void OvGenericVorantixDevicePrivate::handleIdentification()
{
    if (readsFiles) {
        q->readFile(OvDeviceFile::SignalFactor);
        q->readFile(OvDeviceFile::DeviceInformation);
        q->readFile(OvDeviceFile::Calibration);
    }
    Q_EMIT q->verificationFinished(true);
}

/// Returns false for a file that initialisation has used up.
bool OvGenericVorantixDevicePrivate::takeInFile(quint16 fileId, const QByteArray &data, int status)
{
    if (status == OvProtocol::StatusOk)
        description.evaluate(fileId, data);
    if (initialized || !isNeededForInitialization(fileId))
        return true;

    if (status != OvProtocol::StatusOk) {
        qCDebug(lcOvCore, "DEVICE INITIALIZATION ERROR: file %d could not be read (%d)", fileId, status);
        initialized = true;
        // Unless the time-out has said so already.
        if (!std::exchange(initializationFailed, true))
            Q_EMIT q->initializationError(fileId, status);
    } else if (description.isComplete()) {
        qCDebug(lcOvCore, "DEVICE INITIALIZATION FINISHED for device %s (%s)",
                qPrintable(description.information.value(OvInfoField::Serial)), qPrintable(model()));
        initialized = true;
        Q_EMIT q->initializationFinished();
    }
    return false;
}

/// Reports the loss as an unplugged chip is reported, and ends every wait for an answer, the file transfers' after the
/// error, so that a host that learns of a failed transfer finds its reason.
void OvGenericVorantixDevicePrivate::handleLostLink()
{
    // An io closed and opened again before this came is taken up again, as if it had never been closed. Only the file
    // transfers under way cannot go on: what the analyser sent them meanwhile may be lost or cut.
    if (!link.isLost()) {
        files.leaveClosedSession();
        return;
    }
    qCDebug(lcOvCore, "%s: the analyser's connection is lost", Q_FUNC_INFO);
    for (GetVarWaitToken *const token : qAsConst(waitTokens))
        token->finish(OvVar::NoValue);
    if (typeCheck)
        typeCheck->finish(VorantixNone);
    dropPendingRequests();
    const QPointer<OvGenericVorantixDevice> alive(q);
    // A chip that the USB fails has said so through its own error(), which came before the loss. One that was closed,
    // and any other io, has not.
    const OvFtdiChip *const chip = link.chip();
    if (!chip || !chip->isOpen())
        q->ioBackendError(OvFtdiChip::IoError);
    if (alive)
        files.handleLostLink();
}

void OvGenericVorantixDevicePrivate::triggerInitializationError()
{
    // Also for a device that reads no files by itself: the factory reads them for it. The time-out of the other file
    // says nothing more. The device is not initialised yet: an analyser that answers late still finishes it.
    if (initialized || initializationFailed)
        return;
    qCDebug(lcOvCore, "DEVICE INITIALIZATION FAILED");
    initializationFailed = true;
    Q_EMIT q->initializationError(OvDeviceFile::None, OvDeviceError::None);
}

OvGenericVorantixDevice::OvGenericVorantixDevice(QIODevice *io, QObject *parent, VorantixDeviceType type,
                                                 bool readFiles)
    : OvVorantixDevice(io, parent)
    , d(std::make_unique<OvGenericVorantixDevicePrivate>(this, io, readFiles))
{
    if (io && !io->isOpen())
        io->open(QIODevice::ReadWrite);
    d->link.drain();

    if (const OvFtdiChip *const chip = d->link.chip())
        connect(chip, &OvFtdiChip::error, this, &OvGenericVorantixDevice::ioBackendError);
    d->readChipInformation();

    if (io && OvGenericVorantixDevice::verifyId())
        d->link.pause(SettlingTimeMs);
    if (type != VorantixNone)
        setType(type);
}

OvGenericVorantixDevice::~OvGenericVorantixDevice()
{
    OvGenericVorantixDevice::setSweeping(false);
    OvGenericVorantixDevice::logout();

    // Hand out the points that have come, without starting an initialisation. Other events must wait: they might be
    // meant for an owner that is half destroyed.
    d->readsFiles = false;
    d->link.flushReplies();
}

bool OvGenericVorantixDevice::isOpen() const
{
    return OvVorantixDevice::isOpen() && !d->link.isLost();
}

bool OvGenericVorantixDevice::isInitialized() const
{
    return d->initialized;
}

bool OvGenericVorantixDevice::verifyId()
{
    if (!d->link.identify()) {
        raiseError(OvDeviceError::VerificationFailed);
        Q_EMIT verificationFinished(false);
        return false;
    }
    d->chipInformation.chipClass = OvVorantixChipInformation::Analyser;
    const QPointer<OvGenericVorantixDevice> alive(this);
    d->files.restartAfterIdentification();
    return !alive || OvVorantixDevice::verifyId();
}

void OvGenericVorantixDevice::logout()
{
    d->link.send(OvProtocol::command(OvProtocol::Logout));
    OvVorantixDevice::logout();
}

void OvGenericVorantixDevice::readFile(quint16 fileId)
{
    if (!d->link.exists() || fileId == OvDeviceFile::None)
        return;
    if (isNeededForInitialization(fileId))
        QTimer::singleShot(InitializationTimeoutMs, this, [this] { d->triggerInitializationError(); });
    d->files.read(fileId);
}

void OvGenericVorantixDevice::writeFile(quint16 fileId, const QByteArray &data)
{
    if (d->link.exists() && fileId != OvDeviceFile::None)
        d->files.write(fileId, data);
}

void OvGenericVorantixDevice::deleteFile(quint16 fileId)
{
    if (d->link.exists() && fileId != OvDeviceFile::None)
        d->files.remove(fileId);
}

bool OvGenericVorantixDevice::event(QEvent *event)
{
    if (event->type() == OvVorantixReplyEvent::eventType()
        && vorantixReplyEvent(static_cast<OvVorantixReplyEvent *>(event)))
        return true;
    if (event->type() == OvVorantixErrorEvent::eventType()
        && vorantixErrorEvent(static_cast<OvVorantixErrorEvent *>(event)))
        return true;
    return OvVorantixDevice::event(event);
}

bool OvGenericVorantixDevice::vorantixReplyEvent(OvVorantixReplyEvent *event)
{
    using namespace OvProtocol;

    const reply_desc *const reply = findReply(event->reply->code);
    if (!reply) {
        raiseError(OvDeviceError::UnknownReply);
        return true;
    }
    if (event->data.size() < int(reply->length)) {
        qCDebug(lcOvCore, "%s: empty data", Q_FUNC_INFO);
        return true;
    }

    OvReplyFields fields(event->data);
    switch (Reply(reply->code)) {
    case UPK_NOP:
        break;
    case UPK_IDACK:
        if (!d->files.handleIdentificationAnswer())
            d->handleIdentification();
        break;
    case UPK_AMPFREQDAT:
        d->handleLevelPacket(fields);
        break;
    case UPK_PHYFREQDAT:
        d->handleSensorPacket(fields);
        break;
    case UPK_GETSTPRES:
        d->handleGetReply(fields);
        break;
    case UPK_SETSTPRES:
        d->handleSetReply(fields);
        break;
    case EMUL_GETVAR:
        d->handleGetEcho(fields);
        break;
    case EMUL_SETVAR:
        d->handleSetEcho(fields);
        break;
    case UPK_FILESTAT:
        d->files.handleStatus(fields.take<qint8>());
        break;
    case UPK_FTMAXSIZE:
        d->files.handleChunkSize(fields.take<quint8>());
        break;
    case UPK_FTREADDAT:
        d->files.handleData(event->data.mid(int(reply->length)));
        break;
    }
    return true;
}

bool OvGenericVorantixDevice::vorantixErrorEvent(OvVorantixErrorEvent *event)
{
    if (event->errorCode == OvDeviceError::IoBackend)
        d->handleLostLink();
    else
        raiseError(event->errorCode);
    return true;
}

void OvGenericVorantixDevice::ioBackendError(int errorCode)
{
    setLastBackendError(errorCode);
}

#include "moc_ovgenericvorantixdevice.cpp"
