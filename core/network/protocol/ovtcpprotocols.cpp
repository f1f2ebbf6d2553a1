#include "core/network/protocol/ovtcpprotocols.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/protocol/ovservercommands.h"
#include "core/network/protocol/ovtcpfields_p.h"
#include "core/sweep/ovsweep.h"
#include "core/values/ovgeodata.h"

#include <QLocale>

using namespace OvTcp;

namespace {

constexpr int SweepFrequencyDecimals = 6;

QString line(const QStringList &fields)
{
    return fields.join(FieldSeparator) + LineEnd;
}

QString sweepTime(const QDateTime &time)
{
    return QLocale::c().toString(time, QStringLiteral("hh-mm-ss.zzz dd.MM.yyyy"));
}

QString keyed(const char *key, const QString &value)
{
    return QString::fromLatin1(key) + SectionSeparator + value;
}

QString axes(float x, float y, float z)
{
    return real(x) + ItemSeparator + real(y) + ItemSeparator + real(z);
}

QString unitOfVariable(const OvVorantixDevice &device, const QString &name)
{
    if (name.endsWith(QLatin1String("Frequency")))
        return device.scaleHintSuffix();
    if (name.endsWith(QLatin1String("Time")))
        return QStringLiteral("ms");
    return {};
}

} // namespace

OvTcpProtocols::OvTcpProtocols(QObject *parent)
    : QObject(parent)
{
}

QString OvTcpProtocols::authErrorString(int code)
{
    switch (code) {
    case AuthUnknownReason:
        return QStringLiteral("Access denied: Unknown reason!");
    case AuthInvalidUser:
        return QStringLiteral("Access denied: Unknown user or password invalid!");
    case AuthAlreadyLoggedIn:
        return QStringLiteral("Access denied: User is already logged in!");
    default:
        return {};
    }
}

QString OvTcpProtocols::informationPackage(QString text, QString command)
{
    return command.isEmpty() ? line({InformationKind, text}) : line({InformationKind, command, text});
}

QString OvTcpProtocols::commandPackage(int deviceId, int type, QString id, QString text, QString version)
{
    return line({CommandKind, version, fourDigits(deviceId), fourDigits(type), id, text});
}

QString OvTcpProtocols::variablePackage(OvVorantixDevice *device, unsigned short vid, float value)
{
    if (!device)
        return {};
    const int deviceId = device->chipinfo().index;
    const QString name = device->variableName(vid);
    const QString number = real(value);
    const QString withUnit = QStringLiteral("%1 %2").arg(number, unitOfVariable(*device, name)).trimmed();
    return commandPackage(deviceId, NumericAnswer, fourDigits(vid), number, VariableVersion)
           + commandPackage(deviceId, NamedAnswer, name, withUnit, VariableVersion);
}

QString OvTcpProtocols::filePackage(int deviceId, quint16 fileId, const QByteArray &data)
{
    return commandPackage(deviceId, NumericAnswer, QString::number(OvServerCommands::ReadFile + fileId),
                          QString::fromLatin1(data.toHex()), DataVersion);
}

QString OvTcpProtocols::sweepBody(const OvSweep &sweep, OvFrequency::Unit unit, int decimals)
{
    QStringList levels;
    QStringList frequencies;
    levels.reserve(sweep.size());
    frequencies.reserve(sweep.size());
    for (const OvMeasurementValue &point : sweep) {
        levels.append(real(point.value));
        frequencies.append(frequency(point.frequency, unit, decimals));
    }
    const QStringList sections{sweepTime(sweep.startTime()), sweepTime(sweep.stopTime()), levels.join(ItemSeparator),
                               frequencies.join(ItemSeparator)};
    return sections.join(SectionSeparator);
}

QStringList OvTcpProtocols::sweepDataPackage(int deviceId, const OvSweep &sweep, QString version,
                                             OvFrequency::Unit unit)
{
    const QString body = sweepBody(sweep, unit, SweepFrequencyDecimals);
    const int partCount = (body.size() + SweepPartLength - 1) / SweepPartLength;
    QStringList lines;
    for (int part = 0; part < partCount; ++part) {
        lines.append(line({SweepKind, version, fourDigits(deviceId), fourDigits(part + 1), fourDigits(partCount),
                           body.mid(part * SweepPartLength, SweepPartLength)}));
    }
    return lines;
}

QString OvTcpProtocols::gpsDataPackage(int deviceId, const OvGeoData &record, QString version)
{
    return line({
        GpsKind,
        version,
        fourDigits(deviceId),
        keyed("Time", record.time.toString(Qt::ISODate).replace(FieldSeparator, Substitute)),
        keyed("Satellites", QString::number(record.satellites)),
        keyed("Latitude", real(record.latitude)),
        keyed("Longitude", real(record.longitude)),
        keyed("Elevation", real(record.elevation)),
        keyed("Course", real(record.course)),
        keyed("Speed", real(record.speed)),
        keyed("Compass", axes(record.compassX, record.compassY, record.compassZ)),
        keyed("Tilt", axes(record.tiltX, record.tiltY, record.tiltZ)),
        keyed("Gyro", axes(record.gyroX, record.gyroY, record.gyroZ)),
        keyed("Pressure", real(record.barometer)),
    });
}

QByteArray OvTcpProtocols::authenticationPackage(QString first, QString second)
{
    return line({AuthenticationKind, first + ItemSeparator + second}).toLatin1();
}

QString OvTcpProtocols::deviceIdentificationPackage()
{
    return {};
}

#include "moc_ovtcpprotocols.cpp"
