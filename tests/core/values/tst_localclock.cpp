#include "core/values/ovlocalclock.h"
#include "tests/support/ovtestmain.h"

#include <QScopeGuard>

#include <ctime>

class LocalClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesWhatQtGives_data();
    void givesWhatQtGives();
};

void LocalClockTest::givesWhatQtGives_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("from"); ///< in UTC
    QTest::addColumn<int>("hours");
    const auto utc = [](const char *text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); };
    QTest::newRow("into summer time") << QByteArray("Europe/Berlin") << utc("2024-03-30T00:00:00Z") << 60;
    QTest::newRow("out of summer time") << QByteArray("Europe/Berlin") << utc("2024-10-26T00:00:00Z") << 60;
    QTest::newRow("half an hour back") << QByteArray("Australia/Lord_Howe") << utc("2024-04-06T00:00:00Z") << 60;
    QTest::newRow("half an hour on") << QByteArray("Australia/Lord_Howe") << utc("2024-10-05T00:00:00Z") << 60;
    QTest::newRow("two hours back") << QByteArray("Asia/Magadan") << utc("2014-10-24T12:00:00Z") << 60;
    QTest::newRow("a day left out") << QByteArray("Pacific/Apia") << utc("2011-12-28T12:00:00Z") << 60;
    QTest::newRow("no change") << QByteArray("Europe/Berlin") << utc("2024-06-01T00:00:00Z") << 30;
    QTest::newRow("before the years of time_t") << QByteArray("Europe/Berlin") << utc("1969-12-31T00:00:00Z") << 60;
    QTest::newRow("after the years of time_t") << QByteArray("Europe/Berlin") << utc("2037-12-30T00:00:00Z") << 60;
}

void LocalClockTest::givesWhatQtGives()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, from);
    QFETCH(int, hours);
    const auto restoreZone = qScopeGuard([] {
        qputenv("TZ", "UTC");
        tzset();
    });
    qputenv("TZ", zone);
    tzset();

    // Moments in odd steps, each as the local time that Qt makes of it, which in a repeated hour knows its side, and
    // as the one that Qt makes of its date and time; and the local times in the same steps, in a gap as well.
    constexpr qint64 StepMsecs = (7 * 60 + 13) * 1000 + 7;
    OvLocalClock clock;
    const QDateTime firstLocal = from.toLocalTime();
    const QDateTime wallStart(firstLocal.date(), firstLocal.time(), Qt::UTC);
    for (qint64 step = 0; step * StepMsecs < hours * 3600 * 1000; ++step) {
        const QDateTime moment = from.addMSecs(step * StepMsecs).toLocalTime();
        const QDateTime rebuilt(moment.date(), moment.time());
        const QDateTime wall = wallStart.addMSecs(step * StepMsecs);
        const QDateTime local(wall.date(), wall.time());
        for (const QDateTime &time : {moment, rebuilt, local}) {
            // Where a change of offset without summer time repeats a local time, Qt takes the side that it took
            // last; asked right after the clock, it starts where the clock left off.
            const qint64 read = clock.toMSecsSinceEpoch(time);
            QCOMPARE(read, time.toMSecsSinceEpoch());
        }
    }
}

OV_TEST_MAIN(LocalClockTest)
#include "tst_localclock.moc"
