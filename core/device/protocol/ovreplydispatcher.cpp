/*
 * Collects bursts of replies from other threads and delivers them one by one to the parent device
 * as synchronous events. Posting fills a list under the mutex and queues a dispatch; that moves
 * the list into a second queue without a lock of its own, so no mutex is held while a receiver
 * runs.
 */
#include "core/device/protocol/ovreplydispatcher_p.h"

#include "core/device/protocol/ovvorantixerrorevent.h"
#include "core/device/protocol/ovvorantixreplyevent.h"
#include "core/device/tables/ovdeviceerrors.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace {

void send(QObject *device, OvReplyFramer::Frame frame)
{
    if (frame.reply) {
        OvVorantixReplyEvent event(frame.reply, std::move(frame.bytes));
        QCoreApplication::sendEvent(device, &event);
    } else {
        OvVorantixErrorEvent event(OvDeviceError::UnexpectedData, std::move(frame.bytes));
        QCoreApplication::sendEvent(device, &event);
    }
}

} // namespace

OvReplyDispatcher::OvReplyDispatcher(QObject *device)
    : QObject(device)
{
}

void OvReplyDispatcher::post(std::vector<OvReplyFramer::Frame> frames, int session)
{
    if (frames.empty())
        return;
    const QMutexLocker lock(&m_mutex);
    m_posted.push_back({std::move(frames), session});
    // Later bursts need no call of their own, since one dispatch takes the whole list.
    if (m_posted.size() == 1)
        schedule();
}

void OvReplyDispatcher::flush()
{
    if (m_depth == 0)
        dispatch();
}

void OvReplyDispatcher::schedule()
{
    QMetaObject::invokeMethod(this, &OvReplyDispatcher::dispatch, Qt::QueuedConnection);
}

void OvReplyDispatcher::dispatch()
{
    QMutexLocker lock(&m_mutex);
    auto bursts = std::exchange(m_posted, {});
    lock.unlock();
    for (Burst &burst : bursts) {
        for (OvReplyFramer::Frame &frame : burst.frames)
            m_due.push_back({std::move(frame), burst.session});
    }

    // A receiver may run an event loop to wait for a reply that is further down this very queue.
    if (m_due.size() > 1)
        schedule();

    // It may also delete the device.
    const QPointer<QObject> alive(this);
    // Makes flush() a no-op for receivers, while a queued dispatch still delivers inside a
    // receiver's event loop.
    ++m_depth;
    while (!m_due.empty()) {
        // Taken off before sending, so that a nested dispatch goes on with the next reply.
        Due due = std::move(m_due.front());
        m_due.pop_front();
        m_session = due.session;
        send(parent(), std::move(due.frame));
        // The members died with the device, so not even the depth may be touched.
        if (!alive)
            return;
    }
    --m_depth;
}
