#include "core/device/accessories/ovtrivecdevice.h"
#include "core/device/accessories/ovtrivecdiscovery_p.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace {

constexpr quint16 DiscoveryPort = 30303;
constexpr int MaxAnswerSize = 190;

/// A socket that listens on any address reports IPv4 senders as IPv4-mapped IPv6 addresses.
QHostAddress unmapped(const QHostAddress &address)
{
    const QHostAddress ipv4(address.toIPv4Address());
    return address.isEqual(ipv4, QHostAddress::ConvertV4MappedToIPv4) ? ipv4 : address;
}

void bindForDiscovery(QUdpSocket &socket, const QList<QHostAddress> &hostAddresses)
{
    for (const QHostAddress &address : hostAddresses) {
        const bool onNetwork = address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
        if (onNetwork && socket.bind(address, DiscoveryPort))
            return;
    }
    socket.bind(QHostAddress::Any, DiscoveryPort);
}

} // namespace

QHostAddress OvTrivecDiscovery::firstForeignSender(QUdpSocket &socket, const QList<QHostAddress> &hostAddresses,
                                                   int msecs)
{
    const QDeadlineTimer deadline(qMax(0, msecs));
    const QList<QHostAddress> own = hostAddresses + QNetworkInterface::allAddresses();
    while (!deadline.hasExpired()) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        const QNetworkDatagram datagram = socket.receiveDatagram(MaxAnswerSize);
        const QHostAddress sender = unmapped(datagram.senderAddress());
        if (!datagram.data().isEmpty() && datagram.senderPort() > 0 && !own.contains(sender))
            return sender;
    }
    return {};
}

QHostAddress OvTrivecDevice::udpDiscovery(int msecs)
{
    const QList<QHostAddress> hostAddresses = QHostInfo::fromName(QHostInfo::localHostName()).addresses();
    QUdpSocket socket;
    bindForDiscovery(socket, hostAddresses);
    socket.writeDatagram(QByteArrayLiteral("Discovery: Who is out there?\n"), QHostAddress::Broadcast, DiscoveryPort);
    return OvTrivecDiscovery::firstForeignSender(socket, hostAddresses, msecs);
}
