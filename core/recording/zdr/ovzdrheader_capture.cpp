#include "core/recording/zdr/ovzdrheader_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/virtual/ovswitchdevice.h"
#include "core/recording/replay/ovreplaydevice.h"

namespace OvZdr {

namespace {

constexpr int OptionDigits = 16;

/// The class of the analyser that \a device is or stands for.
QString analyserClassName(OvVorantixDevice &device)
{
    QString name = QString::fromLatin1(device.metaObject()->className());
    if (const auto *replay = qobject_cast<OvReplayDevice *>(&device)) {
        name = replay->templateClassName();
    } else if (device.isDeviceType(VorantixNetwork)) {
        // By name, because the network classes build on the recording classes.
        QMetaObject::invokeMethod(&device, "templateClassName", Qt::DirectConnection, Q_RETURN_ARG(QString, name));
    } else if (const auto *shared = qobject_cast<OvSwitchDevice *>(&device); shared && shared->master()) {
        name = QString::fromLatin1(shared->master()->metaObject()->className());
    }
    return name;
}

} // namespace

void Header::capture(const OvSweepProcessor &processor)
{
    OvVorantixDevice &device = *processor.device();

    deviceSettings.insert(Setting::Class, OvReplayDevice::replayableClassName(analyserClassName(device), device));
    const QStringList information = device.manufacturerInformation();
    // With a shorter list, neither serial nor model is recorded.
    if (information.size() > OvInfoField::Serial) {
        deviceSettings.insert(Setting::Serial, information.at(OvInfoField::Serial));
        deviceSettings.insert(Setting::Model, information.at(OvInfoField::Model));
    }
    // The low 16 feature bits as binary digits, padded to a fixed width: features of 5 give
    // 0000000000000101.
    deviceSettings.insert(
        Setting::Options,
        QString::number(quint16(device.features()), 2).rightJustified(OptionDigits, QLatin1Char('0')));
    deviceSettings.insert(Setting::CalibratedMaximum, device.calibratedFrequencyMaximum().toString());
    deviceInformation += information;

    const QMap<QString, quint16> ids = device.variables();
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        // Only values already in the cache are recorded; a variable without one is left out, not
        // written as 0.
        if (it.value() != OvVar::None && device.cache()->hasValue(it.value()))
            variables.insert(it.key(), device.cache()->value(it.value()));
    }

    // Curves are stored even when empty; writeOpeningBlocks() skips those without a label.
    curves.insert(Curve::Antenna, processor.antenna());
    curves.insert(Curve::Cable, processor.cable());
    curves.insert(Curve::Preamplifier, processor.preamlifier());
    curves.insert(Curve::Attenuator, processor.attenuator());
    manualOffset = processor.manualCalibration();
    profile = processor.profileId();
    suppressionMode = processor.peakSuppression();
}

} // namespace OvZdr
