#pragma once

#include "core/ovcore_export.h"

#include <QThread>

/// Base of the library's I/O threads: one that may be destroyed while it runs.
///
/// This is the last resort. A subclass whose run() uses its own members must end the thread and
/// wait for it in its own destructor.
class OVCORE_EXPORT OvThread : public QThread
{
    Q_OBJECT

public:
    explicit OvThread(QObject *parent = nullptr);
    /// Waits up to ten seconds for the thread to end, then terminates it.
    ~OvThread() override;
};
