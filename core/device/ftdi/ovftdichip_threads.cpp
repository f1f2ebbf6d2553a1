// The private part of a link: its threads, its mirror files and the way back into the owner's thread.

#include "core/device/ftdi/ovftdichip_p.h"
#include "core/ovcorelogging_p.h"

#include <QDateTime>

namespace {

constexpr unsigned long ThreadExitMs = 10000;
constexpr int WrongThreadWarnings = 10;

class OvFtdiChipReader : public OvFtdiIoThread
{
public:
    using OvFtdiIoThread::OvFtdiIoThread;

private:
    /// The chip is asked now and then even without an event.
    static constexpr int SlicesBetweenPolls = 10;

    void run() override
    {
        int idleSlices = 0;
        while (m_link.readerRunning) {
            // Arming sets the event when bytes are queued already, so none are left lying.
            bool healthy = report(listenFor(FT_EVENT_RXCHAR | FT_EVENT_MODEM_STATUS));
            if (healthy) {
                if (m_link.readerEvent.wait(SliceMs) || ++idleSlices == SlicesBetweenPolls) {
                    idleSlices = 0;
                    healthy = report(collect());
                }
                report(listenFor(0));
            }
            if (!healthy)
                m_link.stopEvent.wait(SliceMs);
        }
    }

    FT_STATUS listenFor(unsigned int events)
    {
        const QMutexLocker lock(&m_link.deviceMutex);
        return FT_SetEventNotification(m_link.handle, events, &m_link.readerEvent);
    }

    FT_STATUS collect()
    {
        // Held until the bytes are in the buffer, so that none slip past a purge.
        const QMutexLocker lock(&m_link.deviceMutex);
        unsigned int queued = 0;
        FT_STATUS status = FT_GetStatus(m_link.handle, &queued);
        if (status != FT_OK || queued == 0)
            return status;

        QByteArray bytes;
        status = FT_Read(m_link.handle, queued, &bytes);
        OvFtdiChipPrivate::mirror(m_link.readMirror.get(), bytes);
        if (status == FT_OK) {
            m_link.appendReceived(bytes);
            Q_EMIT readyRead();
        }
        return status;
    }

    bool report(FT_STATUS status)
    {
        if (status != FT_OK)
            fail(status);
        return status == FT_OK;
    }
};

class OvFtdiChipWriter : public OvFtdiIoThread
{
public:
    using OvFtdiIoThread::OvFtdiIoThread;

private:
    void run() override
    {
        QMutexLocker lock(&m_link.transmitMutex);
        // What was written just before closing, such as a logout, still goes out.
        while (m_link.writerRunning || !m_link.transmitBuffer.isEmpty()) {
            if (m_link.transmitBuffer.isEmpty()) {
                m_link.bytesQueued.wait(&m_link.transmitMutex, SliceMs);
                continue;
            }
            const QByteArray bytes = std::exchange(m_link.transmitBuffer, {});
            m_link.writeInProgress = true;
            lock.unlock();
            const unsigned int written = send(bytes);
            lock.relock();
            m_link.finishWrite();
            Q_EMIT bytesWritten(written);
        }
    }

