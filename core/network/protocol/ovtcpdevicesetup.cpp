#include "core/network/protocol/ovtcpdevicesetup.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/protocol/ovtcpfields_p.h"
#include "core/network/protocol/ovtcpprotocols.h"

using namespace OvTcp;

namespace {

constexpr char ClassKey[] = "class";
constexpr char FeaturesKey[] = "features";
constexpr char CalibratedFrequencyKey[] = "freqCalibrated";
constexpr char InformationKey[] = "info";
constexpr char ProfileKey[] = "profile";

constexpr int CalibratedFrequencyDecimals = 3;

QString announcedClass(const OvVorantixDevice &device)
{
    // Newest first: an analyser answers to the older generations of its line too.
    if (device.isDeviceType(VorantixK5))
        return OvTcpDeviceSetup::K5Class;
    if (device.isDeviceType(VorantixZUK4))
        return OvTcpDeviceSetup::ZUK4Class;
    if (device.isDeviceType(VorantixZU))
        return OvTcpDeviceSetup::ZUClass;
    return OvTcpDeviceSetup::ZLClass;
}

/// Keeps a free text from opening a section or a package of its own.
QString confined(QString text)
{
    return text.replace(SectionSeparator, Substitute)
        .replace(LineEnd, Substitute)
        .replace(QLatin1Char('\r'), Substitute);
}

QString informationItems(QStringList texts)
{
    if (texts.isEmpty())
        return QStringLiteral("na#na#na#na#na#na#na#na#na");
    for (QString &text : texts)
        text = confined(text).replace(ItemSeparator, Substitute);
    return texts.join(ItemSeparator);
}

QString environmentItems(const QMap<quint16, float> &environment)
{
    QStringList items;
    for (auto it = environment.begin(); it != environment.end(); ++it)
        items.append(QString::number(it.key()) + FieldSeparator + real(it.value()));
    return items.join(ItemSeparator);
}

QString section(const char *key, const QString &value)
{
    return QString::fromLatin1(key) + FieldSeparator + value;
}

void readSection(OvTcpDeviceSetup &setup, const QString &key, const QString &value)
{
    const auto keyIs = [&key](const char *name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (keyIs(ClassKey))
        setup.className = value;
    else if (keyIs(FeaturesKey))
        setup.features = quint16(value.toUInt());
    else if (keyIs(CalibratedFrequencyKey))
        setup.calibratedFrequency = OvFrequency(value);
    else if (keyIs(InformationKey))
        setup.information = value.split(ItemSeparator);
    else if (keyIs(ProfileKey))
        setup.profile = value;
}

} // namespace

QString OvTcpDeviceSetup::package(const OvVorantixDevice &device, const QString &profile,
                                  const QMap<quint16, float> &environment)
{
    const QStringList sections{
        section(ClassKey, announcedClass(device)),
        section(FeaturesKey, QString::number(quint16(device.features()))),
        section(CalibratedFrequencyKey,
                frequency(device.calibratedFrequencyMaximum(), device.frequencyUnit(), CalibratedFrequencyDecimals)),
        section(InformationKey, informationItems(device.manufacturerInformation())),
        section(ProfileKey, confined(profile)),
        environmentItems(environment),
    };
    return QString(OvTcpProtocols::DeviceSetupKind) + FieldSeparator + sections.join(SectionSeparator) + LineEnd;
}

OvTcpDeviceSetup OvTcpDeviceSetup::parseString(const QString &line)
{
    QStringList sections = line.mid(OvTcpProtocols::DeviceSetupKind.size() + 1).split(SectionSeparator);
    const QStringList environment = sections.takeLast().split(ItemSeparator);

    OvTcpDeviceSetup setup;
    for (const QString &text : std::as_const(sections)) {
        const QStringList pair = text.split(FieldSeparator);
        if (pair.size() == 2)
            readSection(setup, pair.first(), pair.last());
    }
    for (const QString &item : environment) {
        const QStringList pair = item.split(FieldSeparator);
        if (pair.size() == 2)
            setup.variables.append({pair.first(), pair.last().toFloat()});
    }
    return setup;
}
