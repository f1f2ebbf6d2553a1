/*
 * Holds docs/protocol.md to what the server does: the page's tables and sentences are read as data
 * and compared with the command table, the device classes, the replies to clients and the error
 * log. The helpers go from the whole text to table(), which cuts out one table by its header line,
 * and from there to typed rows, ids or patterns. The tests that need a running server build a
 * fresh site, connect a client and wait for its messages, so that each step is over before the
 * next begins. A changed header, word or constant on either side fails the run.
 */
#include "core/device/discovery/ovvorantixfactory.h"
#include "core/device/ovhardwareids.h"
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/network/protocol/ovservercommands.h"
#include "core/network/session/ovserverthread.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestdevice.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestserver.h"
#include "tests/support/scriptedanalyser.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The page's words leave this prefix out. Tests put it in front for a lookup and cut it off the
// served commands.
const QString Control = QStringLiteral("VORANTIX:CTRL:");

/// A row of the page's table of device variables.
struct Row
{
    QString word;
    bool whole = false; ///< marked †: not taken by its first four letters
    // Empty where the cell is blank; the alias is then not looked up.
    QString alias;
    int id = 0;
    // Empty where the cell holds no code span; the device must then give an empty name too.
    QString name;
    // Names of device lines, or the single entry "all".
    QStringList lines;
    // Lines on which the device has no name for the variable although the row gives one.
    QStringList unnamedOn;
};

QString unquoted(QString cell)
{
    // The cell is a copy because remove() edits in place. Trimming comes last, so spaces on either
    // side of the backticks go as well.
    return cell.remove(QLatin1Char('`')).trimmed();
}

QString pageText()
{
    // The path is looked up from the test's source folder. Text mode turns CRLF into a plain line
    // feed, which table() needs to compare whole lines with a header.
    QFile page(QFINDTESTDATA("../../docs/protocol.md"));
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the protocol page");
    return QString::fromUtf8(page.readAll());
}

/// The page's prose with its line breaks taken out, so that a sentence is found however it is wrapped.
QString pageProse()
{
    // Runs of white space become one space, so a sentence that is looked for must be written with
    // single spaces.
    return pageText().simplified();
}

/// The cells of each row of the table that begins with \a header, the empty cells at both ends left out.
QList<QStringList> table(const QString &header)
{
    QList<QStringList> rows;
    bool inTable = false;
    for (const QString &line : pageText().split(QLatin1Char('\n'))) {
        // The header must equal the whole line, down to its spaces.
        if (line == header) {
            inTable = true;
            continue;
        }
        if (!inTable || line.startsWith(QLatin1String("|---")))
            continue;
        // The first line that is no row ends the search, so a later table with the same header is
        // not read.
        if (!line.startsWith(QLatin1Char('|')))
            break;
        // "| a | b |" splits into four parts, the first and last empty; mid(1, 2) keeps " a " and
        // " b ". A row must therefore end with a bar, or its last cell is lost. Cells keep their
        // outer spaces.
        QStringList cells = line.split(QLatin1Char('|'));
        rows.append(cells.mid(1, cells.size() - 2));
    }
    // Stopping here keeps a test that loops over the rows from passing without having checked one.
    if (rows.isEmpty())
        qFatal("the protocol page has no table %s", qPrintable(header));
    return rows;
}

QStringList lineNames(const QString &cell)
{
    // A blank cell gives a list of one empty string, which matches no line name.
    return cell.trimmed().split(QLatin1String(", "));
}

/// The rows of the table of device variables.
QList<Row> variableTable()
{
    QList<Row> rows;
    for (const QStringList &cells : table(QStringLiteral("| word | alias | id | name | lines | no name on |"))) {
        Row row;
        row.word = unquoted(cells.value(0));
        // The dagger must follow the word directly: the word is trimmed before the mark is
        // removed, so a space between them would stay in it.
        row.whole = row.word.endsWith(QChar(0x2020));
        row.word.remove(QChar(0x2020));
        row.alias = unquoted(cells.value(1));
        row.id = cells.value(2).trimmed().toInt();
        // Plain text in this cell is a remark, not a name, and counts as no name.
        row.name = cells.value(3).contains(QLatin1Char('`')) ? unquoted(cells.value(3)) : QString();
        row.lines = lineNames(cells.value(4));
        row.unnamedOn = lineNames(cells.value(5));
        rows.append(row);
    }
    return rows;
}

