#include "core/device/protocol/ovfiletransfer_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/protocol/ovprotocollink_p.h"
#include "core/device/tables/ovdeviceerrors.h"
#include "core/ovcorelogging_p.h"

#include <QPointer>

#include <limits>
#include <utility>

using OvProtocol::StatusOk;
using OvProtocol::WordSize;

namespace {
/// The time that the analyser needs to fetch a chunk.
constexpr int ChunkReadTimeMs = 120;
} // namespace

// A receiver of the device's signals may delete the device, and this object with it. Wherever work
// follows a signal, a QPointer tells whether there is still something to work on.

OvFileTransfer::OvFileTransfer(OvVorantixDevice *device, OvProtocolLink &link, ReadHook hook)
    : m_device(device)
    , m_link(link)
    , m_readHook(std::move(hook))
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(AnswerDeadlineMs);
    QObject::connect(&m_deadline, &QTimer::timeout, m_device, [this] { handleSilence(); });
}

void OvFileTransfer::read(quint16 fileId)
{
    if (!leaveClosedSession())
        return;
    if (m_link.isLost()) {
        reportRead(fileId, {}, OvDeviceError::IoBackend);
        return;
    }
    m_reads.enqueue(fileId);
    if (m_reads.size() == 1)
        requestChunk();
}

void OvFileTransfer::write(quint16 fileId, QByteArray data)
{
    if (!leaveClosedSession())
        return;
    if (m_link.isLost()) {
        Q_EMIT m_device->fileWriteFinished(fileId, OvDeviceError::IoBackend);
        return;
    }
    // The analyser would take a byte beyond the last whole word for a command.
    if (data.size() % WordSize != 0)
        data += '\0';
    m_writes.enqueue({fileId, data});
    if (m_writes.size() == 1)
        sendChunk();
}

void OvFileTransfer::remove(quint16 fileId)
{
    if (!leaveClosedSession())
        return;
    if (m_link.isLost()) {
        Q_EMIT m_device->fileDeleteFinished(fileId, OvDeviceError::IoBackend);
        return;
    }
    m_deletes.enqueue(fileId);
    if (m_deletes.size() == 1)
        sendDelete();
}

void OvFileTransfer::handleChunkSize(int words)
{
    if (!takesAnswer("UPK_FTMAXSIZE") || m_chunkSize != 0)
        return;
    m_chunkSize = words * WordSize;

    const bool readWaits = std::exchange(m_readAwaitsChunkSize, false);
    const bool writeWaits = std::exchange(m_writeAwaitsChunkSize, false);
    if (m_chunkSize != 0) {
        if (readWaits)
            requestChunk();
        if (writeWaits)
            sendChunk();
        return;
    }

    const QPointer<QObject> alive(m_device);
    if (readWaits)
        finishRead(OvDeviceError::IoRead);
    if (alive && writeWaits)
        finishWrite(OvDeviceError::IoWrite);
}

void OvFileTransfer::handleData(const QByteArray &chunk)
{
    if (!takesAnswer("UPK_FTREADDAT"))
        return;
    if (m_reads.isEmpty() || m_readAwaitsChunkSize) {
        qCDebug(lcOvCore, "%s: unexpected UPK_FTREADDAT received!", Q_FUNC_INFO);
        return;
    }

    m_received += chunk;
    if (chunk.size() != m_chunkSize)
        finishRead(StatusOk);
    else if (m_received.size() / WordSize > std::numeric_limits<quint16>::max())
        finishRead(OvDeviceError::IoRead); // The offset of the next chunk does not fit into the command.
    else
        requestChunk();
}

