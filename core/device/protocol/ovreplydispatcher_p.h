#pragma once

#include "core/device/protocol/ovreplyframer_p.h"

#include <QMutex>
#include <QObject>

#include <deque>

/// Carries replies into a device's thread, where the device gets one event for each, in order.
///
/// Posting every reply by itself would cost a system call for every measured point, so a whole burst travels at once.
class OvReplyDispatcher : public QObject
{
public:
    /// Becomes a child of \a device.
    explicit OvReplyDispatcher(QObject *device);

    /// May be called from any thread. \a session is that of the link in which the replies were read.
    void post(std::vector<OvReplyFramer::Frame> frames, int session);
    /// Delivers at once what has been posted. Does nothing when called by a receiver, which is not prepared for more.
    void flush();
    /// The session of the reply that is being delivered.
    int session() const { return m_session; }

private:
    struct Burst
    {
        std::vector<OvReplyFramer::Frame> frames;
        int session;
    };
    struct Due
    {
        OvReplyFramer::Frame frame;
        int session;
    };

    void schedule();
    void dispatch();

    QMutex m_mutex;
    std::vector<Burst> m_posted; ///< Under the mutex.
    std::deque<Due> m_due;       ///< The device thread's own.
    int m_depth = 0;             ///< Of nested deliveries.
    int m_session = 0;
};
