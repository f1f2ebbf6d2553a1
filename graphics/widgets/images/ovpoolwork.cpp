/*
 * Shares numbered items between pool threads and the owner through an atomic counter; the last
 * item done fulfils a promise.
 */
#include "graphics/widgets/images/ovpoolwork_p.h"

#include <QThreadPool>

std::shared_ptr<OvPoolWork> OvPoolWork::start(int items, int helpers, std::function<void(int)> process)
{
    const auto work = std::make_shared<OvPoolWork>(items, std::move(process));
    work->m_helpersToStart = helpers;
    startHelper(work);
    return work;
}

int OvPoolWork::idleThreads()
{
    const QThreadPool *pool = QThreadPool::globalInstance();
    return pool->maxThreadCount() - pool->activeThreadCount();
}

OvPoolWork::OvPoolWork(int items, std::function<void(int)> process)
    : m_items(items)
    , m_process(std::move(process))
{
}

void OvPoolWork::finish()
{
    work();
    // Without items nobody fulfils the promise, and the wait would never end.
    if (m_items > 0)
        m_allDone.wait();
}

void OvPoolWork::startHelper(const std::shared_ptr<OvPoolWork> &work)
{
    if (work->m_helpersToStart-- > 0) {
        // The captured pointer keeps the work alive for helpers that start after the owner has let
        // go of it.
        QThreadPool::globalInstance()->start([work] {
            startHelper(work);
            work->work();
        });
    }
}

void OvPoolWork::work()
{
    for (int item = m_nextItem++; item < m_items; item = m_nextItem++) {
        m_process(item);
        // Exactly one thread sees the full count, so the promise is fulfilled only once.
        if (++m_doneItems == m_items)
            m_done.set_value();
    }
}
