#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QMap>
#include <QStringList>
#include <QVector>

#include <optional>

class OvVorantixDevice;

/// The DEVICE_SETUP package, in which the server describes its device.
struct OVCORE_EXPORT OvTcpDeviceSetup
{
    struct Variable
    {
        QString key; ///< The id in decimal, or the name.
        float value = 0.0f;
    };

    // The classes that a server announces.
    static constexpr QLatin1String K5Class{"OvK5VorantixDevice", 18};
    static constexpr QLatin1String ZUK4Class{"OvZUK4VorantixDevice", 20};
    static constexpr QLatin1String ZUClass{"OvZUVorantixDevice", 18};
    static constexpr QLatin1String ZLClass{"OvZLVorantixDevice", 18};

    /// The finished line for \a device with the variable values of \a environment. Characters of
    /// \a profile and of the device's texts that would end their section or item become "_".
    static QString package(const OvVorantixDevice &device, const QString &profile,
                           const QMap<quint16, float> &environment);

    /// Reads \a line, which has no line end. Malformed sections and variables are skipped.
    static OvTcpDeviceSetup parseString(const QString &line);

    QString className = QStringLiteral("OvVorantixDevice");
    quint16 features = 0;
    OvFrequency calibratedFrequency;
    QStringList information;
    std::optional<QString> profile;
    QVector<Variable> variables;
};
