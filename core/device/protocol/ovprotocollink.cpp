#include "core/device/protocol/ovprotocollink_p.h"

#include "core/device/ftdi/ovftdiemulator.h"
#include "core/device/ftdi/ovthread.h"
#include "core/device/protocol/ovvorantixerrorevent.h"
#include "core/device/tables/ovdeviceerrors.h"
#include "core/ovcorelogging_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <limits>
#include <optional>

namespace {

constexpr int MaximumDrainRounds = 100;
constexpr int IdentificationTimeoutMs = 3000;
/// The longest single wait for data.
constexpr int WaitSliceMs = 100;
/// The shortest round of a loop that finds nothing to read, for an io whose wait does not block.
constexpr int IdlePauseMs = 10;
/// The most that is read at once from an io that does not count what it has.
constexpr int UncountedReadBytes = 4096;
constexpr int FlushTimeoutMs = 500;
/// The longest wait for a reader to end. One that is still in a read then is left to end with the read.
constexpr int ReaderStopTimeoutMs = 1500;

constexpr unsigned int IdentificationReadTimeoutMs = 200;
constexpr unsigned int ReadTimeoutMs = 1000;
constexpr unsigned int WriteTimeoutMs = 500;

} // namespace

/// Reads the io for the link. An io other than a socket it polls while it holds its link mutex, which it lets go only
/// for a read that may block; the link takes the mutex to know that the reader keeps out of its state.
class OvProtocolLink::ReaderThread : public OvThread
{
public:
    explicit ReaderThread(OvProtocolLink &link)
        : m_link(&link)
    {
        setObjectName(QStringLiteral("OvDeviceReader"));
    }
    ~ReaderThread() override { wait(); }

    QMutex &linkMutex() { return m_linkMutex; }
    /// Under the link mutex: whether the reader polls the io, possibly from within a read that has not returned.
    bool isPolling() const { return m_polling; }
    /// Under the link mutex: the reader touches nothing of the link from now on, and deletes itself when it ends.
    void release()
    {
        m_released = true;
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }

    /// In the reader: runs \a read without the link mutex. Returns nothing when the link has let the reader go
    /// meanwhile.
    template<typename Read>
    std::optional<qint64> readAside(Read read)
    {
        m_linkMutex.unlock();
        const qint64 result = read();
        m_linkMutex.lock();
        return m_released ? std::nullopt : std::optional<qint64>(result);
    }

protected:
    void run() override
    {
        if (QTcpSocket *const socket = m_link->socket()) {
            serve(socket);
            return;
        }
        const QMutexLocker lock(&m_linkMutex);
        m_polling = true;
        m_link->pollIo(*this);
        m_polling = false;
    }

private:
    void serve(QTcpSocket *socket)
    {
        const QObject whileServing;
        const auto read = [this, socket] { m_link->deliver(socket->readAll()); };
        connect(socket, &QTcpSocket::readyRead, &whileServing, read);
        connect(socket, &QTcpSocket::disconnected, &whileServing, [this] { m_link->loseLink(); });
        if (socket->bytesAvailable() > 0)
            read();
        // The peer may have gone while the socket was away from this thread.
        if (m_link->hasLostPeer())
            m_link->loseLink();
        exec();
        socket->moveToThread(m_link->m_dispatcher.thread());
    }

    OvProtocolLink *const m_link;
    QMutex m_linkMutex;
    bool m_polling = false;
    bool m_released = false;
};

OvProtocolLink::OvProtocolLink(QIODevice *io, QObject *device)
    : m_io(io)
    , m_dispatcher(device)
    , m_reader(std::make_unique<ReaderThread>(*this))
{
    // Only an object without a parent can change threads. OvVorantixDevice deletes the socket.
    if (socket())
        socket()->setParent(nullptr);

    // An io may be closed under the device, and a chip with a parent of its own then deleted, while the reader waits
    // on it. Nothing sent before will be answered.
    if (io && !socket()) {
        QObject::connect(io, &QIODevice::aboutToClose, &m_dispatcher, [this] {
            suspendReader();
            ++m_session;
            loseLink();
        });
        QObject::connect(io, &QIODevice::readyRead, &m_dispatcher, [this] { resumeReader(); });
    }
}