/// The ids of the variables that a DEVICE_SETUP package holds.
QList<int> variablesOf(const QByteArray &setup)
{
    QList<int> ids;
    // The items follow the last '$', parted by '#', each with its id before a ':'. "x$12:5#13:7#"
    // gives 12 and 13; the empty item behind the last '#' is skipped, since it would read as id 0.
    for (const QByteArray &item : setup.mid(setup.lastIndexOf('$') + 1).split('#')) {
        if (!item.isEmpty())
            ids.append(item.left(item.indexOf(':')).toInt());
    }
    return ids;
}

/// The code spans of \a cell.
QStringList codeIn(const QString &cell)
{
    QStringList spans;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("`([^`]+)`")).globalMatch(cell);
    while (it.hasNext())
        spans.append(it.next().captured(1));
    return spans;
}

/// Matches the lines that \a text stands for, in which each "<name>" stands for any text.
QRegularExpression linesOf(const QString &text)
{
    // Splitting has to come before escaping, which would put backslashes into the placeholders and
    // hide them. "open <name> failed" becomes "open .+ failed", anchored at both ends, so a
    // placeholder needs at least one character and a part of a line is no match.
    QStringList parts = text.split(QRegularExpression(QStringLiteral("<[a-z]+>")));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QLatin1String(".+"))));
}

/// The lines of \a site's error log from \a since on, without their times.
QStringList errorLogSince(const OvTest::ServerSite &site, const QDateTime &since)
{
    QFile log(site.path("errors.log"));
    // A log that cannot be opened counts as one without lines.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QString stampFormat = QStringLiteral("yyyy.MM.ddThh:mm:ss.zzz");
    const QLatin1String separator(" >> ");
    QStringList lines;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        const QDateTime stamp = QDateTime::fromString(text.section(separator, 0, 0), stampFormat);
        // Every device that is attached is asked for its firmware history, whatever became of the one before.
        const QString message = text.section(separator, 1);
        // Both times have milliseconds, so a line written in the same millisecond as the start
        // still counts.
        if (stamp >= since && message != QLatin1String("Vorantix history empty..."))
            lines.append(message);
    }
    return lines;
}

/// What becomes of the server's device.
enum class Fate { Reopened, NotReopened, SimulatedNotReopened, Lost };

} // namespace

/// What the protocol page says of the commands, against the server's own tables.
class ProtocolPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheDeviceVariables_data();
    void namesTheDeviceVariables();
    // Qt Test finds the data function by the test's name, so this forward lets the second test run
    // over the same rows.
    void namesTheVariablesOfTheReads_data() { namesTheDeviceVariables_data(); }
    void namesTheVariablesOfTheReads();
    void listsWhatAReaderMayChange();
    void saysWhenAStrangerIsSentAway();
    void saysWhatTheErrorLogTellsOfTheDevice_data();
    void saysWhatTheErrorLogTellsOfTheDevice();
};

void ProtocolPageTest::namesTheDeviceVariables_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("lineName");
    QTest::newRow("ZUK4") << int(VorantixZUK4) << "ZUK4";
    QTest::newRow("ZL") << int(VorantixZL) << "ZL";
    QTest::newRow("ZU") << int(VorantixZU) << "ZU";
    QTest::newRow("K5") << int(VorantixK5) << "K5";
}

