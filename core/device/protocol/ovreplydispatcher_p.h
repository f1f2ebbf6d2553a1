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

    /// May be called from any thread.
    void post(std::vector<OvReplyFramer::Frame> frames);
    /// Delivers at once what has been posted. Does nothing when called by a receiver, which is not prepared for more.
    void flush();

private:
    void schedule();
    void dispatch();

    QMutex m_mutex;
    std::vector<std::vector<OvReplyFramer::Frame>> m_posted; ///< Under the mutex.
    std::deque<OvReplyFramer::Frame> m_due;                  ///< The device thread's own.
    int m_depth = 0;                                         ///< Of nested deliveries.
};
