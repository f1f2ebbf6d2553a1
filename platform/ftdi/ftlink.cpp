/*
 * Keeps a thread reading the channel into m_queue, from which callers take their bytes. The mutex
 * is released around channel calls, so two flags hand the channel over: exclusively() raises
 * m_paused, then waits until m_reading is false. Readers, the pump and exclusively() all wait on
 * m_changed, hence wakeAll().
 */
#include "platform/ftdi/ftlink.h"

#include "platform/ftdi/ftevent.h"

#include <QThread>

FtLink::FtLink(std::unique_ptr<FtChannel> channel, const FtChip &chip, FtDeviceInfo listed)
    : m_channel(std::move(channel))
    , m_listed(std::move(listed))
    , m_vendorId(chip.vendorId)
    , m_productId(chip.productId)
{
    m_pump.reset(QThread::create([this] { pump(); }));
    m_pump->setObjectName(QStringLiteral("FTDI pump"));
    m_pump->start(QThread::HighestPriority);
}

FtLink::~FtLink()
{
    stopPump();
    m_pump->wait();
}

void FtLink::setEvent(FtEvent *event)
{
    const QMutexLocker lock(&m_mutex);
    m_event = event;
    // Signals at once what came before the event was set; a pump that has already failed would not
    // signal again.
    notify();
}

void FtLink::setReadTimeout(unsigned int ms)
{
    const QMutexLocker lock(&m_mutex);
    m_readTimeoutMs = ms;
}

FT_STATUS FtLink::queued(unsigned int *count)
{
    const QMutexLocker lock(&m_mutex);
    *count = uint(m_queue.size());
    return m_failed && m_queue.isEmpty() ? FT_IO_ERROR : FT_OK;
}

FT_STATUS FtLink::read(unsigned int count, QByteArray *bytes)
{
    const QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(m_readTimeoutMs);
    // Waits for the full count but settles for less at the deadline: with count 10, 4 bytes queued
    // and a timeout of 0, the caller gets 4 bytes and FT_OK.
    while (uint(m_queue.size()) < count && !m_failed && !deadline.hasExpired())
        m_changed.wait(&m_mutex, deadline);

    *bytes = m_queue.left(int(qMin(count, uint(m_queue.size()))));
    m_queue.remove(0, bytes->size());
    // Bytes received before a failure are delivered first; the error shows once none are left.
    return m_failed && bytes->isEmpty() ? FT_IO_ERROR : FT_OK;
}

FT_STATUS FtLink::write(const QByteArray &bytes, unsigned int *written)
{
    {
        const QMutexLocker lock(&m_mutex);
        if (m_failed)
            return FT_IO_ERROR;
    }
    return m_channel->write(bytes, written);
}

FT_STATUS FtLink::purge(bool receive, bool transmit)
{
    // While the pump is paused, no read in progress can append old bytes after the queue is
    // cleared.
    return exclusively([&] {
        if (receive) {
            const QMutexLocker lock(&m_mutex);
            m_queue.clear();
        }
        return m_channel->purge(receive, transmit);
    });
}

FT_STATUS FtLink::close()
{
    return exclusively([this] {
        const FT_STATUS status = m_channel->close();
        // Stopping before the pause ends keeps the pump from reading a closed channel; after a
        // failed close it carries on.
        if (status == FT_OK)
            stopPump();
        return status;
    });
}

FT_STATUS FtLink::exclusively(const std::function<FT_STATUS()> &operation)
{
    QMutexLocker lock(&m_mutex);
    m_paused = true;
    while (m_reading)
        m_changed.wait(&m_mutex);

    // The operation may lock m_mutex itself, as in purge() and close(), and QMutex is not
    // recursive.
    lock.unlock();
    const FT_STATUS status = operation();
    lock.relock();

    m_paused = false;
    m_changed.wakeAll();
    return status;
}

void FtLink::pump()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stopped && !m_failed) {
        if (m_paused) {
            m_changed.wait(&m_mutex);
            continue;
        }

        m_reading = true;
        lock.unlock();
        QByteArray bytes;
        const FT_STATUS status = m_channel->read(&bytes);
        lock.relock();
        m_reading = false;

        m_queue += bytes;
        m_failed = status != FT_OK;
        m_changed.wakeAll();
        notify();
    }
}

void FtLink::stopPump()
{
    const QMutexLocker lock(&m_mutex);
    m_stopped = true;
    m_changed.wakeAll();
}

void FtLink::notify()
{
    if (m_event && (m_failed || !m_queue.isEmpty()))
        m_event->set();
}