    unsigned int send(const QByteArray &bytes)
    {
        const QMutexLocker lock(&m_link.deviceMutex);
        unsigned int written = 0;
        const FT_STATUS status = FT_Write(m_link.handle, bytes, &written);
        OvFtdiChipPrivate::mirror(m_link.writeMirror.get(), bytes);
        // The bytes that the driver did not take are lost, and with them the commands that they carry.
        if (status != FT_OK)
            fail(status);
        else if (written != uint(bytes.size()))
            fail(FT_FAILED_TO_WRITE_DEVICE);
        return written;
    }
};

void openMirror(QFile *file, bool wanted)
{
    if (file && wanted && !file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        qCWarning(lcOvCore) << "cannot open mirror file" << file->fileName() << file->errorString();
}

} // namespace

void OvFtdiIoThread::fail(FT_STATUS status)
{
    // Under the receive mutex, so that the error is on its way before a read can answer -1.
    const QMutexLocker lock(&m_link.receiveMutex);
    if (std::exchange(m_link.failed, true))
        return;
    Q_EMIT error(OvFtdiChip::translateError(status));
    m_link.bytesReceived.wakeAll();
}

QDir OvFtdiChipPrivate::debug_io_log_dir;

OvFtdiChipPrivate::OvFtdiChipPrivate(OvFtdiChip *owner, bool openByIndex, int index, const QString &serial, quint16 vid,
                                     quint16 pid)
    : owner(owner)
    , openByIndex(openByIndex)
    , index(index)
    , serial(serial)
    , vendorId(vid)
    , productId(pid)
{
    prepareMirrors();
}

OvFtdiChipPrivate::~OvFtdiChipPrivate()
{
    destroyIOThreads();
}

void OvFtdiChipPrivate::createIOThreads(std::unique_ptr<OvFtdiIoThread> newReader,
                                        std::unique_ptr<OvFtdiIoThread> newWriter)
{
    m_reader = newReader ? std::move(newReader) : std::make_unique<OvFtdiChipReader>(*this);
    m_writer = newWriter ? std::move(newWriter) : std::make_unique<OvFtdiChipWriter>(*this);
    readerRunning = true;
    writerRunning = true;
    {
        const QMutexLocker lock(&receiveMutex);
        failed = false;
    }

    openMirror(readMirror.get(), mirrorReads);
    openMirror(writeMirror.get(), mirrorWrites);

    for (OvFtdiIoThread *thread : {m_writer.get(), m_reader.get()}) {
        connect(thread, &OvFtdiIoThread::readyRead, this, &OvFtdiChipPrivate::readyRead, Qt::QueuedConnection);
        connect(thread, &OvFtdiIoThread::bytesWritten, this, &OvFtdiChipPrivate::bytesWritten, Qt::QueuedConnection);
        connect(thread, &OvFtdiIoThread::error, this, &OvFtdiChipPrivate::setLastError, Qt::QueuedConnection);
        thread->start(QThread::HighestPriority);
    }
}

void OvFtdiChipPrivate::destroyIOThreads()
{
    if (!m_reader)
        return;

    readerRunning = false;
    readerEvent.set();
    stopEvent.set();
    if (!m_reader->wait(ThreadExitMs))
        qCWarning(lcOvCore, "%s: reader thread didn't exit as expected!", Q_FUNC_INFO);
    m_reader.reset();

    {
        const QMutexLocker lock(&transmitMutex);
        writerRunning = false;
        bytesQueued.wakeAll();
    }
    if (!m_writer->wait(ThreadExitMs))
        qCWarning(lcOvCore, "%s: writer thread didn't exit as expected!", Q_FUNC_INFO);
    m_writer.reset();

    for (QFile *file : {readMirror.get(), writeMirror.get()}) {
        if (file)
            file->close();
    }
}

void OvFtdiChipPrivate::appendReceived(const QByteArray &bytes)
{
    const QMutexLocker lock(&receiveMutex);
    receiveBuffer.append(bytes.constData(), bytes.size()); // Copied, so that two threads share no data block.
    bytesReceived.wakeAll();
}

void OvFtdiChipPrivate::finishWrite()
{
    writeInProgress = false;
    bytesSent.wakeAll();
}

void OvFtdiChipPrivate::prepareMirrors()
{
    const QDir &directory = debug_io_log_dir;
    if (!directory.isAbsolute() || directory.isRoot() || !directory.exists())
        return;

    // The serial comes from the USB device and must not lead out of the directory.
    const QString chip =
        openByIndex ? QStringLiteral("id%1").arg(index) : QString(serial).replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString prefix = directory.absolutePath() + QLatin1Char('/');
    readMirror = std::make_unique<QFile>(prefix + QStringLiteral("%1-read-%2.dat").arg(chip, now));
    writeMirror = std::make_unique<QFile>(prefix + QStringLiteral("%1-write-%2.dat").arg(chip, now));
}

void OvFtdiChipPrivate::mirror(QFile *file, const QByteArray &bytes)
{
    if (file && file->isOpen())
        file->write(bytes);
}

void OvFtdiChipPrivate::removeEmptyMirrors()
{
    for (QFile *file : {readMirror.get(), writeMirror.get()}) {
        if (file && file->exists() && file->size() == 0)
            file->remove();
    }
}

void OvFtdiChipPrivate::readyRead()
{
    checkThread(Q_FUNC_INFO);
    Q_EMIT owner->readyRead();
}

void OvFtdiChipPrivate::bytesWritten(qint64 count)
{
    checkThread(Q_FUNC_INFO);
    Q_EMIT owner->bytesWritten(count);
}

void OvFtdiChipPrivate::setLastError(int code)
{
    failWith(code, QString());
}

void OvFtdiChipPrivate::failWith(int code, const QString &reason)
{
    checkThread(Q_FUNC_INFO);
    lastError = code;
    const QString text = QString::fromLatin1(ftdi_error_desc(code));
    owner->setErrorString(reason.isEmpty() ? text : QStringLiteral("%1: %2").arg(text, reason));
    Q_EMIT owner->error(code);
}

void OvFtdiChipPrivate::checkThread(const char *slot) const
{
    if (QThread::currentThreadId() == m_ownerThread)
        return;
    for (int i = 0; i < WrongThreadWarnings; ++i)
        qCWarning(lcOvCore, "%s: SLOT EXECUTED WITHIN THE WRONG THREAD CONTEXT!!!", slot);
}

#include "moc_ovftdichip_p.cpp"