OvProtocolLink::~OvProtocolLink()
{
    if (chip() && chip()->isOpen())
        chip()->waitForAllBytesWritten(FlushTimeoutMs);
    stopReader();
    if (socket() && socket()->state() == QAbstractSocket::ConnectedState && socket()->bytesToWrite() > 0)
        socket()->waitForBytesWritten(FlushTimeoutMs);
    releaseReader();
}

OvFtdiChip *OvProtocolLink::chip() const
{
    return qobject_cast<OvFtdiChip *>(m_io);
}

QTcpSocket *OvProtocolLink::socket() const
{
    return qobject_cast<QTcpSocket *>(m_io);
}

bool OvProtocolLink::isEmulated() const
{
    return qobject_cast<OvFtdiEmulator *>(m_io) != nullptr;
}

void OvProtocolLink::drain()
{
    for (int round = 0; exists() && !m_lost && round < MaximumDrainRounds && m_io->bytesAvailable() > 0; ++round) {
        send(OvProtocol::setVariableCommand(OvVar::UsbMeasurementData, 0.0f));
        const QByteArray stale = readAvailable();
        qCDebug(lcOvCore, "dumping %i byte of data: %s", stale.size(), stale.toHex().constData());
        send(OvProtocol::command(OvProtocol::Logout));
    }
}

bool OvProtocolLink::identify()
{
    if (!exists() || isLost())
        return false;

    // An io that was closed and is open again is taken up afresh.
    m_lost = false;
    stopReader();
    if (chip())
        chip()->setTimeouts(IdentificationReadTimeoutMs, WriteTimeoutMs);
    const QByteArray answer = requestIdentification();
    if (answer.isEmpty())
        return false;

    if (chip())
        chip()->setTimeouts(ReadTimeoutMs, WriteTimeoutMs);
    // The exchange has dropped what came before the answer, so any reply still on its way to the device is stale.
    ++m_session;
    m_framer.reset();
    deliver(answer);
    startReader();
    return true;
}

/// Returns the answer with whatever followed it, or nothing.
QByteArray OvProtocolLink::requestIdentification()
{
    const QByteArray answer = OvProtocol::identificationAnswer();
    const QDeadlineTimer deadline(IdentificationTimeoutMs);
    QByteArray received;
    do {
        if (send(OvProtocol::identificationRequest()))
            send(OvProtocol::command(OvProtocol::NoOperation));
        if (waitForBytes() == Arrival::Bytes && !isReaderInRead())
            received += readAvailable();
        const int position = received.lastIndexOf(answer);
        if (position >= 0)
            return received.mid(position);
        received = received.right(answer.size() - 1);
        if (hasLostPeer())
            loseLink();
        if (m_lost)
            return {};
    } while (!deadline.hasExpired());
    return {};
}

bool OvProtocolLink::send(const QByteArray &command)
{
    if (!exists())
        return false;

    resumeReader();
    if (m_lost)
        return false;
    {
        const QMutexLocker lock(&m_answerMutex);
        m_answered = false;
    }
    if (QTcpSocket *const target = socket(); target && m_reading) {
        QMetaObject::invokeMethod(
            target,
            [this, target, command] {
                if (target->write(command) < 0)
                    loseLink();
            },
            Qt::QueuedConnection);
        return m_connected;
    }
    QMutexLocker lock(&m_deviceMutex);
    const qint64 written = m_io->isWritable() ? m_io->write(command) : 0;
    lock.unlock();
    if (written < 0)
        loseLink();
    return written == command.size();
}

void OvProtocolLink::hold(int msecs)
{
    const QMutexLocker lock(&m_deviceMutex);
    pause(msecs);
}

void OvProtocolLink::pause(int msecs)
{
    m_reader->wait(QDeadlineTimer(msecs));
}