void ProtocolPageTest::namesTheDeviceVariables()
{
    QFETCH(int, line);
    QFETCH(QString, lineName);
    // The server gives a K5 analyser the words of the ZUK4 line.
    const OvServerCommands commands{line == VorantixK5 ? VorantixZUK4 : VorantixDeviceType(line)};
    // The device keeps its real type while a K5 borrows the commands, so the page must list for K5
    // the same words as for ZUK4, yet with the names a K5 device gives.
    const OvTest::Device device{VorantixDeviceType(line)};

    QStringList served;
    for (const QString &command : commands.commandList()) {
        if (command.startsWith(Control))
            served.append(command.mid(Control.size()));
    }

    QStringList listed;
    for (const Row &row : variableTable()) {
        if (!row.lines.contains("all") && !row.lines.contains(lineName))
            continue;
        listed.append(row.word);
        QCOMPARE(int(commands.variableIdByCommand(Control + row.word)), row.id);
        if (!row.alias.isEmpty())
            QCOMPARE(int(commands.variableIdByCommand(Control + row.alias)), row.id);
        const bool takesFourLetters = int(commands.variableIdByCommand(Control + row.word.left(4))) == row.id;
        // For a word longer than four letters, exactly one may hold: its first four letters lead
        // to the id, or it is marked. Were STARTFRQ unmarked, STAR would have to give its id.
        // Shorter words are their own first four letters, so they pass either way.
        QVERIFY2(takesFourLetters != row.whole || row.word.size() <= 4, qPrintable(row.word));
        const bool named = !row.name.isEmpty() && !row.unnamedOn.contains(lineName);
        QCOMPARE(device.variableName(vid_t(row.id)), named ? row.name : QString());
    }
    // Sorting takes the order out of the comparison, but a word missing, extra or listed twice on
    // one side still fails.
    served.sort();
    listed.sort();
    QCOMPARE(listed, served);
}

void ProtocolPageTest::namesTheVariablesOfTheReads()
{
    QFETCH(int, line);
    QFETCH(QString, lineName);
    OvTest::ServerSite site;
    const OvTest::Device *device = site.attach(VorantixDeviceType(line));
    const auto client = site.connect("admin");
    // The test calls the handler itself, with the client already connected, and then reads the ids
    // from the DEVICE_SETUP package.
    site.server->currentVorantixSetupCompleted();
    const QList<int> read = variablesOf(client->next("DEVICE_SETUP"));

    QList<int> words;
    for (const Row &row : variableTable()) {
        if (row.lines.contains("all") || row.lines.contains(lineName))
            words.append(row.id);
    }
    QList<int> others;
    for (const QStringList &cells : table(QStringLiteral("| id | name | lines |"))) {
        // This table has no "all"; a row counts only where it names the line.
        if (!lineNames(cells.value(2)).contains(lineName))
            continue;
        const int id = cells.value(0).toInt();
        others.append(id);
        QVERIFY2(read.contains(id), qPrintable(cells.value(1)));
        QCOMPARE(device->variableName(vid_t(id)), unquoted(cells.value(1)));
    }
    // Each id that is sent must stand in exactly one of the two tables. A word whose id is not
    // sent is no failure here.
    for (const int id : read)
        QVERIFY2(words.contains(id) != others.contains(id), qPrintable(QString::number(id)));
}

void ProtocolPageTest::listsWhatAReaderMayChange()
{
    OvTest::ServerSite site;
    site.attach();
    const auto reader = site.connect("reader");
    for (const QStringList &cells : table(QStringLiteral("| command | for every client |"))) {
        const QString command = unquoted(cells.value(0)).replace(QLatin1String("<name>"), QLatin1String("x"));
        const QByteArray word = command.section(QLatin1Char(' '), 0, 0).toLatin1();
        // A cell "SAVE <name>" is sent as "SAVE x" and must be answered first with "AINFO:SAVE:".
        // Without a reply value(0) is empty and the check fails.
        QVERIFY2(reader->exchange(command.toLatin1()).value(0).startsWith("AINFO:" + word + ':'), qPrintable(command));
    }
}

void ProtocolPageTest::saysWhenAStrangerIsSentAway()
{
    const QString sentence = QStringLiteral("after %1 lines that are not a login");
    // Only the wording is compared: the number comes from the server's constant, so changing that
    // alone fails the test.
    QVERIFY(pageProse().contains(sentence.arg(OvServerThread::MaximumLinesBeforeLogin)));
}

