// What a protocol device derives from its line, its chip and its description.

#include "core/device/protocol/ovgenericvorantixdevice_p.h"

#include "core/device/ovhardwareids.h"
#include "core/device/protocol/ovchipline_p.h"
#include "core/values/ovnumeric.h"

namespace {

// The comparison is case-sensitive, and an empty model, as long as the description has none,
// belongs to no family.
bool isOfModelFamily(const QString &model)
{
    return model.endsWith(QLatin1Char('W')) || model.startsWith(QLatin1String("WQL"))
           || model.contains(QLatin1String("KTM")) || model.contains(QLatin1String("DLS"));
}

struct BroadbandOption
{
    const char *modelPrefix;
    const char *modelVariant; ///< Matches anywhere in the model text; may be null.
    const char *number;
};

// The first matching row wins, so a more specific row must stand above a general one: a model that
// begins with 854 but contains 8352/3 gets 735, not 733.
constexpr BroadbandOption broadbandOptions[] = {
    {"7481", "8352/3", "735"}, {"965", "8352/2", "734"}, {"854", nullptr, "733"},
    {"963", nullptr, "733"},   {"852", nullptr, "732"},  {"732", nullptr, "731"},
};

/// The revision number at which each line's second sub-revision begins.
constexpr std::pair<VorantixDeviceType, int> secondSubRevisions[] = {
    {VorantixZL, 13}, {VorantixZUK4, 27}, {VorantixZU, 16}};

} // namespace

VorantixDeviceType OvGenericVorantixDevice::type() const
{
    return d->line;
}

void OvGenericVorantixDevice::setType(VorantixDeviceType type)
{
    d->line = type;

    // The map is built anew, because names that only the former line has would otherwise stay in
    // it.
    d->variables.clear();
    // A row is taken only when it carries all bits of the line; sharing one of several bits is not
    // enough.
    const auto lineBits = quint32(type);
    for (int index = 0; const device_variable_desc *const row = get_vardesc(index); ++index) {
        if ((row->deviceTypes & lineBits) == lineBits)
            d->variables.insert(QString::fromLatin1(row->name), row->id);
    }

    // Without the special filters a ZU gets just the first rows of the same table, so a list index
    // means the same bandwidth with and without them. valueToSend() relies on the length of this
    // list to limit an index.
    if (d->isZL())
        d->bandwidths = OvBandwidth::zlTable();
    else if (d->hasSpecialFilters())
        d->bandwidths = OvBandwidth::zuTable();
    else
        d->bandwidths = OvBandwidth::zuTable().mid(0, OvBandwidth::PlainZuCount);

    // The sensor decides the unit of the measured levels.
    if (d->isZL() && isVerified())
        getVariable(OvVar::Sensor);
}

VorantixDeviceType OvGenericVorantixDevice::checkTypeByChipinfo() const
{
    if (d->chipInformation.productId == OvUsb::K5Pid)
        return VorantixK5;
    // VorantixAny means that the chip names no line, and only then do the description texts below
    // decide. VorantixNone is passed on unchanged.
    const VorantixDeviceType line = lineNamedByChip(d->chipInformation);
    if (line != VorantixAny)
        return line;
    if (d->chipInformation.description.contains(QLatin1String("Dummy")))
        return VorantixZUK4;
    return d->chipInformation.description.contains(QLatin1String("K5")) ? VorantixK5 : VorantixAny;
}

// Answers for a line, a model family or a kind of link. A line question is about abilities: a K5
// says yes to VorantixZU, VorantixZUK4 and VorantixK5, while a plain ZU says no to VorantixZUK4.
// Callers that tell lines apart must therefore ask for the narrower one first.
bool OvGenericVorantixDevice::isDeviceType(VorantixDeviceType type) const
{
    switch (type) {
    case VorantixAny:
        return true;
    case VorantixZL:
    case VorantixK5:
        return d->line == type;
    case VorantixZU:
        return d->line == VorantixZU || d->hasSpecialFilters();
    case VorantixZUK4:
        return d->hasSpecialFilters();
    case VorantixModelFamily:
        return isOfModelFamily(d->model());
    case VorantixUsbLink:
        // Any io that is neither a socket nor the emulator counts as USB, whether or not it is an
        // FTDI chip.
        return d->link.exists() && !d->link.socket() && !d->link.isEmulated();
    case VorantixTcpLink:
        return d->link.socket() != nullptr;
    case VorantixEmulatedLink:
        return d->link.isEmulated();
    default:
        return false;
    }
}

