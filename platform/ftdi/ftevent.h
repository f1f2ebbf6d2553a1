#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <utility>

/// Wakes one waiting thread. A set() that nobody waits for is kept for the next wait().
class FtEvent
{
public:
    void set()
    {
        const QMutexLocker lock(&m_mutex);
        m_set = true;
        m_changed.wakeAll();
    }

    /// Takes the event; false when it was not set within \a msecs.
    bool wait(int msecs)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_set)
            m_changed.wait(&m_mutex, QDeadlineTimer(msecs));
        return std::exchange(m_set, false);
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_set = false;
};
