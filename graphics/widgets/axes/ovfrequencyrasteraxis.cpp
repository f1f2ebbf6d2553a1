/*
 * Keeps an axis whose plain numbers count in one frequency unit, and fills it from the device
 * behind a sweep processor. The unit decides how frequencies turn into positions and back, and
 * where the logarithmic scale begins. Whenever the base class makes ticks or sets their decimals,
 * the boundary ticks are corrected afterwards and the change is announced once more.
 */
#include "graphics/widgets/axes/ovfrequencyrasteraxis.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "graphics/widgets/axes/ovtickrules_p.h"

#include <QSignalBlocker>

#include <cmath>

namespace {

/// The device's own unit, unless the centre frequency is a very small or very large number in it.
OvFrequency::Unit displayUnitFor(const OvVorantixDevice &device)
{
    constexpr double TooSmall = 3.0;
    constexpr double TooLarge = 10000.0;
    const OvFrequency centre = device.cache()->frequency(OvVar::CenterFrequency);
    const double number = centre.floatValue(device.frequencyUnit());
    // A centre of 2.4 GHz is 2400 on a device that counts in MHz and keeps that unit; 1 MHz gives
    // 1, which is below 3, so autoUnit() decides. A negative number keeps the device's unit.
    return number >= 0.0 && (number < TooSmall || number >= TooLarge) ? centre.autoUnit() : device.frequencyUnit();
}

bool receivesBroadband(const OvVorantixDevice &device)
{
    // Compares by order: a configuration numbered above Spectrum counts as broadband, so the
    // numbering of the enumeration matters here.
    return !device.isDeviceType(VorantixZL)
           && device.cache()->value(OvVar::ReceiverConfiguration) > float(OvReceiver::Spectrum);
}

/// The decimals that show \a value in full, to the thousandth.
int significantDecimals(double value)
{
    // Rounding first drops digits that ovDecimalsOf() would otherwise count: 2.40015 becomes 2.4
    // and needs one decimal.
    return ovDecimalsOf(std::round(value * 1000.0) / 1000.0);
}

} // namespace

OvFrequencyRasterAxis::OvFrequencyRasterAxis(Qt::Alignment alignment, QObject *parent)
    : OvGenericRasterAxis(alignment, parent)
{
    // Gives the axis a title from the start; with an empty one setupFromProcessor() would leave
    // title and unit alone.
    setFrequencyUnit(OvFrequency::Hz);
}

void OvFrequencyRasterAxis::setFrequencyUnit(OvFrequency::Unit unit)
{
    // The boundaries keep their numbers and are not converted: 100 in MHz reads as 100 Hz until
    // new ones are set.
    setLabel(QString::fromLatin1(OvFrequency::suffixForUnit(unit)));
    m_frequencyUnit = unit;
}

double OvFrequencyRasterAxis::frequencyPosition(const OvFrequency &frequency) const
{
    return valuePosition(frequency.floatValue(m_frequencyUnit));
}

OvFrequency OvFrequencyRasterAxis::frequencyAtPosition(double position) const
{
    return OvFrequency(valueAtPosition(position), m_frequencyUnit);
}

double OvFrequencyRasterAxis::logarithmicValue(double value) const
{
    // The traces of a logarithmic plot begin at 1 Hz, whatever unit the axis counts in.
    return std::max(value, OvFrequency(1, OvFrequency::Hz).floatValue(m_frequencyUnit));
}

void OvFrequencyRasterAxis::setupFromProcessor(OvSweepProcessor *processor)
{
    const OvVorantixDevice *device = processor ? processor->device() : nullptr;
    if (!device)
        return;

    const OvFrequency::Unit unit = displayUnitFor(*device);
    const bool broadband = receivesBroadband(*device);
    if (!label().isEmpty()) {
        // Has to come first, since it makes the suffix the title, which the time domain text then
        // replaces.
        setFrequencyUnit(unit);
        if (processor->isTimeDomainMode())
            setLabel(broadband ? tr("Time Domain Mode (Broadband)") : tr("Time Domain Mode (Zero-Span)"));
    }

    if (broadband) {
        // An empty range at 0 leaves a single tick in the middle, whatever the scaling mode.
        setBoundaries(0.0, 0.0);
    } else {
        setBoundaries(device->cache()->frequency(OvVar::StartFrequency).floatValue(unit),
                      device->cache()->frequency(OvVar::StopFrequency).floatValue(unit));
    }
}

void OvFrequencyRasterAxis::setDisplayPrecision(int decimals)
{
    // The base class gives all ticks the same decimals, so the boundary ticks have to be corrected
    // after it.
    OvGenericRasterAxis::setDisplayPrecision(decimals);
    adjustBoundaryDecimals();
    Q_EMIT rasterChanged();
}

void OvFrequencyRasterAxis::updateItems()
{
    {
        // Holds back the signal of the base class, whose listeners would see uncorrected boundary
        // ticks. The block must end before the signal below, or that would be lost too.
        const QSignalBlocker blocker(this);
        OvGenericRasterAxis::updateItems();
    }
    adjustBoundaryDecimals();
    Q_EMIT rasterChanged();
}

void OvFrequencyRasterAxis::adjustBoundaryDecimals()
{
    // In the centred mode the boundaries get no ticks of their own; a round step may merely land
    // on one.
    if (scalingMode() == LinearCenteredScaling)
        return;
    const QList<OvRasterItem *> ticks = items();
    for (OvRasterItem *tick : ticks) {
        if (tick->value() == lowerBoundary() || tick->value() == upperBoundary())
            tick->setDisplayPrecision(significantDecimals(tick->value()));
    }
}

#include "moc_ovfrequencyrasteraxis.cpp"
