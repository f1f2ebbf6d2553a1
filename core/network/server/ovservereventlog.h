#pragma once

#include "core/ovcore_export.h"

#include <QQueue>
#include <QThread>

#include <memory>

class OvServerEventLogPrivate;

/// The network server's two text logs: one of ordinary events, one of errors.
///
/// Messages are stamped with the local time and queued. Each is written on one line: what could end the line or act
/// on a terminal is written as an escape (see OvServer::oneLogLine()). The queues are written every ten seconds, when
/// one has grown long, by hasMessages() and on destruction. A log that has no file discards its messages.
/// All work happens in the thread that owns the object; starting it as a thread changes nothing.
class OVCORE_EXPORT OvServerEventLog : public QThread
{
    Q_OBJECT

public:
    /// See setLogFiles().
    OvServerEventLog(QString defaultLog, QString errorLog, QObject *parent = nullptr);
    ~OvServerEventLog() override;

    /// Appends to these files from now on, creating them and their folders as needed. An empty name,
    /// or a file that cannot be opened, leaves that log without one.
    void setLogFiles(const QString &defaultLog, const QString &errorLog);

    /// Whether lines that contain "#DEBUG#" are dropped. Otherwise the mark is written as "DEBUG".
    bool dropDebugLines = false;

public Q_SLOTS:
    void log(QString msg);
    void logError(QString msg);
    /// Writes the queued lines, and returns whether there were any.
    bool hasMessages();
    /// Writes the queued lines.
    void dequeueMessages();

protected:
    void run() override;

private:
    static void log(QString msg, QQueue<QString> &queue);

    const std::unique_ptr<OvServerEventLogPrivate> d;
};
