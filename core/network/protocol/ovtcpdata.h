#pragma once

#include "core/ovcore_export.h"

#include <QStringList>

/// The header that ACMD and ASWEEP packages share: "type:version:device id".
///
/// In every package a field that is missing or no number reads as empty or 0.
class OVCORE_EXPORT OvTcpData
{
public:
    QString packageType() const { return m_packageType; }
    int deviceId() const { return m_deviceId; }
    QString protocolVersion() const { return m_protocolVersion; }

    /// Whether everything that its kind of package consists of was there.
    bool isComplete() const { return m_complete; }

protected:
    /// Takes the header from \a line and returns the fields after it, filled up to three.
    QStringList parseHeader(const QString &line);

    QString m_packageType;
    int m_deviceId = 0;
    QString m_protocolVersion;
    bool m_complete = false;
};
