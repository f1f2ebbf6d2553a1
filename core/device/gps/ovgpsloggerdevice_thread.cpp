#include "core/device/gps/ovgpsloggerdevice_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

namespace {

constexpr int ReadSliceMs = 100;
constexpr int FileReadTimeoutMs = 300'000;

} // namespace

const QEvent::Type OvGpsLoggerDevice::SentenceEvent::EventType = QEvent::Type(QEvent::registerEventType());
const QEvent::Type OvGpsLoggerDevice::ErrorEvent::EventType = QEvent::Type(QEvent::registerEventType());

OvGpsLoggerDevice::IOThread::IOThread(OvGpsLoggerDevice *logger, QIODevice *io, QMutex *ioLock)
    : m_logger(logger)
    , m_io(io)
    , m_ioLock(ioLock)
{
}

OvGpsLoggerDevice::IOThread::~IOThread()
{
    stopAndWait();
}

void OvGpsLoggerDevice::IOThread::startReading(Priority priority)
{
    m_collected = {};
    m_running = true;
    start(priority);
}

void OvGpsLoggerDevice::IOThread::stopReading()
{
    const QMutexLocker locker(&m_restLock);
    m_running = false;
    m_stopRequested.wakeAll();
}

void OvGpsLoggerDevice::IOThread::stopAndWait()
{
    stopReading();
    wait();
}

OvNmea::SentenceCutter::Result OvGpsLoggerDevice::IOThread::collectedSentences()
{
    return wait(FileReadTimeoutMs) ? m_collected : OvNmea::SentenceCutter::Result();
}

void OvGpsLoggerDevice::IOThread::run()
{
    if (qobject_cast<QFile *>(m_io))
        collectFile();
    else
        followStream();
}

void OvGpsLoggerDevice::IOThread::collectFile()
{
    const QMutexLocker locker(m_ioLock);
    if (m_running && m_io->isReadable())
        m_collected = OvNmea::cutStoredSentences(m_io->readAll());
    m_running = false;
}

void OvGpsLoggerDevice::IOThread::followStream()
{
    OvNmea::SentenceCutter cutter;
    while (m_running) {
        const QByteArray bytes = readAvailable();
        if (bytes.isEmpty()) {
            // A device that cannot wait, such as a buffer or an unplugged chip, fails at once.
            const QDeadlineTimer slice(ReadSliceMs);
            if (!m_io->waitForReadyRead(ReadSliceMs))
                rest(slice);
            continue;
        }

        const auto [sentences, unframed] = cutter.feed(bytes);
        if (!unframed.isEmpty())
            QCoreApplication::postEvent(m_logger, new ErrorEvent(unframed));
        for (const QByteArray &sentence : sentences)
            m_logger->postSentence(sentence);
    }
}

QByteArray OvGpsLoggerDevice::IOThread::readAvailable()
{
    const QMutexLocker locker(m_ioLock);
    const qint64 count = m_io->isReadable() ? m_io->bytesAvailable() : 0;
    return count > 0 ? m_io->read(count) : QByteArray();
}

void OvGpsLoggerDevice::IOThread::rest(const QDeadlineTimer &deadline)
{
    const QMutexLocker locker(&m_restLock);
    if (m_running)
        m_stopRequested.wait(&m_restLock, deadline);
}
