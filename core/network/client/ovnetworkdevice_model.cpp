// What a network device knows about the server's analyser.

#include "core/network/client/ovnetworkdevice_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"

bool OvNetworkDevice::isInitialized() const
{
    // The first description creates the template device and connectHost() keeps it, so this stays
    // true after the connection ends and during a new one.
    return d->templateDevice != nullptr;
}

QString OvNetworkDevice::templateClassName() const
{
    // Taken from the object that was built, not from the name the server sent, which may be one
    // that newTemplateDevice() does not know.
    return d->templateDevice ? QString::fromLatin1(d->templateDevice->metaObject()->className()) : QString();
}

QString OvNetworkDevice::profileId() const
{
    return d->profileId;
}

OvGeoData OvNetworkDevice::latestGeoData() const
{
    // The position of the last GPS record, or a default-constructed one before the first.
    return d->geoData;
}

OvVorantixChipInformation OvNetworkDevice::chipinfo() const
{
    // Put together once in createDevice() from the template's own information, with the index,
    // serial and description replaced.
    return d->chipInformation;
}

QStringList OvNetworkDevice::manufacturerInformation() const
{
    return d->manufacturerInformation;
}

int OvNetworkDevice::features() const
{
    return d->features;
}

OvFrequency OvNetworkDevice::calibratedFrequencyMaximum() const
{
    return d->calibratedFrequency;
}

bool OvNetworkDevice::isDeviceType(VorantixDeviceType type) const
{
    // The template answers for its line, except that VorantixUsbLink is denied even if the
    // template claims it. VorantixNetwork holds with or without a template, so with a ZL template
    // both VorantixZL and VorantixNetwork are true.
    if (d->templateDevice && d->templateDevice->isDeviceType(type))
        return type != VorantixUsbLink;
    return type == VorantixNetwork;
}

int OvNetworkDevice::subRevision() const
{
    return d->templateDevice ? d->templateDevice->subRevision() : 0;
}

QString OvNetworkDevice::broadbandOptionName() const
{
    return d->templateDevice ? d->templateDevice->broadbandOptionName() : QString();
}

OvFrequency::Unit OvNetworkDevice::frequencyUnit() const
{
    return d->templateDevice ? d->templateDevice->frequencyUnit() : OvFrequency::Hz;
}

OvFrequency OvNetworkDevice::deviceToHz(float value) const
{
    // Without a template the number is taken as hertz, so 2400 means 2400 Hz; hzToDevice() falls
    // back in the same way, without scaling.
    return d->templateDevice ? d->templateDevice->deviceToHz(value) : OvFrequency(value, OvFrequency::Hz);
}

float OvNetworkDevice::hzToDevice(const OvFrequency &frequency) const
{
    return d->templateDevice ? d->templateDevice->hzToDevice(frequency) : float(frequency.floatValue());
}

QList<rbwsetup> OvNetworkDevice::resolutionBandwidths() const
{
    return d->templateDevice ? d->templateDevice->resolutionBandwidths() : QList<rbwsetup>();
}

QList<rbwsetup> OvNetworkDevice::videoBandwidths() const
{
    return d->templateDevice ? d->templateDevice->videoBandwidths() : QList<rbwsetup>();
}

QList<attsetup> OvNetworkDevice::attenuators() const
{
    return d->templateDevice ? d->templateDevice->attenuators() : QList<attsetup>();
}

QMap<QString, quint16> OvNetworkDevice::variables() const
{
    return d->templateDevice ? d->templateDevice->variables() : QMap<QString, quint16>();
}

double OvNetworkDevice::zeroLevel() const
{
    return d->templateDevice ? d->templateDevice->zeroLevel() : 0.0;
}

const emu_entry *OvNetworkDevice::measureUnit() const
{
    if (!d->templateDevice)
        return nullptr;
    // On the other lines the unit depends on the template alone.
    if (!d->templateDevice->isDeviceType(VorantixZL))
        return d->templateDevice->measureUnit();
    // The server's values are reported through this device and not through the template, so the
    // sensor has to come from this device's cache. queuePoints() asks again for each sweep, so a
    // changed sensor applies from the next sweep on.
    return OvGenericVorantixDevice::ZLsensorIndex2MeasureUnit(cache()->intValue(OvVar::Sensor));
}
