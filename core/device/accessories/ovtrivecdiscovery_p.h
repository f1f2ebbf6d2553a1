#pragma once

#include "core/ovcore_export.h"

#include <QHostAddress>
#include <QList>

class QUdpSocket;

namespace OvTrivecDiscovery {

/// The sender of the first datagram within \a msecs that comes neither from one of this machine's
/// interfaces nor from \a hostAddresses; else a null address. Exported for the tests.
OVCORE_EXPORT QHostAddress firstForeignSender(QUdpSocket &socket, const QList<QHostAddress> &hostAddresses, int msecs);

} // namespace OvTrivecDiscovery
