#include "core/network/protocol/ovtcpcmd.h"

OvTcpCmd::OvTcpCmd(QString line)
{
    parseString(line);
}

void OvTcpCmd::parseString(QString line)
{
    QStringList fields = parseHeader(line);
    commandType = fields.takeFirst().toInt();
    id = fields.takeFirst().toInt();
    text = fields.takeFirst();
}