void ProtocolPageTest::saysWhatTheErrorLogTellsOfTheDevice_data()
{
    QTest::addColumn<int>("fate");
    QTest::addColumn<QStringList>("rows"); ///< the beginnings of the rows on the page that tell of it
    const QString opensAgain = QStringLiteral("the device opens again");
    const QStringList lost = {QStringLiteral("the device cannot be opened again"),
                              QStringLiteral("then, without a device")};
    QTest::newRow("reopened") << int(Fate::Reopened) << QStringList(opensAgain);
    QTest::newRow("USB chip that does not open again") << int(Fate::NotReopened) << lost;
    QTest::newRow("simulated analyser") << int(Fate::SimulatedNotReopened) << lost;
    QTest::newRow("unplugged in use") << int(Fate::Lost) << QStringList("a device fails in use");
}

void ProtocolPageTest::saysWhatTheErrorLogTellsOfTheDevice()
{
    QFETCH(int, fate);
    QFETCH(QStringList, rows);
    FakeFtdiDriver driver;
    FakeFtdiChip &chip = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-Q", "S1");
    ScriptedAnalyser analyser(VorantixZUK4);
    analyser.attachTo(chip.channel());
    OvTest::ServerSite site;
    const auto client = site.connect("admin");
    // The pointer turns null when the device is destroyed, which the wait further down relies on.
    const QPointer<OvVorantixDevice> device(Fate(fate) == Fate::SimulatedNotReopened
                                                ? new OvPreviewVorantixDevice(VorantixZUK4)
                                                : OvVorantixFactory::openFirstVorantix());
    site.server->connectDevice(device);
    // Waiting for the setup keeps the connecting itself before the start time taken next.
    QVERIFY(!client->next("DEVICE_SETUP").isNull());

    const QDateTime since = QDateTime::currentDateTime();
    switch (Fate(fate)) {
    case Fate::Reopened:
        client->send("*RST\n");
        QVERIFY(!client->next("AINFO:SERVER:RECONNECT_VORANTIX").isNull());
        break;
    case Fate::Lost:
        chip.unplug();
        QVERIFY(!client->next("AINFO:Shutting down Server!").isNull());
        break;
    case Fate::NotReopened:
        // The chip must refuse to open before the reset is sent; from there on both cases take the
        // same path.
        chip.channel().fail("open", FT_DEVICE_NOT_OPENED);
        Q_FALLTHROUGH();
    case Fate::SimulatedNotReopened:
        client->ask("*RST");
        // The commands below must meet a server without a device, so its end is awaited first.
        QVERIFY(OvTest::waitUntil([&] { return !device; }));
        QCOMPARE(client->exchange("*TST\n*IDN?\nVORA:INFO:SER?\nVORA:CTRL:STARTFRQ?\nVORA:CALC:TRACE_CUR?").value(0),
                 "AINFO:*TST:Vorantix connected:false");
        break;
    }
    // The server goes before the log is read, so that what it writes while closing is included.
    site.server.reset();
    const QStringList written = errorLogSince(site, since);
    // One for each of the four device commands.
    if (Fate(fate) == Fate::NotReopened || Fate(fate) == Fate::SimulatedNotReopened)
        QCOMPARE(written.count(QStringLiteral("Couldn't find a connected device")), 4);

    QStringList told;
    for (const QStringList &cells : table(QStringLiteral("| when | the error log gets |"))) {
        const QString when = cells.value(0).trimmed();
        // One case may draw on several rows of the page; their code spans are gathered into one
        // list.
        if (std::any_of(rows.cbegin(), rows.cend(), [&](const QString &row) { return when.startsWith(row); }))
            told += codeIn(cells.value(1));
    }
    // The two loops check both directions: no line goes unnamed, and no named text stays
    // unwritten. Order and number of the lines do not matter.
    for (const QString &line : written) {
        const bool named = std::any_of(told.cbegin(), told.cend(),
                                       [&](const QString &text) { return linesOf(text).match(line).hasMatch(); });
        QVERIFY2(named, qPrintable(QStringLiteral("the page does not name: ") + line));
    }
    for (const QString &text : told) {
        const bool seen = std::any_of(written.cbegin(), written.cend(),
                                      [&](const QString &line) { return linesOf(text).match(line).hasMatch(); });
        QVERIFY2(seen, qPrintable(QStringLiteral("the server did not write: ") + text));
    }
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
OV_TEST_MAIN(ProtocolPageTest)
#include "tst_protocolpage.moc"
