#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QObject>
#include <QStringList>

class OvGeoData;
class OvSweep;
class OvVorantixDevice;

/// Writes the packages of the text protocol between the network server and its clients.
///
/// Every package comes back finished, with its line end, and travels as Latin-1. Nothing is escaped.
/// OvTcpCmd and OvTcpSweep read packages; OvTcpDeviceSetup writes and reads DEVICE_SETUP.
class OVCORE_EXPORT OvTcpProtocols : public QObject
{
    Q_OBJECT

public:
    /// The level of a login. A user list may give any number, so compare by threshold.
    enum AuthenticationState : qint32 {
        UnknownRole = -1,
        NotAuthenticated = 0,
        LoggedIn = 1,        ///< The lowest level that is admitted.
        ReadOnlyUser = 16,   ///< The lowest level that may read the device.
        Administrator = 255, ///< The lowest level that may change the device and steer the server.
    };

    /// Why a login was refused.
    enum AuthenticationError : int { AuthUnknownReason = 0, AuthInvalidUser = 1, AuthAlreadyLoggedIn = 2 };

    /// The type field of an ACMD package.
    enum AnswerType : int {
        NumericAnswer = 4, ///< A variable by its id, or a file.
        NamedAnswer = 10,  ///< A variable by its name, with its unit.
    };

    // The first field of each kind of package.
    static constexpr QLatin1String AuthenticationKind{"AUTHENTICATION", 14};
    static constexpr QLatin1String InformationKind{"AINFO", 5};
    static constexpr QLatin1String CommandKind{"ACMD", 4};
    static constexpr QLatin1String SweepKind{"ASWEEP", 6};
    static constexpr QLatin1String GpsKind{"GPSDATA", 7};
    static constexpr QLatin1String DeviceSetupKind{"DEVICE_SETUP", 12};

    /// The version that sweeps, GPS records and file answers carry.
    static constexpr QLatin1String DataVersion{"1.0", 3};
    /// The version that variable values carry.
    static constexpr QLatin1String VariableVersion{"1.1", 3};

    /// The most characters of a sweep's body that one ASWEEP line holds.
    static constexpr int SweepPartLength = 30000;

    explicit OvTcpProtocols(QObject *parent = nullptr);

    /// The text of an AuthenticationError; empty for any other \a code.
    static QString authErrorString(int code);

    /// An AINFO package that answers \a command, or a notice if that is empty.
    static QString informationPackage(QString text, QString command = QString());
    /// One ACMD line; \a type is an AnswerType.
    static QString commandPackage(int deviceId, int type, QString id, QString text, QString version);
    /// The two ACMD lines that report a variable of \a device: by id, then by name and with its unit.
    static QString variablePackage(OvVorantixDevice *device, unsigned short vid, float value);
    /// The ACMD line that carries the contents of a device file.
    static QString filePackage(int deviceId, quint16 fileId, const QByteArray &data);
    /// The ASWEEP lines of \a sweep in their order. With NoUnit each frequency picks its own unit.
    static QStringList sweepDataPackage(int deviceId, const OvSweep &sweep, QString version, OvFrequency::Unit unit);
    /// One GPSDATA line with the raw fields of \a record.
    static QString gpsDataPackage(int deviceId, const OvGeoData &record, QString version);

    /// "start$stop$level#level$frequency#frequency", as ASWEEP packages and trace answers carry a
    /// sweep. \a unit and \a decimals are as for OvFrequency::formatString().
    static QString sweepBody(const OvSweep &sweep, OvFrequency::Unit unit, int decimals);

    /// "AUTHENTICATION:first#second". The server does not take this form as a login.
    static QByteArray authenticationPackage(QString first, QString second);
    /// Empty: the protocol has no such package.
    static QString deviceIdentificationPackage();
};
