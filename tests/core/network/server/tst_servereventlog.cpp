/*
 * Checks that the event log queues its lines and writes them to the event file and the error file
 * when it is flushed, ticked by its timer or destroyed. Tests log a few lines and read the files
 * back with messagesIn(), which folds the time stamps so that whole contents can be compared.
 */
#include "core/network/server/ovservereventlog.h"
#include "tests/support/ovtestmain.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

/// The content of a log file, with each well-formed stamp shortened to "|".
QString messagesIn(const QString &path)
{
    static const QRegularExpression stamp(R"(\d{4}\.\d\d\.\d\dT\d\d:\d\d:\d\d\.\d{3} >> )");
    return QString::fromLatin1(OvTest::readFile(path)).replace(stamp, "|");
}

} // namespace

class ServerEventLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendsQueuedLinesToTheirFiles();
    void discardsWithoutAFile();
    void keepsWritingAfterIdlePeriods();
};

void ServerEventLogTest::appendsQueuedLinesToTheirFiles()
{
    const QTemporaryDir folder;
    const QString events = OvTest::writeFile(folder.filePath("events.log"), "earlier\r\n");
    const QString errors = folder.filePath("new/folder/errors.log");
    {
        OvServerEventLog log(events, errors);
        log.start();
        log.log("a #DEBUG# b #DEBUG#");
        // The error file holds Latin-1: µ has a place there, € has none and is written as a
        // question mark.
        log.logError(QString::fromUtf8("µ €"));
        QCOMPARE(messagesIn(errors), QString());
        QVERIFY(log.hasMessages());
        QVERIFY(!log.hasMessages());
        QCOMPARE(messagesIn(errors), QString::fromUtf8("|Error-Log started!\r\n|µ ?\r\n"));

        // Set once "a" is out, which therefore stays with its marks reduced to DEBUG, while "c" is
        // dropped as a whole.
        log.dropDebugLines = true;
        log.log("c #DEBUG#");
        log.log(QString::fromUtf8("one\r\nmessage\u2028\x1b[2K"));
        log.log("last");
    }
    // Nothing flushes the lines queued last; destroying the log at the end of the block has to
    // write them.
    QCOMPARE(messagesIn(events),
             "earlier\r\n|Default-Log started!\r\n|a DEBUG b DEBUG\r\n|one\\r\\nmessage\\u2028\\x1b[2K\r\n"
             "|last\r\n");
}

void ServerEventLogTest::discardsWithoutAFile()
{
    const QTemporaryDir folder;
    // Neither file can be opened, as /dev/null is no folder, and lines logged meanwhile do not
    // turn up in the files set later.
    OvServerEventLog log(QString(), "/dev/null/errors.log");
    log.log("lost");
    log.logError("lost");
    log.setLogFiles(folder.filePath("events.log"), folder.filePath("errors.log"));
    log.dequeueMessages();
    QCOMPARE(messagesIn(folder.filePath("events.log")), "|Default-Log started!\r\n");
    QCOMPARE(messagesIn(folder.filePath("errors.log")), "|Error-Log started!\r\n");
}

void ServerEventLogTest::keepsWritingAfterIdlePeriods()
{
    const QTemporaryDir folder;
    const QString events = folder.filePath("events.log");
    OvServerEventLog log(events, QString());
    auto *timer = log.findChild<QTimer *>();
    timer->setInterval(1);
    int periods = 0;
    connect(timer, &QTimer::timeout, this, [&periods] { ++periods; });
    QTRY_VERIFY(periods > 2);
    log.log("late");
    QTRY_VERIFY(messagesIn(events).endsWith("|late\r\n"));
}

OV_TEST_MAIN(ServerEventLogTest)
#include "tst_servereventlog.moc"