void OvFileTransfer::handleStatus(int status)
{
    if (!takesAnswer("UPK_FILESTAT"))
        return;
    if (m_awaitingStatus.isEmpty()) {
        qCDebug(lcOvCore, "%s: unexpected UPK_FILESTAT received!", Q_FUNC_INFO);
        return;
    }

    switch (m_awaitingStatus.dequeue()) {
    case OvProtocol::ReadChunk:
        // On success the data follows. A failure after whole chunks is the end of a file that fills its last chunk.
        if (status != StatusOk && !m_reads.isEmpty())
            finishRead(m_received.size() >= m_chunkSize ? StatusOk : status);
        break;
    case OvProtocol::WriteChunk:
        if (status == StatusOk && !m_writes.head().unsent.isEmpty())
            sendChunk();
        else
            finishWrite(status);
        break;
    case OvProtocol::DeleteFile:
        finishDelete(status);
        break;
    default:
        break;
    }
}

bool OvFileTransfer::handleIdentificationAnswer()
{
    if (m_identificationsOwed == 0)
        return false;
    --m_identificationsOwed;
    if (!leaveClosedSession() || m_step == Step::InStep)
        return true;
    // An answer read before the io was closed tells nothing of what has come since.
    if (m_link.replySession() != m_session)
        return true;

    // Whatever the analyser owed came before this. The transfers that have waited go on.
    m_step = Step::InStep;
    m_deadline.stop();
    if (!m_reads.isEmpty())
        requestChunk();
    if (!m_writes.isEmpty())
        sendChunk();
    if (!m_deletes.isEmpty())
        sendDelete();
    return true;
}

void OvFileTransfer::handleLostLink()
{
    m_session = m_link.session();
    m_step = Step::OutOfStep;
    endAll(OvDeviceError::IoBackend, OvDeviceError::IoBackend, OvDeviceError::IoBackend);
}

bool OvFileTransfer::leaveClosedSession()
{
    if (m_session == m_link.session())
        return true;
    m_session = m_link.session();
    // Even without a transfer: the first bytes after the io was opened again may be the rest of a cut reply.
    m_step = Step::OutOfStep;
    const QPointer<QObject> alive(m_device);
    endAll(OvDeviceError::IoBackend, OvDeviceError::IoBackend, OvDeviceError::IoBackend);
    return alive;
}

void OvFileTransfer::restartAfterIdentification()
{
    m_identificationsOwed = 0;
    m_session = m_link.session();
    m_step = Step::InStep;
    endAll(OvDeviceError::IoRead, OvDeviceError::IoWrite, OvDeviceError::DeleteFileFailed);
}

void OvFileTransfer::handleSilence()
{
    if (m_reads.isEmpty() && m_writes.isEmpty() && m_deletes.isEmpty())
        return;
    qCDebug(lcOvCore, "%s: no answer to a file command in %d ms", Q_FUNC_INFO, AnswerDeadlineMs);
    // What still comes for the commands that end here would be taken for the answers to later ones.
    m_step = Step::OutOfStep;
    endAll(OvDeviceError::IoRead, OvDeviceError::IoWrite, OvDeviceError::DeleteFileFailed);
}

void OvFileTransfer::endAll(int readStatus, int writeStatus, int deleteStatus)
{
    // Taken out first, so that nothing here sends the next command, and a request made by a receiver
    // ends at once.
    const QQueue<quint16> reads = std::exchange(m_reads, {});
    const QQueue<Write> writes = std::exchange(m_writes, {});
    const QQueue<quint16> deletes = std::exchange(m_deletes, {});
    m_awaitingStatus.clear();
    m_received.clear();
    m_readAwaitsChunkSize = false;
    m_writeAwaitsChunkSize = false;
    m_deadline.stop();

    const QPointer<QObject> alive(m_device);
    for (const quint16 fileId : reads) {
        if (!reportRead(fileId, {}, readStatus))
            return;
    }
    for (const Write &write : writes) {
        Q_EMIT m_device->fileWriteFinished(write.fileId, writeStatus);
        if (!alive)
            return;
    }
    for (const quint16 fileId : deletes) {
        Q_EMIT m_device->fileDeleteFinished(fileId, deleteStatus);
        if (!alive)
            return;
    }
}

