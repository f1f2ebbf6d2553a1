#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>

/// Numbered items of work for the caller and any number of threads of the global pool.
///
/// The owner takes the items that are left when it needs the results, and then waits for items,
/// never for threads, which a busy pool may start late or not at all: QtConcurrent::blockingMap()
/// does the latter, and hangs when a busy pool calls it.
class OvPoolWork
{
public:
    /// Hands \a process for the items 0 .. \a items - 1 to up to \a helpers threads of the global
    /// pool. Until finish(), \a process may run at any time on any of them.
    static std::shared_ptr<OvPoolWork> start(int items, int helpers, std::function<void(int)> process);
    /// The threads of the global pool that are not busy now.
    static int idleThreads();

    OvPoolWork(int items, std::function<void(int)> process);

    /// Processes the items that no thread has taken, and waits for the others.
    void finish();

private:
    /// Waking a thread costs the starter some microseconds, so each helper starts the next.
    static void startHelper(const std::shared_ptr<OvPoolWork> &work);
    /// A thread that comes after the last item touches nothing but this.
    void work();

    const int m_items;
    const std::function<void(int)> m_process;
    std::atomic<int> m_helpersToStart = 0;
    std::atomic<int> m_nextItem = 0;
    std::atomic<int> m_doneItems = 0;
    std::promise<void> m_done;
    const std::future<void> m_allDone = m_done.get_future();
};