void OvProtocolLink::waitForAnswer(int msecs)
{
    const QMutexLocker lock(&m_answerMutex);
    if (m_reading && !m_answered)
        m_answerCondition.wait(&m_answerMutex, QDeadlineTimer(msecs));
}

void OvProtocolLink::purge(bool receive, bool transmit)
{
    if (!chip()) {
        qCDebug(lcOvCore, "%s: purge() is not supported by the current IO device", Q_FUNC_INFO);
        return;
    }
    // Let a read in progress finish. The lock is not kept, because a failing purge emits a signal.
    m_deviceMutex.lock();
    m_deviceMutex.unlock();
    chip()->purge(transmit, receive);
}

void OvProtocolLink::startReader()
{
    if (socket()) {
        m_connected = socket()->state() == QAbstractSocket::ConnectedState;
        socket()->moveToThread(m_reader.get());
        qCDebug(lcOvCore, "QTcpSocket moved to OvGenericVorantixDevice::ReaderThread");
    }
    {
        const QMutexLocker lock(&m_reader->linkMutex());
        ++m_readerRun;
        m_reading = true;
        // A reader still in a read of an earlier run takes this one up when the read returns.
        if (m_reader->isPolling())
            return;
    }
    m_reader->wait();
    m_reader->start(QThread::HighPriority);
}

/// Returns once the reader has ended, or keeps out of the link's state while a read of the io has not returned.
void OvProtocolLink::stopReader()
{
    m_suspended = false;
    if (!m_reading.exchange(false))
        return;

    // A socket is never read while it has nothing, so its reader ends. The quit is queued behind the commands, so that
    // none of them is lost.
    if (socket()) {
        QMetaObject::invokeMethod(
            socket(), [this] { m_reader->quit(); }, Qt::QueuedConnection);
        m_reader->wait();
        return;
    }
    if (!m_reader->wait(ReaderStopTimeoutMs)) {
        // Then the reader is in its read, or about to be, and drops what it reads there.
        const QMutexLocker lock(&m_reader->linkMutex());
    }
}

/// Leaves a reader that is still in a read of the io to end with the read. It keeps the io until then when the device
/// owns it, so that the device does not delete the io under the read.
void OvProtocolLink::releaseReader()
{
    const QMutexLocker lock(&m_reader->linkMutex());
    if (!m_reader->isPolling())
        return;

    QIODevice *const io = m_io;
    const bool owned = io && io->parent() == m_dispatcher.parent() && io->thread() == m_reader->thread();
    qCWarning(lcOvCore, "%s: a read of the %s has not returned within %d ms; its reader is left to end with it%s",
              Q_FUNC_INFO, io ? io->metaObject()->className() : "io", ReaderStopTimeoutMs,
              owned ? "" : ", and the io must not be deleted before");
    if (owned)
        io->setParent(m_reader.get());
    m_reader.release()->release();
}

/// Whether a reader that was stopped is still in a read, which takes what comes before another read can count it.
bool OvProtocolLink::isReaderInRead()
{
    const QMutexLocker lock(&m_reader->linkMutex());
    return m_reader->isPolling();
}

void OvProtocolLink::suspendReader()
{
    if (!m_reading)
        return;
    stopReader();
    m_suspended = true;
}

bool OvProtocolLink::isReopened() const
{
    return m_suspended && exists() && m_io->isOpen();
}

void OvProtocolLink::resumeReader()
{
    if (!isReopened())
        return;
    m_suspended = false;
    m_lost = false;
    m_framer.reset();
    startReader();
}

void OvProtocolLink::pollIo(ReaderThread &reader)
{
    while (m_reading && !m_lost) {
        const Arrival arrival = waitForBytes();
        // A chip's read never blocks; any other io's only where its wait has said that it will not, or has not waited.
        const bool mayRead = arrival == Arrival::Uncounted || chip();
        if (arrival == Arrival::Bytes) {
            const QByteArray bytes = readAvailable();
            if (!bytes.isEmpty())
                deliver(bytes);
            else if (!m_lost)
                QThread::msleep(IdlePauseMs);
        } else if (mayRead && !readUncounted(reader)) {
            return;
        }
    }
}