void OvFileTransfer::requestChunk()
{
    if (!isInStep())
        return;
    if (m_chunkSize == 0) {
        m_readAwaitsChunkSize = true;
        queryChunkSize();
        return;
    }
    sendAwaitingStatus(OvProtocol::readChunkCommand(m_reads.head(), quint16(m_received.size() / WordSize)));
    m_link.hold(ChunkReadTimeMs);
}

void OvFileTransfer::finishRead(int status)
{
    const quint16 fileId = m_reads.head();
    const QByteArray data = std::exchange(m_received, {});

    const QPointer<QObject> alive(m_device);
    const bool report = m_readHook(fileId, data, status);
    if (!alive || m_reads.isEmpty())
        return;

    m_reads.dequeue();
    if (!m_reads.isEmpty())
        requestChunk();
    if (report)
        Q_EMIT m_device->fileReadFinished(fileId, data, status);
}

bool OvFileTransfer::reportRead(quint16 fileId, const QByteArray &data, int status)
{
    const QPointer<QObject> alive(m_device);
    if (m_readHook(fileId, data, status) && alive)
        Q_EMIT m_device->fileReadFinished(fileId, data, status);
    return alive;
}

void OvFileTransfer::sendChunk()
{
    if (!isInStep())
        return;
    if (m_chunkSize == 0) {
        m_writeAwaitsChunkSize = true;
        queryChunkSize();
        return;
    }
    Write &current = m_writes.head();
    sendAwaitingStatus(OvProtocol::writeChunkCommand(current.fileId, current.unsent.left(m_chunkSize)));
    current.unsent.remove(0, m_chunkSize);
}

void OvFileTransfer::finishWrite(int status)
{
    const QPointer<QObject> alive(m_device);
    Q_EMIT m_device->fileWriteFinished(m_writes.head().fileId, status);
    if (!alive)
        return;

    m_writes.dequeue();
    if (!m_writes.isEmpty())
        sendChunk();
}

void OvFileTransfer::sendDelete()
{
    if (isInStep())
        sendAwaitingStatus(OvProtocol::deleteFileCommand(m_deletes.head()));
}

void OvFileTransfer::finishDelete(int status)
{
    const QPointer<QObject> alive(m_device);
    Q_EMIT m_device->fileDeleteFinished(m_deletes.head(), status);
    if (!alive)
        return;

    m_deletes.dequeue();
    if (!m_deletes.isEmpty())
        sendDelete();
}

void OvFileTransfer::queryChunkSize()
{
    if (!m_link.send(OvProtocol::command(OvProtocol::QueryChunkSize)))
        qCDebug(lcOvCore, "%s: failed to write to the device (chunk size query)", Q_FUNC_INFO);
    awaitAnswer();
}

void OvFileTransfer::sendAwaitingStatus(const QByteArray &command)
{
    m_link.send(command);
    m_awaitingStatus.enqueue(OvProtocol::Command(command.at(0)));
    awaitAnswer();
}

bool OvFileTransfer::isInStep()
{
    if (m_step == Step::InStep)
        return true;
    if (m_step == Step::OutOfStep) {
        qCDebug(lcOvCore, "%s: asking for the identification answer before the next file command", Q_FUNC_INFO);
        // The answer is told apart from every other, and the analyser answers in order. No file command is sent
        // until it has come.
        if (m_link.send(OvProtocol::identificationRequest() + OvProtocol::command(OvProtocol::NoOperation)))
            ++m_identificationsOwed;
        m_step = Step::Resynchronising;
        awaitAnswer();
    }
    return false;
}

bool OvFileTransfer::takesAnswer(const char *name)
{
    awaitAnswer();
    const int session = m_link.replySession();
    if (session > m_session) {
        // The io has been closed under the transfers, and the answers that they wait for may be lost or cut.
        leaveClosedSession();
        return false;
    }
    if (session == m_session && m_step == Step::InStep)
        return true;
    qCDebug(lcOvCore, "%s: dropped %s owed to a command that has ended", Q_FUNC_INFO, name);
    return false;
}

void OvFileTransfer::awaitAnswer()
{
    m_deadline.start();
}
