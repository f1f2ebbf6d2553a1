#include "core/network/protocol/ovservercommands.h"
#include "core/network/session/ovserverthread.h"
#include "tests/support/ovtestdevice.h"
#include "tests/support/ovtestmain.h"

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

/// The rows of the table whose header is "| word | alias | id | name | lines | no name on |".
QList<Row> variableTable()
{
    QList<Row> rows;
    bool inTable = false;
    for (const QString &line : pageText().split(QLatin1Char('\n'))) {
        if (line == QLatin1String("| word | alias | id | name | lines | no name on |")) {
            inTable = true;
            continue;
        }
        if (!inTable || line.startsWith(QLatin1String("|---")))
            continue;
        if (!line.startsWith(QLatin1Char('|')))
            break;
        const QStringList cells = line.split(QLatin1Char('|'));
        Row row;
        row.word = unquoted(cells.value(1));
        row.whole = row.word.endsWith(QChar(0x2020));
        row.word.remove(QChar(0x2020));
        row.alias = unquoted(cells.value(2));
        row.id = cells.value(3).trimmed().toInt();
        row.name = cells.value(4).contains(QLatin1Char('`')) ? unquoted(cells.value(4)) : QString();
        row.lines = cells.value(5).trimmed().split(QLatin1String(", "));
        row.unnamedOn = cells.value(6).trimmed().split(QLatin1String(", "));
        rows.append(row);
    }
    return rows;
}

} // namespace

/// What the protocol page says of the commands, against the server's own tables.
class ProtocolPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheDeviceVariables_data();
    void namesTheDeviceVariables();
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

void ProtocolPageTest::saysWhenAStrangerIsSentAway()
{
    const QString sentence = QStringLiteral("after %1 lines that are not a login");
    QVERIFY(pageProse().contains(sentence.arg(OvServerThread::MaximumLinesBeforeLogin)));
}

OV_TEST_MAIN(ProtocolPageTest)
#include "tst_protocolpage.moc"
