#include "core/network/protocol/ovtcpdata.h"

#include "core/network/protocol/ovtcpfields_p.h"

QStringList OvTcpData::parseHeader(const QString &line)
{
    constexpr int FieldCount = 6;

    QStringList fields = line.split(OvTcp::FieldSeparator);
    m_complete = fields.size() >= FieldCount;
    while (fields.size() < FieldCount)
        fields.append(QString());

    m_packageType = fields.takeFirst();
    m_protocolVersion = fields.takeFirst();
    m_deviceId = fields.takeFirst().toInt();
    return fields;
}
