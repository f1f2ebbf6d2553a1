// What follows from a device's line, model and options: its label, frequency range and bandwidths.

#include "core/device/base/ovvorantixdevice.h"

#include <algorithm>

namespace {

// One row of the option table. The description is the untranslated source text, which
// featureDescription() translates on each call, so a change of language takes effect.
struct FeatureText
{
    OvVorantixFeature feature;
    const char *description;
    const char *number;
};

// The context given to QT_TRANSLATE_NOOP must stay the class name, because tr() in
// featureDescription() looks the text up under it.
constexpr FeatureText featureTexts[] = {
    {FeatureMemoryExpansion, QT_TRANSLATE_NOOP("OvVorantixDevice", "Memory Expansion 1 MB"), "Q41"},
    {FeatureTcxoTimeBase, QT_TRANSLATE_NOOP("OvVorantixDevice", "0.5 ppm TCXO Time Base"), "Q42"},
    {FeaturePreamplifier, QT_TRANSLATE_NOOP("OvVorantixDevice", "Internal Preamplifier"), "Q60"},
    {FeatureBroadband, QT_TRANSLATE_NOOP("OvVorantixDevice", "Broadband Powermeter"), "Q6x"},
    {FeatureDdcFilter, QT_TRANSLATE_NOOP("OvVorantixDevice", "12-Bit DDC Filter"), "Q45"},
    {Feature3dSensor, QT_TRANSLATE_NOOP("OvVorantixDevice", "3D-Sensor"), "Q46"},
    {Feature20MHzExtension, QT_TRANSLATE_NOOP("OvVorantixDevice", "20 MHz Frequency Extension"), "Q48"},
    {Feature24BitSensor, QT_TRANSLATE_NOOP("OvVorantixDevice", "24 Bit Extension for 3D-Sensor"), "Q49"},
    {Feature30MHzExtension, QT_TRANSLATE_NOOP("OvVorantixDevice", "30 MHz Frequency Extension"), "Q50"},
    {FeatureAudioDetector, QT_TRANSLATE_NOOP("OvVorantixDevice", "Signal Audio Detector"), "Q55"},
    {Feature9kHzExtension, QT_TRANSLATE_NOOP("OvVorantixDevice", "9 kHz Frequency Extension"), "Q90"},
    {FeatureHighSensitivity, QT_TRANSLATE_NOOP("OvVorantixDevice", "High frequency sensitivity"), "Q80"},
};

// Returns null for a feature without a row; callers turn that into an empty string. The match is
// exact, so a combination of several feature bits finds nothing.
const FeatureText *findFeature(OvVorantixFeature feature)
{
    for (const FeatureText &row : featureTexts) {
        if (row.feature == feature)
            return &row;
    }
    return nullptr;
}

// Whether the model text contains at least one of the marks, as a case-sensitive substring. Until
// the information list reaches past the Revision field, the chip's description is searched
// instead, so the answer may change once the device information has been read.
bool modelContains(const OvVorantixDevice &device, std::initializer_list<const char *> marks)
{
    const QStringList information = device.manufacturerInformation();
    const QString model =
        information.size() > OvInfoField::Revision ? information.at(OvInfoField::Model) : device.chipinfo().description;
    return std::any_of(marks.begin(), marks.end(),
                       [&model](const char *mark) { return model.contains(QLatin1String(mark)); });
}

bool isWideRangeModel(const OvVorantixDevice &device)
{
    return modelContains(device, {"7481", "5177", "WQL", "8352/3"});
}

OvFrequency megahertz(int value)
{
    return {value, OvFrequency::MHz};
}

// Takes the first entry that is not above the limit, so the order of the list matters. With 100,
// 30 and 10 kHz and a limit of 50 kHz the loop stops at index 1. A ZL device gets that index as it
// is; others get it through toDeviceIndex(). If every entry is above the limit, or the list is
// empty, the result is 0.
int bandwidthIndex(const OvVorantixDevice &device, const QList<rbwsetup> &bandwidths, const OvFrequency &limit)
{
    for (int index = 0; index < bandwidths.size(); ++index) {
        if (bandwidths.at(index).frequency <= limit)
            return device.isDeviceType(VorantixZL) ? index : OvBandwidth::toDeviceIndex(index);
    }
    return 0;
}

// The ZL test comes first, so it decides for a device that answers to both types.
QString modelWithLine(const OvVorantixDevice &device, const QString &model)
{
    if (device.isDeviceType(VorantixZL))
        return QLatin1String("ZL-") + model;
    if (device.isDeviceType(VorantixZU))
        return QLatin1String("ZU-") + model;
    return model;
}

} // namespace