OvVorantixChipInformation OvGenericVorantixDevice::chipinfo() const
{
    return d->chipInformation;
}

QStringList OvGenericVorantixDevice::manufacturerInformation() const
{
    return d->description.information;
}

int OvGenericVorantixDevice::subRevision() const
{
    if (d->description.information.size() <= OvInfoField::Revision)
        return 0;
    // Text that is not a number gives 0, which counts as the first sub-revision on the lines of
    // the table.
    const int revision = d->description.information.at(OvInfoField::Revision).toInt();
    // ZUK4 has to come before ZU in the table, because a ZUK4 also passes as VorantixZU. Its
    // revision 20 is below 27 and gives 1; measured against the 16 of ZU it would give 2. A K5 is
    // judged by the ZUK4 row.
    for (const auto &[line, firstRevision] : secondSubRevisions) {
        if (isDeviceType(line))
            return revision < firstRevision ? 1 : 2;
    }
    return revision;
}

int OvGenericVorantixDevice::features() const
{
    return d->line == VorantixK5 ? int(FeaturePreamplifier) : d->description.features;
}

QString OvGenericVorantixDevice::broadbandOptionName() const
{
    if (d->isZL())
        return QStringLiteral("n/a");
    const QString model = d->model();
    for (const BroadbandOption &option : broadbandOptions) {
        if (model.startsWith(QLatin1String(option.modelPrefix))
            || (option.modelVariant && model.contains(QLatin1String(option.modelVariant))))
            return QString::fromLatin1(option.number);
    }
    // Reached by models that match no row, and by an empty model.
    return featureNumber(FeatureBroadband);
}

QDate OvGenericVorantixDevice::lastCalibrationDate() const
{
    return d->description.calibrationDate;
}

float OvGenericVorantixDevice::signalFactor() const
{
    return d->description.signalFactor;
}

OvFrequency::Unit OvGenericVorantixDevice::frequencyUnit() const
{
    return d->isZL() ? OvFrequency::kHz : OvFrequency::MHz;
}

// The ZL line resolves a tenth of a hertz, the others a kilohertz. Halves round away from zero, so
// that a negative value, such as the -1 of an unknown frequency, keeps its size.
OvFrequency OvGenericVorantixDevice::deviceToHz(float value) const
{
    // The value is in kHz and is widened before the multiplication, so that the product is not
    // rounded to single precision: 50.5 becomes 505000 dHz.
    if (d->isZL())
        return {Ov::saturatingRound<qint64>(double(value) * 10000), OvFrequency::dHz};
    // The value is in MHz, so 2400.5 becomes 2400500 kHz.
    return {Ov::saturatingRound<qint64>(value * 1000.0f), OvFrequency::kHz};
}

float OvGenericVorantixDevice::hzToDevice(const OvFrequency &frequency) const
{
    const double kilohertz = frequency.floatValue(OvFrequency::kHz);
    // The inverse of deviceToHz(). A ZL gets kilohertz with their fraction; the others get
    // megahertz cut to whole kilohertz, so 2400000.4 kHz is sent as 2400.
    return float(d->isZL() ? kilohertz : std::round(kilohertz) / 1000);
}

OvFrequency OvGenericVorantixDevice::calibratedFrequencyMaximum() const
{
    return d->description.calibratedMaximum;
}

QList<rbwsetup> OvGenericVorantixDevice::resolutionBandwidths() const
{
    return d->bandwidths;
}

QList<rbwsetup> OvGenericVorantixDevice::videoBandwidths() const
{
    return d->bandwidths;
}

QList<attsetup> OvGenericVorantixDevice::attenuators() const
{
    return d->isZL() ? OvAttenuator::zlTable() : OvAttenuator::zuTable();
}

QMap<QString, quint16> OvGenericVorantixDevice::variables() const
{
    return d->variables;
}
