#pragma once

#include "core/network/protocol/ovtcpdata.h"

/// One ACMD line: the value of a variable or the contents of a file.
class OVCORE_EXPORT OvTcpCmd : public OvTcpData
{
public:
    OvTcpCmd() = default;
    /// Parses \a line, which has no line end.
    explicit OvTcpCmd(QString line);

    void parseString(QString line);

    int commandType = 0; ///< An OvTcpProtocols::AnswerType.
    int id = 0;          ///< The variable id, or OvServerCommands::ReadFile plus a file id; 0 for a named value.
    QString text;        ///< The value, or the file's bytes in hexadecimal.
};
