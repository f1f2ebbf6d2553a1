// What is done to a level before it is placed: calibration, peak and image suppression.

#include "core/sweep/processor/ovsweepprocessor_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/suppression/ovpeaksuppressioncustom.h"
#include "core/sweep/suppression/ovpeaksuppressionfixedzl.h"
#include "core/values/calibration/ovlevelcalibrationdata.h"

#include <QFile>

#include <cmath>

namespace {

// Bottom of the scale that displayZeroLevel() reports for a logarithmic display unit other than
// the device's own. Linear units end at 0 instead.
constexpr double LogarithmicZeroLevel = -200.0;

/// The factor by which \a decibels change a level in the linear unit \a unitId.
double linearFactor(double decibels, int unitId)
{
    // Power gains a factor of 10 per 10 dB, an amplitude per 20 dB: 20 dB multiplies watts by 100,
    // but volts by 10.
    const bool isPower = unitId == EMU_WATT || unitId == EMU_WM2 || unitId == EMU_WCM2;
    return std::pow(10.0, decibels / (isPower ? 10.0 : 20.0));
}

} // namespace

// Changes the reading in place, between splitSecondReading() and place(). The order matters: level
// calibration works on levels that already have the curves applied, and the suppressors see the
// result of both.
void OvSweepProcessorPrivate::correct(Reading &reading)
{
    // A device keeps its line; a new one would have started a new group, and the point would be gone.
    const bool lowFrequencyLine = reading.lowFrequencyLine;
    applyCurves(reading, lowFrequencyLine);

    if (!lowFrequencyLine && levelCalibrationEnabled && levelCalibration) {
        levelCalibration->updateValue(reading.point);
        if (!reading.second.isEmpty())
            levelCalibration->updateValue(reading.second);
    }
    if (!reading.timeDomain && suppressionMode != OvSweepProcessor::SuppressionDisabled)
        suppressPeaks(reading, lowFrequencyLine);
}

// Overwrites the extra value of the point, which until now may have held the distance to a
// detector's minimum. It must therefore run after splitSecondReading() has used that distance.
void OvSweepProcessorPrivate::applyCurves(Reading &reading, bool lowFrequencyLine)
{
    // An empty curve gives 0 dB everywhere.
    double extra = 0.0;
    double pathGain = 0.0;
    if (!noCurves) {
        const auto at = [&](const OvCalibrationData &curve) { return curve.valueAt(reading.frequency, true); };
        // A positive probe factor wins, and the antenna is then not looked up. At a frequency
        // where the probe gives 0 dB or less, the antenna's factor is used. Either one is only
        // stored with the point as its extra value, not added to the level.
        const double probeFactor = at(probe);
        extra = probeFactor > 0.0 ? probeFactor + OvMeasurementValue::ProbeOffset : at(antenna);
        // The field sensors of the ZL line are built in; only its analog input has a signal path.
        if (!lowFrequencyLine || reading.point.sensorIndex == OvSensor::Analog)
            pathGain = at(cable) + at(preamplifier) + at(attenuator);
    }

    const emu_entry *unit = emu_find(reading.point.unitId);
    const bool linear = emu_is_linear(unit);
    // The gain of the signal path is taken off and the manual correction added. With a cable of -3
    // dB, a preamplifier of 20 dB and a manual 1 dB, the level changes by 1 - 17 = -16 dB: -60 dBm
    // becomes -76 dBm, while a value in watts is multiplied by 10^-1.6, about 0.025. A point of
    // unknown unit keeps its value.
    const double factor = linear ? linearFactorFor(manualCorrection - pathGain, unit->id) : 1.0;
    const auto apply = [&](OvMeasurementValue &point) {
        point.extra = extra;
        if (linear)
            point.value *= factor;
        else if (unit)
            point.value = point.value - pathGain + manualCorrection;
    };
    apply(reading.point);
    if (!reading.second.isEmpty())
        apply(reading.second);
}

/// The factor of linearFactor(), which most points ask for with the same correction.
double OvSweepProcessorPrivate::linearFactorFor(double decibels, int unitId)
{
    // Remembers a single result, so the power is computed again only when the correction or the
    // unit differs from the last call.
    LinearFactor &last = lastLinearFactor;
    if (!last.known || last.decibels != decibels || last.unitId != unitId)
        last = LinearFactor{true, decibels, unitId, linearFactor(decibels, unitId)};
    return last.factor;
}

