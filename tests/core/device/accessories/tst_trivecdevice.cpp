/*
 * Checks the control of an antenna switch cascade over HTTP and the search for such a switch by
 * UDP. FakeSwitch plays the switch: it notes the path of each request, applies the query to its
 * state and answers with a status page. The tests compare the requests noted with what
 * OvTrivecDevice reports afterwards. The discovery test needs no server and sends datagrams to a
 * local socket instead.
 */
#include "core/device/accessories/ovtrivecdevice.h"
#include "core/device/accessories/ovtrivecdiscovery_p.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <QUrlQuery>

namespace {

class FakeSwitch : public QTcpServer
{
public:
    FakeSwitch()
    {
        // Without a port number the system picks a free one, which the tests pass on through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *client = nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [this, client] { serve(client); });
        });
    }

    QStringList requests;
    // Maps element names of the status page to their text, such as "switch16" to "1". A test may
    // fill or clear it to play a switch in another state.
    QMap<QString, QString> state;
    /// Served in place of the page of the state, where set.
    QByteArray page;

private:
    void serve(QTcpSocket *client)
    {
        // A request can arrive in pieces. Peeking leaves them in the buffer until the blank line
        // that ends the header is there.
        if (!client->peek(client->bytesAvailable()).endsWith("\r\n\r\n"))
            return;
        // The second word of "GET /status.xml HTTP/1.1" is the path with its query.
        requests << QString::fromLatin1(client->readAll().split(' ').value(1));
        const QUrlQuery query{QUrl(requests.last())};
        // The state changes before the page is built, so the answer to a select request already
        // shows the new port.
        if (query.hasQueryItem("port"))
            state["switch" + query.queryItemValue("switch")] = query.queryItemValue("port");
        if (query.hasQueryItem("automode"))
            state["rotation"] = query.queryItemValue("automode");

        QString values;
        for (auto it = state.cbegin(); it != state.cend(); ++it)
            values += QStringLiteral("<%1>%2</%1>").arg(it.key(), it.value());
        // The connection stays open: Qt may repeat a request whose answer comes with a close.
        const QByteArray page =
            this->page.isNull() ? "<page><response>" + values.toLatin1() + "</response></page>" : this->page;
        client->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page);
    }
};

} // namespace

class TrivecDeviceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchesAntennas()
    {
        FakeSwitch server;
        OvTrivecDevice device(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(device.activateAntenna(13));
        QCOMPARE(device.getActiveAntenna(), 13);
        QVERIFY(device.activateAntenna(13));
        // With eight ports to a switch, antenna 13 is 1 * 8 + 5: the second stage, addressed as
        // 16, goes to port 1, and switch 01 to port 5. Activating it again sends no further select
        // request.
        QCOMPARE(server.requests,
                 QStringList({"/select.cgi?switch=16&port=1", "/select.cgi?switch=01&port=5", "/status.xml"}));

        QVERIFY(device.activateRotation(true));
        QCOMPARE(device.getRotationMode(), 1);
        QVERIFY(device.disableRotation());
        QCOMPARE(device.getRotationMode(), 0);
    }

    void sizesTheCascadeByApplicationName()
    {
        const QString name = QCoreApplication::applicationName();
        // The name applies to the whole process, and a failed check leaves the function early, so
        // a guard restores it for the later tests.
        const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationName(name); });
        QCoreApplication::setApplicationName("host_16");
        FakeSwitch server;
        OvTrivecDevice device(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(device.activateAntenna(63));
        // Sixteen ports to a switch now: 63 is 3 * 16 + 15.
        QCOMPARE(server.requests.last(), QStringLiteral("/select.cgi?switch=03&port=15"));
        QCOMPARE(device.getActiveAntenna(), 63);
    }

    void refusesWhatDoesNotExist()
    {
        FakeSwitch server;
        OvTrivecDevice device(QHostAddress::LocalHost, server.serverPort());
        // Ports run from 0 to 7 here. Antenna 16 would need a first-stage switch 2, as 16 / 8 = 2,
        // but only antennas up to 15 are accepted. A refusal must come before any request is sent.
        QVERIFY(!device.setPort(0, 8));
        QVERIFY(!device.setPort(0, -1));
        QVERIFY(!device.setPort(OvTrivecDevice::ThirdStage, 0));
        QVERIFY(!device.activateAntenna(-1));
        QVERIFY(!device.activateAntenna(16));
        QVERIFY(!device.activateAntenna(2048));
        QCOMPARE(server.requests, QStringList());
    }

    void keepsTheLastStateOfAnEmptyPage()
    {
        FakeSwitch server;
        OvTrivecDevice device(QHostAddress::LocalHost, server.serverPort());
        QCOMPARE(device.getActiveAntenna(), -1);
        server.state["switch16"] = "1";
        // The second stage alone does not tell the antenna: the port of the switch it leads to is
        // still unknown.
        QCOMPARE(device.getActiveAntenna(), -1);
        server.state.clear();
        QVERIFY(!device.updateStatusXml());
        // A page without values counts as a failed update and must not wipe the port read before.
        QCOMPARE(device.getSelectedPort(OvTrivecDevice::SecondStage), 1);
    }

    void refusesAStatusPageNestedTooDeeply()
    {
        // The check itself runs in a child process, as nesting of this depth could exhaust the
        // stack and would then take the whole test run with it.
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesAStatusPageNestedTooDeeply"));
            return;
        }
        FakeSwitch server;
        server.page = OvTest::deepBehind("<page><response>", 100'000);
        OvTrivecDevice device(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(!device.updateStatusXml());
        QCOMPARE(device.getActiveAntenna(), -1);
    }

    void givesUpOnASilentSwitch()
    {
        // The connection is established, but nothing is ever answered, so only the time limit can
        // end the wait.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        OvTrivecDevice device(QHostAddress::LocalHost, silent.serverPort());
        QNetworkAccessManager network;
        QVERIFY(!device.waitForReply(network.get(device.makeRequest("status.xml")), 50));
    }

    void discoveryIgnoresItsOwnEcho()
    {
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::Any));
        const auto sendFrom = [&](const char *address, const QByteArray &bytes) {
            QUdpSocket sender;
            sender.bind(QHostAddress(address));
            sender.writeDatagram(bytes, QHostAddress::LocalHost, listener.localPort());
        };
        // The datagrams queue up in the listener in this order. The first two come from own
        // addresses and the third is empty, so all three have to be passed over.
        sendFrom("127.0.0.1", "echo on an interface");
        sendFrom("127.0.1.1", "echo on the host name's address");
        sendFrom("127.0.0.8", "");
        sendFrom("127.0.0.9", "a switch");
        QCOMPARE(OvTrivecDiscovery::firstForeignSender(listener, {QHostAddress("127.0.1.1")}, 20000).toString(),
                 QStringLiteral("127.0.0.9"));
        // The queue is empty now, so the short time limit runs out and a null address is returned.
        QVERIFY(OvTrivecDiscovery::firstForeignSender(listener, {}, 10).isNull());
    }
};

OV_TEST_MAIN(TrivecDeviceTest)
#include "tst_trivecdevice.moc"