/// Reads what the io counts. A read that fails makes the link lost, even while the io still counts bytes.
QByteArray OvProtocolLink::readAvailable()
{
    const QMutexLocker lock(&m_deviceMutex);
    const qint64 available = qMin(m_io->bytesAvailable(), qint64(std::numeric_limits<int>::max()));
    if (available <= 0)
        return {};

    QByteArray bytes(int(available), Qt::Uninitialized);
    qint64 count = 0;
    while (count < available) {
        const qint64 part = m_io->isReadable() ? m_io->read(bytes.data() + count, available - count) : -1;
        if (part < 0)
            loseLink();
        if (part <= 0)
            break;
        count += part;
    }
    bytes.truncate(int(count));
    return bytes;
}

/// Delivers what an io that counts nothing has. The read may block until something comes, so the device mutex is not
/// held for it, and what it returns after the reader was stopped is dropped. Returns false when the reader must end:
/// the stream has ended, which makes the link lost (the io is closed, or a read answers -1, as a pty whose far end has
/// gone does), or the link has let the reader go.
bool OvProtocolLink::readUncounted(ReaderThread &reader)
{
    QIODevice *const io = m_io;
    {
        const QMutexLocker lock(&m_deviceMutex);
        if (!io->isReadable()) {
            loseLink();
            return false;
        }
        // What has come meanwhile is read as counted in the next round.
        if (io->bytesAvailable() > 0)
            return true;
    }
    const int run = m_readerRun;
    char bytes[UncountedReadBytes];
    const std::optional<qint64> count = reader.readAside([io, &bytes] { return io->read(bytes, sizeof bytes); });
    if (!count)
        return false;
    if (run != m_readerRun || !m_reading)
        return true;
    if (*count < 0) {
        loseLink();
        return false;
    }
    if (*count > 0)
        deliver(QByteArray(bytes, int(*count)));
    return true;
}

/// Waits one slice at most, and never finds nothing without having taken a little time.
OvProtocolLink::Arrival OvProtocolLink::waitForBytes()
{
    const auto hasBytes = [this] {
        const QMutexLocker lock(&m_deviceMutex);
        return m_io->bytesAvailable() > 0;
    };

    const QDeadlineTimer idlePause(IdlePauseMs);
    if (hasBytes())
        return Arrival::Bytes;
    bool mayHaveBytes = false;
    if (chip()) {
        chip()->waitForBytesAvailable(WaitSliceMs);
    } else {
        // QIODevice's own wait returns false at once, whatever the io has, so only a read can tell.
        const QDeadlineTimer slice(WaitSliceMs);
        mayHaveBytes = m_io->waitForReadyRead(WaitSliceMs) || slice.remainingTime() > WaitSliceMs / 2;
    }
    if (hasBytes())
        return Arrival::Bytes;
    QThread::msleep(ulong(idlePause.remainingTime()));
    return mayHaveBytes ? Arrival::Uncounted : Arrival::Nothing;
}

void OvProtocolLink::deliver(const QByteArray &bytes)
{
    m_dispatcher.post(m_framer.feed(bytes), m_session);

    const QMutexLocker lock(&m_answerMutex);
    m_answered = true;
    m_answerCondition.wakeAll();
}

bool OvProtocolLink::hasLostPeer() const
{
    // A socket that is still connecting has not lost anything yet.
    const QTcpSocket *const link = socket();
    return link
           && (link->state() == QAbstractSocket::UnconnectedState || link->state() == QAbstractSocket::ClosingState);
}

/// Called in the thread that found the loss; for a socket, the one that has it. The replies that came before are
/// handed over first.
void OvProtocolLink::loseLink()
{
    m_connected = false;
    if (!m_lost.exchange(true))
        QCoreApplication::postEvent(m_dispatcher.parent(), new OvVorantixErrorEvent(OvDeviceError::IoBackend, {}));
}