// Only a ZU device chooses its suppressor by the mode. On the ZL line, every mode but disabled
// leads to the same suppressor, and other devices are left alone. The second reading of a min/max
// detector is not suppressed.
void OvSweepProcessorPrivate::suppressPeaks(Reading &reading, bool lowFrequencyLine)
{
    if (suppressionMode == OvSweepProcessor::SuppressionDisabled)
        return;

    if (reading.device->isDeviceType(VorantixZU)) {
        if (suppressionMode == OvSweepProcessor::Suppress10MHzPeaks)
            comb10MHz->updateData(reading.point);
        else if (suppressionMode == OvSweepProcessor::Suppress20MHzPeaks)
            comb20MHz->updateData(reading.point);
        else if (suppressionMode == OvSweepProcessor::SuppressCustomPeaks)
            customSuppressor->updateData(reading.point);
    } else if (lowFrequencyLine) {
        // combineAxes() copied the magnitude before the curves were applied, so it is separate
        // from the corrected point and has to be passed on its own.
        if (reading.threeAxes)
            lowFrequencySuppressor->updateData(magnitude);
        lowFrequencySuppressor->updateData(reading.point);
    }
}

// Has to follow every change to one of the five curves: while the flag is set, applyCurves() looks
// none of them up, and a newly set curve would have no effect.
void OvSweepProcessorPrivate::noteCurves()
{
    noCurves =
        antenna.isEmpty() && cable.isEmpty() && attenuator.isEmpty() && preamplifier.isEmpty() && probe.isEmpty();
}

// These traces gather levels over many sweeps. Kept across a change of correction, they would mix
// levels from before and after it.
void OvSweepProcessorPrivate::resetHeldTraces()
{
    q->resetTraceAverage();
    q->resetMaximum();
    q->resetDynamicMaximum();
    q->resetMinimum();
}

// Applies to points corrected from now on. The signal comes last, so that receivers find the new
// curve in use and the held traces already reset; the other curve setters keep the same order.
void OvSweepProcessor::setAntenna(const OvCalibrationData &antenna)
{
    d->antenna = antenna;
    d->noteCurves();
    d->resetHeldTraces();
    Q_EMIT antennaChanged();
}

void OvSweepProcessor::setProbe(const OvCalibrationData &probe)
{
    d->probe = probe;
    d->noteCurves();
    d->resetHeldTraces();
    Q_EMIT probeChanged();
}

void OvSweepProcessor::setCable(const OvCalibrationData &cable)
{
    d->cable = cable;
    d->noteCurves();
    d->resetHeldTraces();
    Q_EMIT cableChanged();
}

void OvSweepProcessor::setPreamplifier(const OvCalibrationData &preamplifier)
{
    d->preamplifier = preamplifier;
    d->noteCurves();
    d->resetHeldTraces();
    Q_EMIT preamplifierChanged();
}

void OvSweepProcessor::setAttenuator(const OvCalibrationData &attenuator)
{
    d->attenuator = attenuator;
    d->noteCurves();
    d->resetHeldTraces();
    Q_EMIT attenuatorChanged();
}

// Needs no noteCurves(), because the manual correction is applied even when all curves are empty.
void OvSweepProcessor::setManualCalibration(double decibels)
{
    d->manualCorrection = decibels;
    d->resetHeldTraces();
    Q_EMIT manualCalibrationChanged();
}

const OvCalibrationData &OvSweepProcessor::antenna() const
{
    return d->antenna;
}

const OvCalibrationData &OvSweepProcessor::probe() const
{
    return d->probe;
}

const OvCalibrationData &OvSweepProcessor::cable() const
{
    return d->cable;
}

const OvCalibrationData &OvSweepProcessor::preamlifier() const
{
    return d->preamplifier;
}

const OvCalibrationData &OvSweepProcessor::attenuator() const
{
    return d->attenuator;
}

double OvSweepProcessor::manualCalibration() const
{
    return d->manualCorrection;
}

void OvSweepProcessor::setLevelCalibration(OvLevelCalibrationData *calibration)
{
    // The previous calibration is deleted only if this processor is its parent, and not when the
    // same one is set again. The new one is not reparented here, so its owner stays responsible
    // for it. Null turns level calibration off.
    if (d->levelCalibration && d->levelCalibration != calibration && d->levelCalibration->parent() == this)
        d->levelCalibration->deleteLater();
    d->levelCalibration = calibration;
}

OvLevelCalibrationData *OvSweepProcessor::levelCalibration() const
{
    return d->levelCalibration;
}

void OvSweepProcessor::setLevelCalibrationEnabled(bool enabled)
{
    d->levelCalibrationEnabled = enabled;
}

bool OvSweepProcessor::levelCalibrationEnabled() const
{
    // Can be false after enabling, as long as no calibration data is set.
    return d->levelCalibrationEnabled && d->levelCalibration;
}

void OvSweepProcessor::setDisplayUnit(const emu_entry *unit)
{
    if (unit == d->displayUnit)
        return;
    d->displayUnit = unit;
    Q_EMIT displayUnitChanged(unit);
}

const emu_entry *OvSweepProcessor::displayUnit() const
{
    return d->displayUnit;
}