QString OvVorantixDevice::featureDescription(OvVorantixFeature feature)
{
    const FeatureText *const row = findFeature(feature);
    return row ? tr(row->description) : QString();
}

QString OvVorantixDevice::featureNumber(OvVorantixFeature feature)
{
    const FeatureText *const row = findFeature(feature);
    return row ? QString::fromLatin1(row->number) : QString();
}

bool OvVorantixDevice::isDeviceType(VorantixDeviceType) const
{
    // A subclass has to override this to get the ranges and label prefixes below; otherwise the
    // type tests all fail and the defaults apply.
    return false;
}

QString OvVorantixDevice::label() const
{
    const OvVorantixChipInformation chip = chipinfo();
    if (isDeviceType(VorantixTcpLink))
        return chip.serial;

    const QStringList information = manufacturerInformation();
    QString text;
    // A chip serial that starts with "Unit" is left out of the label.
    if (!chip.serial.isEmpty() && !chip.serial.startsWith(QLatin1String("Unit")))
        text = chip.serial + QLatin1String(": ");
    // value() gives an empty string for a missing field, so a short or empty list does no harm
    // here. Chip serial A1, device serial 77 and model X on a ZL device give "A1: 77 (ZL-X)".
    text += information.value(OvInfoField::Serial);
    const QString model = information.value(OvInfoField::Model);
    if (!model.isEmpty())
        text += QStringLiteral(" (%1)").arg(modelWithLine(*this, model));
    // The description serves only when neither a usable chip serial nor a device serial nor a
    // model is known.
    return text.isEmpty() ? chip.description : text;
}

QDate OvVorantixDevice::lastCalibrationDate() const
{
    return {};
}

float OvVorantixDevice::signalFactor() const
{
    return 1.0f;
}

double OvVorantixDevice::scaleHint() const
{
    // For a device that works in MHz this is 0.000001, which turns 2400000000 Hz into 2400.
    return 1.0 / double(OvFrequency::factorForUnit(frequencyUnit()));
}

QString OvVorantixDevice::scaleHintSuffix() const
{
    return QString::fromLatin1(OvFrequency::suffixForUnit(frequencyUnit()));
}

OvFrequency OvVorantixDevice::minimumDeviceFrequency() const
{
    if (isDeviceType(VorantixZL))
        return {};
    // Tested before VorantixZU here and in maximumDeviceFrequency(), so a device that answers to
    // both types gets the ZUK4 range.
    if (isDeviceType(VorantixZUK4)) {
        // The option outranks the model: with it, even a wide-range model starts at 9 kHz instead
        // of 1 MHz.
        if (features() & Feature9kHzExtension)
            return {9, OvFrequency::kHz};
        return megahertz(isWideRangeModel(*this) ? 1 : 10);
    }
    if (isDeviceType(VorantixZU))
        return megahertz(modelContains(*this, {"3936"}) ? 700 : 100);
    return {};
}

OvFrequency OvVorantixDevice::maximumDeviceFrequency() const
{
    if (isDeviceType(VorantixZL)) {
        // The larger extension is tested first, so a device with both options reaches 30 MHz. With
        // neither, the range ends at 1 MHz.
        if (features() & Feature30MHzExtension)
            return megahertz(30);
        return megahertz(features() & Feature20MHzExtension ? 20 : 1);
    }
    if (isDeviceType(VorantixZUK4)) {
        // Wide-range marks win over the ones below: "8352/3" leads to 9400 MHz, "8352/2" to 8000
        // MHz, and a model without a listed mark to 6000 MHz.
        if (isWideRangeModel(*this))
            return megahertz(9400);
        return megahertz(modelContains(*this, {"965", "8352/2"}) ? 8000 : 6000);
    }
    // The first matching mark decides. A ZU model with none of them falls through to the 100 GHz
    // default, like a device of unknown type.
    if (isDeviceType(VorantixZU)) {
        if (modelContains(*this, {"732"}))
            return megahertz(2500);
        if (modelContains(*this, {"852"}))
            return megahertz(4000);
        if (modelContains(*this, {"963"}))
            return megahertz(6000);
    }
    return {100, OvFrequency::GHz};
}

int OvVorantixDevice::resolutionBandwidthIndex(const OvFrequency &bandwidth) const
{
    return bandwidthIndex(*this, resolutionBandwidths(), bandwidth);
}

int OvVorantixDevice::videoBandwidthIndex(const OvFrequency &bandwidth) const
{
    return bandwidthIndex(*this, videoBandwidths(), bandwidth);
}
