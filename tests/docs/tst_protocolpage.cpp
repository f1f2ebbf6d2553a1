#include "core/network/protocol/ovservercommands.h"
#include "core/network/session/ovserverthread.h"
#include "tests/support/ovtestdevice.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestserver.h"

#include <QFile>

namespace {

const QString Control = QStringLiteral("VORANTIX:CTRL:");

/// A row of the page's table of device variables.
struct Row
{
    QString word;
    bool whole = false; ///< marked †: not taken by its first four letters
    QString alias;
    int id = 0;
    QString name;
    QStringList lines;
    QStringList unnamedOn;
};

QString unquoted(QString cell)
{
    return cell.remove(QLatin1Char('`')).trimmed();
}

QString pageText()
{
    QFile page(QFINDTESTDATA("../../docs/protocol.md"));
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the protocol page");
    return QString::fromUtf8(page.readAll());
}

/// The page's prose with its line breaks taken out, so that a sentence is found however it is wrapped.
QString pageProse()
{
    return pageText().simplified();
}

/// The cells of each row of the table that begins with \a header, the empty cells at both ends left out.
QList<QStringList> table(const QString &header)
{
    QList<QStringList> rows;
    bool inTable = false;
    for (const QString &line : pageText().split(QLatin1Char('\n'))) {
        if (line == header) {
            inTable = true;
            continue;
        }
        if (!inTable || line.startsWith(QLatin1String("|---")))
            continue;
        if (!line.startsWith(QLatin1Char('|')))
            break;
        QStringList cells = line.split(QLatin1Char('|'));
        rows.append(cells.mid(1, cells.size() - 2));
    }
    if (rows.isEmpty())
        qFatal("the protocol page has no table %s", qPrintable(header));
    return rows;
}

QStringList lineNames(const QString &cell)
{
    return cell.trimmed().split(QLatin1String(", "));
}

/// The rows of the table of device variables.
QList<Row> variableTable()
{
    QList<Row> rows;
    for (const QStringList &cells : table(QStringLiteral("| word | alias | id | name | lines | no name on |"))) {
        Row row;
        row.word = unquoted(cells.value(0));
        row.whole = row.word.endsWith(QChar(0x2020));
        row.word.remove(QChar(0x2020));
        row.alias = unquoted(cells.value(1));
        row.id = cells.value(2).trimmed().toInt();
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
    for (const QByteArray &item : setup.mid(setup.lastIndexOf('$') + 1).split('#')) {
        if (!item.isEmpty())
            ids.append(item.left(item.indexOf(':')).toInt());
    }
    return ids;
}

} // namespace

/// What the protocol page says of the commands, against the server's own tables.
class ProtocolPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheDeviceVariables_data();
    void namesTheDeviceVariables();
    void namesTheVariablesOfTheReads_data() { namesTheDeviceVariables_data(); }
    void namesTheVariablesOfTheReads();
    void listsWhatAReaderMayChange();
    void saysWhenAStrangerIsSentAway();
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
        QVERIFY2(takesFourLetters != row.whole || row.word.size() <= 4, qPrintable(row.word));
        const bool named = !row.name.isEmpty() && !row.unnamedOn.contains(lineName);
        QCOMPARE(device.variableName(vid_t(row.id)), named ? row.name : QString());
    }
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
    site.server->currentVorantixSetupCompleted();
    const QList<int> read = variablesOf(client->next("DEVICE_SETUP"));

    QList<int> words;
    for (const Row &row : variableTable()) {
        if (row.lines.contains("all") || row.lines.contains(lineName))
            words.append(row.id);
    }
    QList<int> others;
    for (const QStringList &cells : table(QStringLiteral("| id | name | lines |"))) {
        if (!lineNames(cells.value(2)).contains(lineName))
            continue;
        const int id = cells.value(0).toInt();
        others.append(id);
        QVERIFY2(read.contains(id), qPrintable(cells.value(1)));
        QCOMPARE(device->variableName(vid_t(id)), unquoted(cells.value(1)));
    }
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
        QVERIFY2(reader->exchange(command.toLatin1()).value(0).startsWith("AINFO:" + word + ':'), qPrintable(command));
    }
}

void ProtocolPageTest::saysWhenAStrangerIsSentAway()
{
    const QString sentence = QStringLiteral("after %1 lines that are not a login");
    QVERIFY(pageProse().contains(sentence.arg(OvServerThread::MaximumLinesBeforeLogin)));
}

OV_TEST_MAIN(ProtocolPageTest)
#include "tst_protocolpage.moc"