double OvSweepProcessor::displayZeroLevel() const
{
    // Without a display unit, levels are shown in the device's unit, so the device's own floor
    // applies.
    if (device() && (!d->displayUnit || d->displayUnit == device()->measureUnit()))
        return device()->zeroLevel();
    return emu_is_linear(d->displayUnit) ? 0.0 : LogarithmicZeroLevel;
}

std::array<OvPeakSuppression *, 4> OvSweepProcessorPrivate::suppressors() const
{
    return {comb10MHz.get(), comb20MHz.get(), lowFrequencySuppressor.get(), customSuppressor.get()};
}

// Without a device, the signal factor falls back to 1.
void OvSweepProcessorPrivate::resetSuppressors()
{
    const float signalFactor = q->device() ? q->device()->signalFactor() : 1.0f;
    for (OvPeakSuppression *suppressor : suppressors()) {
        suppressor->reset();
        suppressor->setSignalFactor(signalFactor);
    }
}

// Resets the suppressors even if the mode stays the same.
void OvSweepProcessor::setPeakSuppression(PeakSuppressionMode mode)
{
    d->suppressionMode = mode;
    d->resetSuppressors();
}

// Returns false if the file cannot be opened or loaded, and then leaves the mode as it was.
// Without select, the configuration is loaded but the mode does not change.
bool OvSweepProcessor::setPeakSuppression(const QString &fileName, bool select)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || !d->customSuppressor->reloadFromFile(&file))
        return false;
    if (select)
        setPeakSuppression(SuppressCustomPeaks);
    return true;
}

OvSweepProcessor::PeakSuppressionMode OvSweepProcessor::peakSuppression() const
{
    return d->suppressionMode;
}

OvSweep OvSweepProcessor::applyPeakSuppressionOnSweep(const OvSweep &sweep)
{
    if (!device() || !d->customSuppressor->hasConfigurations())
        return sweep;

    const bool lowFrequencyLine = device()->isDeviceType(VorantixZL);
    // The sensor counts only on the ZL line. Any other device is handled as a ZU with any sensor.
    const int sensor = lowFrequencyLine ? cache()->intValue(OvVar::Sensor) : OvPeakSuppressionCustom::AnySensor;
    return applyPeakSuppressionOnSweep(sweep, cache()->frequency(OvVar::ResolutionBandwidth),
                                       lowFrequencyLine ? VorantixZL : VorantixZU, float(device()->zeroLevel()),
                                       sensor);
}

// Takes all settings as arguments, so it works without a device, and it does not depend on the
// selected suppression mode.
OvSweep OvSweepProcessor::applyPeakSuppressionOnSweep(const OvSweep &sweep, const OvFrequency &rbw,
                                                      VorantixDeviceType type, float zeroLevel, int sensor) const
{
    if (!d->customSuppressor->hasConfigurations())
        return sweep;
    return d->customSuppressor->processSweep(
        sweep, rbw, type, type == VorantixZL ? sensor : OvPeakSuppressionCustom::AnySensor, zeroLevel);
}

void OvSweepProcessor::setImageSuppressor(const OvSweep &normal)
{
    if (normal == d->imageReference)
        return;
    d->imageReference = normal;
    Q_EMIT imageSuppressionChanged(d->imageReference);
}

void OvSweepProcessor::setImageSuppressionTolerance(float tolerance)
{
    d->imageTolerance = tolerance;
}

float OvSweepProcessor::imageSuppressionTolerance() const
{
    return d->imageTolerance;
}

void OvSweepProcessor::suppressImage(const OvSweep &reference, OvMeasurementValue &value)
{
    // The first and last points are taken as the ends of the range, so the reference must be
    // sorted by frequency. Values outside it stay unchanged.
    if (reference.isEmpty() || value.frequency < reference.first().frequency
        || value.frequency > reference.last().frequency)
        return;
    const emu_entry *unit = emu_find(value.unitId);
    if (!unit || !device())
        return;

    // The reference level is brought into the unit of the value before they are compared. If the
    // conversion fails, the value is left as it is.
    double level = reference.valueForFrequency(value.frequency);
    const int referenceUnit = reference.first().unitId;
    if (referenceUnit != unit->id
        && emconv(level, referenceUnit, &level, unit->id, EMCONV_IMPEDANCE, value.extra, value.frequency.intValue())
               != EMCONV_OK)
        return;

    // The tolerance is a percentage of the reference in linear units, and decibels otherwise. With
    // 3 and a reference of -50 dBm, values up to -47 dBm drop to the zero level; with 10 and a
    // linear reference of 2.0, values up to 2.2 do.
    const float margin = emu_is_linear(unit) ? float(d->imageTolerance * level / 100.0) : d->imageTolerance;
    if (level + margin >= value.value)
        value.value = device()->zeroLevel();
}
