/*
 * Queues stamped lines for an event log and an error log and appends them to their files in
 * batches. Writing is triggered by a timer, by a full queue, by a line whose file is not open, by
 * hasMessages() and by destruction. Each of these goes through dequeueMessages(), which empties
 * both queues.
 */
#include "core/network/server/ovservereventlog.h"

#include "core/network/server/ovserversupport_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTimer>

namespace {

constexpr int WriteIntervalMsecs = 10000;
/// Anybody who can connect can cause lines, faster than memory could hold them for a whole interval.
constexpr int MaximumQueuedLines = 4096;

/// One log file and the lines that wait for it.
struct Log
{
    bool open(const QString &fileName)
    {
        file.close();
        if (fileName.isEmpty())
            return false;
        QDir().mkpath(QFileInfo(fileName).path());
        file.setFileName(fileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    // Only an open file is worth waiting for. Without one the caller flushes at once, which
    // discards the line instead of letting the queue grow; with one, the 4096th queued line
    // triggers the write.
    bool mayWait() const { return file.isOpen() && queue.size() < MaximumQueuedLines; }

    // The queue is emptied even when the file cannot take the text.
    void writeQueue(const QTextCodec *codec, bool dropDebugLines)
    {
        const QLatin1String debugMark("#DEBUG#");
        QString text;
        while (!queue.isEmpty()) {
            QString line = queue.dequeue();
            if (!dropDebugLines || !line.contains(debugMark))
                text += line.replace(debugMark, QLatin1String("DEBUG")) + QLatin1Char('\n');
        }
        if (file.isWritable() && !text.isEmpty())
            file.write(codec->fromUnicode(text));
    }

    QFile file;
    QQueue<QString> queue;
};

} // namespace

class OvServerEventLogPrivate
{
public:
    Log events;
    Log errors;
    QTimer *writeTimer = nullptr;
};

OvServerEventLog::OvServerEventLog(QString defaultLog, QString errorLog, QObject *parent)
    : QThread(parent)
    , d(std::make_unique<OvServerEventLogPrivate>())
{
    d->writeTimer = new QTimer(this);
    d->writeTimer->setInterval(WriteIntervalMsecs);
    d->writeTimer->setSingleShot(true);
    connect(d->writeTimer, &QTimer::timeout, this, &OvServerEventLog::dequeueMessages);
    d->writeTimer->start();

    setLogFiles(defaultLog, errorLog);
}

OvServerEventLog::~OvServerEventLog()
{
    wait();
    dequeueMessages();
}

// Lines still queued go to the new file, since the old one is closed without writing them.
void OvServerEventLog::setLogFiles(const QString &defaultLog, const QString &errorLog)
{
    if (d->events.open(defaultLog))
        log(QStringLiteral("Default-Log started!"));
    if (d->errors.open(errorLog))
        logError(QStringLiteral("Error-Log started!"));
}

void OvServerEventLog::log(QString msg)
{
    log(std::move(msg), d->events.queue);
    if (!d->events.mayWait())
        dequeueMessages();
}

void OvServerEventLog::logError(QString msg)
{
    log(std::move(msg), d->errors.queue);
    if (!d->errors.mayWait())
        dequeueMessages();
}

// The '\r' added here and the '\n' from writeQueue() together end the line.
void OvServerEventLog::log(QString msg, QQueue<QString> &queue)
{
    const QString stamp =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy.MM.ddThh:mm:ss.zzz"));
    // One message is one line, whatever its text holds.
    queue.enqueue(stamp + QLatin1String(" >> ") + OvServer::oneLogLine(msg) + QLatin1Char('\r'));
}

// More than a query: it writes what is pending. True tells that there were lines, not that they
// reached a file.
bool OvServerEventLog::hasMessages()
{
    if (d->events.queue.isEmpty() && d->errors.queue.isEmpty())
        return false;
    dequeueMessages();
    return true;
}

// The timer is single-shot and goes on only through the restart here, so an early write puts the
// next timed one a full interval away.
void OvServerEventLog::dequeueMessages()
{
    d->errors.writeQueue(QTextCodec::codecForName("ISO-8859-1"), dropDebugLines);
    d->events.writeQueue(QTextCodec::codecForLocale(), dropDebugLines);
    d->writeTimer->start();
}

// The thread itself has no work; lines are written in the thread that calls, or in the timer's.
void OvServerEventLog::run() {}

#include "moc_ovservereventlog.cpp"
