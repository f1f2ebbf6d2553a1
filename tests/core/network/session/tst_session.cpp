/*
 * Plays clients against a server and checks login and refusal, the replies to commands, the data
 * pushed to them, recordings and the lines left in the logs. Tests send raw protocol lines and
 * compare the replies, or fetch the session object through sessionsOf() to watch its signals and
 * its end. Where log files are checked as a whole, the server is destroyed first, because that
 * writes the lines still queued. A session counts against its user until it ends, so several tests
 * log in once more at the end to see whether the mark was kept or freed.
 */
#include "core/network/session/ovserverthread.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"
#include "tests/support/ovtestdisk.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestserver.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

using namespace OvTest;

namespace {

// Lives outside the test class because a Qt message handler is a plain function pointer, so the
// lambda that fills it cannot capture anything.
QString debugLog;

// Sessions are children of the server from connection to destruction, logged in or not. Tests
// therefore wait for this list to fill or to shrink.
QList<OvServerThread *> sessionsOf(const ServerSite &site)
{
    return site.server->findChildren<OvServerThread *>();
}

/// What could end a line of text, start one, or act on a terminal.
const QRegularExpression
    lineBreaker(QStringLiteral("[\\x00-\\x1f\\x7f-\\x9f\\x{2028}\\x{2029}\\x{202a}-\\x{202e}\\x{2066}-\\x{2069}]"));

/// The messages of a server log, in order, after checking that each line is stamped as the server stamps its own.
QStringList messagesOf(const QString &text)
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} >> "));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Text that ends with a line break leaves an empty last piece, and so does an empty log, which
    // gives no messages. Anything else in that place is a line that was not finished.
    if (lines.takeLast() != QString())
        return {QStringLiteral("(an unfinished line)")};
    QStringList messages;
    for (const QString &line : qAsConst(lines)) {
        const QRegularExpressionMatch match = stamp.match(line);
        // A lone carriage return or line feed does not split the text above, so it is still inside
        // the line here and marks it as foreign, as does a missing stamp.
        messages.append(match.hasMatch() && !line.contains(lineBreaker) ? line.mid(match.capturedLength())
                                                                        : QStringLiteral("(foreign line) ") + line);
    }
    return messages;
}

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesNothingBeforeLogin()
    {
        ServerSite site;
        Device *device = site.attach();
        // Attaching may already have written settings, and the check at the end is about writes
        // caused by the client.
        device->writes.clear();
        const auto client = site.connect();
        QVERIFY(waitUntil([&] { return !sessionsOf(site).isEmpty(); }));
        QSignalSpy refusals(sessionsOf(site).first(), &OvServerThread::eventLogError);

        // Up to the last line that is still let pass.
        const QByteArray lines = "*IDN?\nVORA:CTRL:STARTFRQ 5\nSERVER:SHUTDOWN\nnonsense\n";
        // The four lines above and the padding make one less than the limit, so the login that
        // follows is the last line allowed and must still be accepted.
        const int padding = OvServerThread::MaximumLinesBeforeLogin - 1 - lines.count('\n');
        QVERIFY(padding >= 0);
        client->send(lines + QByteArray("VORA:INFO:SERIAL ?\n").repeated(padding));
        QVERIFY(waitUntil([&] { return refusals.size() == OvServerThread::MaximumLinesBeforeLogin - 1; }));
        // Sweeps, a position and a finished set-up would be pushed to a client that is logged in.
        // As the next line received is the answer to the login, none of them went to this one.
        site.pass({-80, -70, -60});
        site.pass({-80, -70, -60});
        Q_EMIT site.server->processor()->gpsData(OvGeoData());
        site.server->currentVorantixSetupCompleted();

        client->send(ServerSite::loginLine("admin"));
        QCOMPARE(client->next(), "AUTHENTICATION:255");
        QVERIFY(device->writes.isEmpty());
    }

    void takesFloodInPortions()
    {
        constexpr int Lines = 10000;
        ServerSite site;
        const auto client = site.connect("reader");
        OvServerThread *session = sessionsOf(site).first();
        QSignalSpy reads(session->socket(), &QTcpSocket::readyRead);
        int commands = 0;
        // Commands are counted by their debug text, so a change of that wording makes the wait
        // below run out.
        connect(session, &OvServerThread::eventLogDefault, this, [&commands](const QString &text) {
            commands += text.startsWith(QLatin1String("#DEBUG# Got command from client"));
        });

        // A command above the reader's level, which is dropped without a reply. A line cut by a read counts twice.
        const QByteArray flood = QByteArray("SERVER:CLIENTS and some bytes..\n").repeated(Lines);
        client->send(flood);
        QVERIFY(waitUntil([&] { return commands >= Lines; }));
        // A line has 32 bytes, so the flood has 320000, and 320000 / 65536 is 4 in whole numbers.
        // At least five reads are asked for, which a server that swallows everything at once would
        // not reach.
        QVERIFY(reads.size() > flood.size() / (64 * 1024));
        QVERIFY(session->isLoggedIn());
    }

    void sendsStrangerAway_data()
    {
        QTest::addColumn<QByteArray>("lines");
        // One MiB of very short lines, against which the size of the logs is measured below.
        QTest::newRow("flood") << QByteArray("x\n").repeated(512 * 1024);
        QTest::newRow("queries")
            << QByteArray("VORA:INFO:SERIAL ?\n").repeated(OvServerThread::MaximumLinesBeforeLogin);
        // The login comes one line too late and must not be carried out; the test sees this when
        // "admin" can still log in afterwards.
        QTest::newRow("a login after them")
            << QByteArray("*IDN?\n").repeated(OvServerThread::MaximumLinesBeforeLogin) + ServerSite::loginLine("admin");
    }

    void sendsStrangerAway()
    {
        QFETCH(QByteArray, lines);
        ServerSite site;
        site.attach();
        const auto stranger = site.connect();
        stranger->send(lines);
        QCOMPARE(stranger->rest(), QByteArray());
        QCOMPARE(site.connect()->logIn("admin"), "AUTHENTICATION:255");

        // Destroying the server brings the queued lines into the files before they are counted.
        site.server.reset();
        const QByteArray errors = readFile(site.path("errors.log"));
        QVERIFY(errors.size() + readFile(site.path("events.log")).size() < 256 * 1024);
        // Refused lines are logged one by one up to the limit and not beyond it, which keeps the
        // logs small however much is sent.
        QCOMPARE(errors.count("access denied"), OvServerThread::MaximumLinesBeforeLogin);
        QCOMPARE(errors.count(QByteArray::number(OvServerThread::MaximumLinesBeforeLogin)
                              + " lines without logging in and is disconnected"),
                 1);
    }

    void refusalEndsSession_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("logged");
        const auto row = [](const char *name, const QByteArray &line, const QByteArray &answer, const char *logged) {
            QTest::newRow(name) << line << answer << QString(logged);
        };
        row("wrong password", "AUTHENTICATION:admin&AD4&00\n", "AUTHENTICATION:0:1\n",
            "'admin' from 127.0.0.1 refused: Access denied: Unknown user or password invalid!");
        // Commands may end with a carriage return, but in a login line it counts as part of the
        // last field, so the right password is refused.
        row("carriage return", ServerSite::loginLine("admin").replace('\n', "\r\n"), "AUTHENTICATION:0:1\n",
            "'admin' from 127.0.0.1 refused: Access denied: Unknown user or password invalid!");
        row("logged in elsewhere", ServerSite::loginLine("reader"), "AUTHENTICATION:0:2\n",
            "'reader' from 127.0.0.1 refused: Access denied: User is already logged in!");
        row("unknown role", ServerSite::loginLine("nobody"), "AUTHENTICATION:-1:0\n",
            "'nobody' from 127.0.0.1 refused: Access denied: Unknown reason!");
        // A line without the fields behind the name is answered with reason 0, and the name is
        // logged as far as it came.
        row("cut", "AUTHENTICATION:adm\n", "AUTHENTICATION:0:0\n",
            "'adm' from 127.0.0.1 refused: Access denied: Unknown reason!");
    }

    void refusalEndsSession()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, answer);
        ServerSite site;
        // Holds the user "reader", without which the row "logged in elsewhere" would be a valid
        // login.
        const auto reader = site.connect("reader");
        const auto client = site.connect();

        // Login and shutdown arrive together with the refused line. The session is over by then,
        // so neither may take effect: the server still listens and "admin" is free.
        client->send(line + ServerSite::loginLine("admin") + "SERVER:SHUTDOWN\n");
        QCOMPARE(client->rest(), answer);
        QVERIFY(site.server->isListening());
        QCOMPARE(site.connect()->logIn("admin"), "AUTHENTICATION:255");
        // The refusal of a second "reader" must not clear the mark of the first one, who is still
        // connected.
        QCOMPARE(site.connect()->logIn("reader"), "AUTHENTICATION:0:2");

        // Both logs keep the refusal, and neither the digest.
        QFETCH(QString, logged);
        site.server.reset();
        for (const char *log : {"events.log", "errors.log"}) {
            const QString text = QString::fromLatin1(readFile(site.path(log)));
            QVERIFY2(text.contains(">> Authentication for " + logged), log);
            // The first half of the check is the text that must be there; this one looks for the
            // start of the digest, which also finds a shortened copy.
            QVERIFY(!text.contains(QLatin1String(ServerSite::digest("reader").left(16))));
        }
    }

    void logsClientTextOnItsOwnLine_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char *title, const QByteArray &name, const char *shown) {
            QTest::newRow(title) << name << QString::fromUtf8(shown);
        };
        row("plain", "eve", "eve");
        row("non-ASCII", "J\xc3\xbcrgen Zo\xc3\xab", "J\xc3\xbcrgen Zo\xc3\xab");
        // The name carries a complete entry of its own behind the carriage return. It has to stay
        // inside the one line, with its quotes escaped.
        row("carriage return", "eve\r2026.12.29T08:00:00.000 >> Authentication for 'admin' from 127.0.0.1 accepted",
            R"(eve\r2026.12.29T08:00:00.000 >> Authentication for \'admin\' from 127.0.0.1 accepted)");
        row("tab, vertical tab, form feed, delete", "a\tb\vc\fd\x7f", R"(a\tb\vc\fd\x7f)");
        row("terminal wipe", "\x1b[2K\x1b[1Geve", R"(\x1b[2K\x1b[1Geve)");
        row("closing quote", "eve' from 10.0.0.9 refused: none", R"(eve\' from 10.0.0.9 refused: none)");
        // The backslash itself is doubled, so an escape typed by the client can be told from one
        // made by the server.
        row("forged escape", R"(eve\' x\r)", R"(eve\\\' x\\r)");
        // The log treats #DEBUG# as a mark that it rewrites or uses to drop a line, so the
        // characters of a name must not form one.
        row("debug mark", "eve #DEBUG#", R"(eve \#DEBUG\#)");
        row("next line", "eve\xc2\x85mallory", R"(eve\u0085mallory)");
        // The byte 9b alone is not valid UTF-8 and is read as Latin-1, which makes it a control
        // character. The literal is split because "2" would otherwise be taken as a further digit
        // of the hex escape.
        row("C1 control read as Latin-1",
            "eve\x9b"
            "2K",
            R"(eve\u009b2K)");
        row("line and paragraph separators",
            "a\xe2\x80\xa8"
            "b\xe2\x80\xa9"
            "c",
            R"(a\u2028b\u2029c)");
        row("bidirectional override and isolate",
            "eve\xe2\x80\xae"
            "nimda\xe2\x81\xa6",
            R"(eve\u202enimda\u2066)");
    }

    void logsClientTextOnItsOwnLine()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        ServerSite site;
        const auto client = site.connect();
        client->send("AUTHENTICATION:" + name + "&AD4&00\n");
        QCOMPARE(client->rest(), "AUTHENTICATION:0:1\n");
        site.server.reset();

        const QString refusal =
            QStringLiteral("Authentication for '%1' from 127.0.0.1 refused: Access denied: Unknown user or password "
                           "invalid!")
                .arg(shown);
        // The event file is written in the encoding of the locale and the error file in Latin-1.
        // The accented letters of the rows exist in both, so the same text is expected from each.
        const QString events = QTextCodec::codecForLocale()->toUnicode(readFile(site.path("events.log")));
        const QString errors = QString::fromLatin1(readFile(site.path("errors.log")));
        for (const QString &text : {events, errors}) {
            const QStringList messages = messagesOf(text);
            QCOMPARE(messages.filter(QStringLiteral("(foreign line)")), QStringList());
            QCOMPARE(messages.filter(QStringLiteral("Authentication for")), QStringList{refusal});
        }
    }

    void escapesCommandsInLogLines()
    {
        ServerSite site;
        site.attach();
        const auto client = site.connect("admin");
        OvServerThread *const session = sessionsOf(site).first();
        QStringList logged;
        // Listens to the session and not to the files, because the log escapes control characters
        // as well and would hide a text that the session passed on raw.
        for (const auto signal : {&OvServerThread::eventLogDefault, &OvServerThread::eventLogError})
            connect(session, signal, this, [&logged](const QString &text) { logged += text; });

        // Three lines, as only the line feed ends one: the SERVER:SDN behind the carriage return
        // belongs to the first and must not run. The third holds a typed backslash, which comes
        // out doubled.
        client->exchange("VORA:CTRL:RBW\x1b]0;title\x07\rSERVER:SDN\nSERVER:CONF\xe2\x80\xa8\n\\u2028\x1b[2K\n");
        QCOMPARE(logged.filter(lineBreaker), QStringList());
        QVERIFY(!logged.filter(QStringLiteral(R"(VORA:CTRL:RBW\x1b]0;title\x07\rSERVER:SDN)")).isEmpty());
        QVERIFY(!logged.filter(QStringLiteral(R"(SERVER:CONF\u2028)")).isEmpty());
        QVERIFY(!logged.filter(QStringLiteral(R"(\\u2028\x1b[2K)")).isEmpty());
    }

    void clearsOnlyItsOwnMark()
    {
        ServerSite site;
        auto first = site.connect("admin2");
        // A second login on the same connection changes the user and frees the first name, as the
        // next line shows.
        QCOMPARE(first->logIn("admin"), "AUTHENTICATION:255");
        QCOMPARE(site.connect()->logIn("admin2"), "AUTHENTICATION:255");

        // Reloading the users forgets who is logged in, so "admin" can log in below a second time
        // while the first session still runs under that name.
        first->exchange("SERVER:RELOAD_USERS");
        QVERIFY(site.server->loadConfigFile(site.path("server.ini")));
        QCOMPARE(first->ask("SERVER:CONFIG"), "AINFO:SERVER:CON:Using port: 2308");

        auto second = site.connect("admin");
        // The mark now belongs to the second session. The first one, in leaving, must not take it
        // away, so a third login is still refused until the second has gone too.
        first.reset();
        QVERIFY(waitUntil([&] { return sessionsOf(site).size() == 1; }));
        QCOMPARE(site.connect()->logIn("admin"), "AUTHENTICATION:0:2");
        second.reset();
        QVERIFY(waitUntil([&] { return sessionsOf(site).isEmpty(); }));
        QCOMPARE(site.connect()->logIn("admin"), "AUTHENTICATION:255");
    }

    void logsNoDigest()
    {
        // Turns on the debug output of the program, so that it is searched along with the two log
        // files.
        QLoggingCategory::setFilterRules(QStringLiteral("ov*.debug=true"));
        const auto previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { debugLog += text; });
        // A failing check returns from the test early, and the guard then still puts back the
        // handler and the filter for the tests that follow.
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });

        ServerSite site;
        const auto client = site.connect();
        QVERIFY(waitUntil([&] { return !sessionsOf(site).isEmpty(); }));
        for (const auto signal : {&OvServerThread::eventLogDefault, &OvServerThread::eventLogError})
            connect(sessionsOf(site).first(), signal, [](const QString &text) { debugLog += text; });

        const QByteArray login = ServerSite::loginLine("admin");
        // Sends the login whole, without its first five characters, behind a blank and glued to
        // another command. In the spoiled forms it is not recognised as a login, and that is where
        // the digest could slip into a log as an unknown command.
        client->send(login.mid(5) + login + ' ' + login + login.mid(5) + "SERV:CFG" + login + "*OPC\n" + login);
        QVERIFY(client->rest().endsWith("AUTHENTICATION:0:2\n"));
        site.server.reset();

        const QString logs =
            debugLog + QString::fromLatin1(readFile(site.path("events.log")) + readFile(site.path("errors.log")));
        // Shows that debug output was caught at all; without this the search for the digest would
        // also succeed on an empty text.
        QVERIFY(logs.contains(QLatin1String("\"*OPC\"")));
        QVERIFY(logs.contains(QLatin1String(">> Authentication for 'admin' successful")));
        QVERIFY(!logs.contains(QLatin1String(ServerSite::digest("admin").left(16))));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QByteArray>("answer");
        const auto row = [](const QByteArray &lines, const QByteArray &answer) {
            // Percent encoding turns control and non-ASCII bytes into printable row names, while
            // blank, colon, star and question mark stay readable.
            QTest::newRow(lines.toPercentEncoding(" :*?")) << lines << answer;
        };
        row("*idn?", "AINFO:VORANTIX:INFO:IDN:,00000");
        row("VORA:INFO:SERIAL?", "AINFO:VORA:INFO:SERIAL:00000");
        row("VORA:INFO:OPTIONS", "AINFO:VORA:INFO:OPTIONS:OP_Q6x_BROADBAND_DETECTOR,OP_Q41_MEMORY_EXTENSION_1MB,"
                                 "OP_Q99_SPECIAL_CALIBRATION_OPTION");
        row("VORA:INFO:MAXHOLD", "AINFO:VORA:INFO:MAXHOLD:0.0 MHz;-170.0 dBm;;");
        // The value ends at the next blank. It is read as UTF-8 and sent back as Latin-1, so the
        // two bytes c3 bc return as fc; the single byte e9 in the next row is not valid UTF-8 and
        // returns unchanged.
        row("VORA:INFO:PROFILE gr\xc3\xbcn more", "AINFO:VORA:INFO:PROFILE:gr\xfcn");
        row("VORA:INFO:PROFILE caf\xe9", "AINFO:VORA:INFO:PROFILE:caf\xe9");
        // The beginning of the name decides, so an odd ending still finds the start frequency.
        // TYPO, below, matches nothing and gets no reply.
        row("VORA:CTRL:STARXYZ ?", "ACMD:1.1:0000:0004:0001:100|ACMD:1.1:0000:0010:StartFrequency:100 MHz");
        // Neither "nan" nor a number too large for a float may reach the device; both are set as
        // 0.
        row("VORA:CTRL:ATTEN nan", "ACMD:1.1:0000:0004:0006:0|ACMD:1.1:0000:0010:AttenuationFactor:0");
        row("VORA:CTRL:ATTEN 1e300", "ACMD:1.1:0000:0004:0006:0|ACMD:1.1:0000:0010:AttenuationFactor:0");
        row("VORA:CTRL:TYPO ?\nVORA:CTRL:TYPO 1\nVORA:INFO:TYPO\nVORA:CALC:TYPO\nSERVER:RESTART", "");
        row("VORA:CALC:PSUP 1", "AINFO:VORA:CALC:PSUP:SuppressionDisabled");
        row("VORA:CALC:TRACE_AVG_BUF_SIZE abc", "AINFO:VORA:CALC:TRACE_AVG_BUF_SIZE:TraceAverageBufferSize:0");
        row("VORA:CALC:TRACE_RST_MAX", "AINFO:VORA:CALC:TRACE_RST_MAX:Resetted Maximum Trace");
        row("VORA:CALC:TRG_REF 1\nVORA:CALC:TRG_REF", "AINFO:VORA:CALC:TRG_REF:Trigger reloaded");
        row("VORA:CALC:RECORD 2\nVORA:CALC:BREC 1", "AINFO:VORA:CALC:BREC:Local recorder is not started");
        row("*OPC?\n\n\n*XYZ", "AINFO:*OPC:Sending sweep data|AINFO:*XYZ:");
        // A second disconnect without a device answers like the first. *IDN? then gets no reply,
        // and *TST reports both states as false.
        row("SERV:DISC\nSERV:DISC\n*IDN?\n*RST\n*TST",
            "AINFO:SERVER:DISCONNECT_DEVICE:|AINFO:SERVER:DISCONNECT_DEVICE:|AINFO:*RST:Reconnect Vorantix|"
            "AINFO:*TST:Vorantix connected:false|Vorantix is sweeping:false|");
        row("SERV:DISC\nVORA:CALC:TRACE_CUR\nVORA:CALC:RECORD", "AINFO:SERVER:DISCONNECT_DEVICE:");
        // The carriage return is dropped from the replies, but it stands behind the question mark
        // of the last command, which is therefore not removed and makes *OPC? a name without a
        // text.
        row("VORA:INFO:SER\r\n*ESE\r\n*OPC?\r",
            "AINFO:VORA:INFO:SER:00000|AINFO:*ESE:Event status enable (NOOP on server)|AINFO:*OPC?:");
        // The number in brackets is split off when a blank follows it, so here the whole line is
        // unknown. Its "%1" must come back untouched and not be filled in as a placeholder.
        row("[3]VORA:CTRL:RBW %1", "AINFO:Received UNKNOWN command: [3]VORA:CTRL:RBW %1|");
    }

    void answers()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QByteArray, answer);
        ServerSite site;
        site.attach()->featureBits = FeatureMemoryExpansion | FeatureBroadband | FeatureSpecialCalibration;
        // Replies are joined with "|", so a bar at the end of an expected text belongs to the
        // reply itself.
        QCOMPARE(site.connect("admin")->exchange(lines).join('|'), answer);
    }

    void readOnlyUserChangesNothing()
    {
        ServerSite site;
        // Gives the profile command below something to apply, so that its silence is due to the
        // level of the user and not to a missing file.
        site.write("profiles/p.profile", "<profile id='p'><begin>150 MHz</begin></profile>");
        Device *device = site.attach();
        device->writes.clear();
        const auto reader = site.connect("reader");

        QCOMPARE(reader->exchange("VORA:CTRL:STARTFRQ 5\nVORA:CTRL:SWEEPING 0\nVORA:CTRL:SWPRST 1\nVORA:CALC:RECORD 1\n"
                                  "VORA:CALC:SWP_PROF p\nVORA:CALC:PSUP 1\n*RST\n*TST\n*CLS\nSERVER:CLIENTS\n"
                                  "SERVER:DISC\nSERVER:RECO\nSERVER:SDN now"),
                 QByteArrayList());
        QCOMPARE(site.server->device(), device);
        QVERIFY(device->writes.isEmpty() && device->isSweeping());
        // The hold gets its start time from a reset, so an invalid time shows that the sweep reset
        // was not carried out.
        QVERIFY(!site.server->maximumHold().since.isValid());

        QCOMPARE(reader->exchange("VORA:CTRL:RBW").size(), 2);
        const QByteArrayList list = reader->exchange("SERVER:COMMANDS");
        QCOMPARE(list.size(), 1);
        QVERIFY(list.first().contains("<br> VORANTIX:CTRL:DETECTOR   [?|value]<br>"));
    }

    void takesLinesAsTheyCome()
    {
        ServerSite site;
        const auto client = site.connect("admin");
        client->send("*OP");
        // What a read brings is handled at once, even without a line end, so "*OP" is answered as
        // a command of its own.
        QCOMPARE(client->next(), "AINFO:*OP:");
        // The text has eleven bytes with a NUL among them, hence the explicit length. *ESE is
        // answered and nothing comes for the text behind the NUL.
        client->send(QByteArray("*ESE\0\n*ESR\n", 11));
        QCOMPARE(client->next(), "AINFO:*ESE:Event status enable (NOOP on server)");
        QCOMPARE(client->exchange(), QByteArrayList());

        OvServerThread *session = sessionsOf(site).first();
        // The session's own farewell text, sent back by the client, must not end the session.
        client->exchange(session->disconnectNotice().toLatin1());
        QVERIFY(session->isLoggedIn());
        // The result is number, command and value, and what follows the value is left out. Without
        // brackets the number is "0", and two blanks in a row leave the value empty.
        QCOMPARE(session->validateCommand("[3] A:B 1000 x]y"), (QStringList{"3", "A:B", "1000"}));
        QCOMPARE(session->validateCommand("A:B  1"), (QStringList{"0", "A:B", ""}));
    }

    void answersEachFileRequestOnce()
    {
        ServerSite site;
        Device *device = site.attach();
        const auto client = site.connect("admin");
        // 30.9 asks for file 30. The requests for 0 and "inf" are not noted, so the file 0
        // reported below gets no answer.
        client->exchange("VORA:CTRL:READ_FILE 30.9\nVORA:CTRL:RFILE 7\nVORA:CTRL:RFILE 0\nVORA:CTRL:RFILE inf");

        // File 99 was not asked for, and 30 is reported twice but asked for once, so one answer
        // with the bytes in hex is due. The failed read of file 7 is told as text.
        for (const int file : {0, 99, 30, 30})
            Q_EMIT device->fileReadFinished(ushort(file), "\x01\xab", 0);
        Q_EMIT device->fileReadFinished(7, {}, 1);
        QCOMPARE(client->exchange(),
                 (QByteArrayList{"ACMD:1.0:0000:0004:2030:01ab",
                                 "AINFO:Failed to read file 7 from VORANTIX! Errorcode 1 (File not found)"}));
    }

    void appliesProfilesOfItsFolderOnly()
    {
        ServerSite site;
        const QByteArray profile = "<profile id='p'><label>Band</label><begin>150 MHz</begin></profile>";
        site.write("profiles/p.profile", profile);
        // The same valid content one folder higher, so a refusal of "../outside" can be due to its
        // place alone.
        site.write("outside.profile", profile);
        site.write("profiles/anonymous.profile", "<profile><begin>150 MHz</begin></profile>");
        Device *device = site.attach();
        const auto client = site.connect("admin");

        QVERIFY(client->ask("VORA:CALC:SWP_PROF ../outside").endsWith(":Profile ../outside does not exist on KTM"));
        QVERIFY(client->ask("VORA:CALC:SWP_PROF anonymous").endsWith(":Profile anonymous does not exist on KTM"));
        QVERIFY(client->ask("VORA:CALC:SWP_PROF").endsWith(":Custom profile"));
        QVERIFY(client->ask("VORA:CALC:SWP_PROF p").endsWith(":Applied profile p"));
        QCOMPARE(device->values.value(OvVar::StartFrequency), 150.0f);

        // Applying a profile again loads a new object, and the one before has to be gone by the
        // time the answer is there.
        const QPointer<OvProfile> first = site.server->processor()->profile();
        client->ask("VORA:CALC:SWP_PROF p");
        QVERIFY(!first);
        QVERIFY(client->ask("VORA:CALC:SWP_PROF").endsWith(":Band"));
    }

    void followsTheNextDevice()
    {
        ServerSite site;
        const auto early = site.connect("admin");
        const auto asking = site.connect("reader");
        site.attach();
        // This query makes the session one that is told about variables. That has to carry over to
        // the device attached next, while the session that never asked gets nothing.
        asking->exchange("VORA:CTRL:RBW ?");

        Device *device = site.attach();
        early->exchange();
        asking->exchange();
        device->getVariable(OvVar::SweepTime);
        QCOMPARE(early->exchange(), QByteArrayList());
        QCOMPARE(asking->exchange().value(1), "ACMD:1.1:0000:0010:SweepTime:100 ms");

        // Of the three sweeps two are complete, those with -70 and -60; the one with -50 waits for
        // a successor. With the position that makes three lines.
        for (const double level : {-70, -60, -50})
            site.pass({-80, level, -80});
        Q_EMIT site.server->processor()->gpsData(OvGeoData());
        const QByteArrayList pushed = early->exchange();
        QCOMPARE(pushed.size(), 3);
        QVERIFY(pushed.at(0).endsWith("$-80#-70#-80$100.000000 MHz#150.000000 MHz#200.000000 MHz"));
        QVERIFY(pushed.at(1).contains("$-80#-60#-80$"));
        QVERIFY(pushed.at(2).startsWith("GPSDATA:1.0:0000:"));
    }

    void dropsClientThatDoesNotRead()
    {
        ServerSite site;
        site.attach();
        const auto stuck = site.connect("reader");
        // The client takes in next to nothing, so what the server sends piles up on the server's
        // side.
        stuck->socket.setReadBufferSize(1);
        const auto healthy = site.connect("admin");
        QVERIFY(site.server->startLocalRecording(OvRecordingController::REC_SINGLE));

        const QPointer<OvServerThread> session = sessionsOf(site).first();
        const QString mebibyte(1024 * 1024, QLatin1Char('x'));
        // Fills up while another MiB still fits within the limit. The session is still logged in
        // then, and it is the sweep passed below that goes beyond the limit.
        while (session->socket()->bytesToWrite() + mebibyte.size() <= OvServerThread::MaximumUnsentBytes)
            session->write(mebibyte);
        QVERIFY(session->isLoggedIn());
        site.pass({-80, -70, -60});
        site.pass({-80, -70, -60});
        QVERIFY(!session->isLoggedIn());

        QVERIFY(healthy->next().startsWith("ASWEEP"));
        QVERIFY(waitUntil([&] { return !session; }));
        // The recording belongs to the server, so losing one client must neither stop it nor hold
        // up the sweeps of the others.
        QVERIFY(site.server->recorderIsStarted());
        site.server.reset();
        QVERIFY(readFile(site.path("errors.log")).contains("does not read its data"));
    }

    void recordsUntilBoundary()
    {
        ServerSite site;
        const QString previous = QDir::currentPath();
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        // Recordings are created in the current folder, so the test moves into its own one and the
        // guard moves back.
        QDir::setCurrent(site.folder.path());
        const auto client = site.connect("admin");
        OvServerThread *session = sessionsOf(site).first();
        QVERIFY(!session->startRecording(true));

        site.attach();
        // Starting again while a recording runs succeeds without opening a second file.
        QVERIFY(session->startRecording(true) && session->startRecording(true));
        QCOMPARE(QDir().entryList({"*_recorded.zdr"}).size(), 1);
        client->send("VORA:CTRL:RBW 3\n");
        // A new bandwidth changes the shape of the sweeps, so the recording ends, and the client
        // is told of that before it gets the new set-up.
        QCOMPARE(client->next("AINFO"), "AINFO:SweepProcessor Boundary Changed: current Recording will be STOPPED!");
        QVERIFY(client->next("DEVICE_SETUP").contains("#3:3#"));

        // A stop that the disk refuses is told as it is, and a later one completes the file.
        QVERIFY(session->startRecording(true));
        // Two recordings exist by now, and sorted by name the newer one comes last.
        const QString latest = QDir().entryList({"*_recorded.zdr"}, QDir::Files, QDir::Name).constLast();
        {
            // Limits files to the present size of the recording, so its closing part cannot be
            // written. The limit ends with the block, and the stop after it completes the file.
            const FileSizeLimit full(QFileInfo(latest).size());
            client->send("VORA:CTRL:RBW 1\n");
            QCOMPARE(client->next("AINFO"), "AINFO:SweepProcessor Boundary Changed: current Recording could not be "
                                            "STOPPED (File too large), it takes no more sweeps until a stop completes "
                                            "it!");
        }
        QVERIFY(!session->startRecording(false));
        QVERIFY(readFile(latest).endsWith("</ZynDataRecording>\n"));
    }
};

OV_TEST_MAIN(SessionTest)

#include "tst_session.moc"
