#pragma once

#include <QObject>
#include <QVector>

#include <utility>

namespace Ov {

/// Ends the \a connections and forgets them.
inline void disconnectAll(QVector<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : std::exchange(connections, {}))
        QObject::disconnect(connection);
}

} // namespace Ov
