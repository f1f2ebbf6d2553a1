// The scene's level settings, and how they follow the processor and its device.

#include "graphics/scenes/base/ovgraphicsscene_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "graphics/ovconnections_p.h"
#include "graphics/ovgraphicslogging_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

/// The level range of the ZU and ZL lines, which are less sensitive than the later ones.
constexpr double ReducedDynamic = 120.0;

OvVorantixDevice *deviceOf(const OvGraphicsScene &scene)
{
    return scene.processor() ? scene.processor()->device() : nullptr;
}

// Decides whether setReference() may keep a value below zero. Units that are not linear, and
// scenes without a device, have no limit. With a linear unit only a VorantixZL whose sensor lies
// in the range from MagneticXY to MagneticZX may go below zero.
bool allowsNegativeReference(const OvGraphicsScene &scene)
{
    const OvVorantixDevice *device = deviceOf(scene);
    if (!scene.hasLinearUnit() || !device)
        return true;
    if (!device->isDeviceType(VorantixZL))
        return false;
    const float sensor = device->cache()->value(OvVar::Sensor);
    return sensor >= float(OvSensor::MagneticXY) && sensor <= float(OvSensor::MagneticZX);
}

// A null unit counts as a dB one, so changing between null and a dB unit is no change of kind.
int kindOf(const emu_entry *unit)
{
    return unit ? unit->kind : EMU_KIND_DB;
}

bool isLowFrequencyAnalyser(const OvVorantixDevice *device)
{
    return device && !device->isDeviceType(VorantixZUK4) && !device->isDeviceType(VorantixZU)
           && device->isDeviceType(VorantixZL);
}

/// Runs the event loop until a low-frequency analyser has told its sensor. False if the scene was
/// deleted meanwhile.
bool awaitSensor(const QPointer<OvGraphicsScene> &scene)
{
    // Bounds the wait for a device that never answers. After the last round the result is still
    // true, and the caller goes on without a known sensor.
    constexpr int MaxRounds = 100;
    for (int round = 0; round < MaxRounds; ++round) {
        // Looked up again in each round, because the events handled below may replace the
        // processor or its device.
        const OvVorantixDevice *device = deviceOf(*scene);
        if (!isLowFrequencyAnalyser(device) || device->cache()->hasValue(OvVar::Sensor))
            break;
        device->cache()->value(OvVar::Sensor); // asks the device, unless that has been done

        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Must directly follow the event loop, as the next round dereferences the scene.
        if (!scene)
            return false;
    }
    return true;
}

double defaultDynamicFor(const OvVorantixDevice *device)
{
    if (!device || device->isDeviceType(VorantixZUK4))
        return OvSpectrogramInterface::DefaultDynamic;
    if (device->isDeviceType(VorantixZU) || device->isDeviceType(VorantixZL))
        return ReducedDynamic;
    qCDebug(lcOvGraphics, "UNKNOWN DEVICE - FAILED TO RESET SCENE!!!");
    return OvSpectrogramInterface::DefaultDynamic;
}

} // namespace

double OvGraphicsScene::reference() const
{
    return d->reference;
}

double OvGraphicsScene::dynamic() const
{
    return d->dynamic;
}

double OvGraphicsScene::noise() const
{
    return d->noise;
}

bool OvGraphicsScene::isAutoAdjustLevel() const
{
    return d->autoAdjustLevel;
}

const emu_entry *OvGraphicsScene::measureUnit() const
{
    return d->measureUnit;
}

const emsi_unit *OvGraphicsScene::unitScaling() const
{
    return d->unitScaling;
}

bool OvGraphicsScene::isFrequencyScalingLogarithmic() const
{
    return d->freqLogScaling;
}

// Stores the value, announces it and hands it to the master. A locked scene gets it back through
// the master's referenceChanged: going from -100 to -80, it stores -80, the master stores -80 and
// emits, and the second call here finds -80 already set and ends the circle. The other setters
// stop in the same way, so each must store before it emits.
void OvGraphicsScene::setReference(double reference)
{
    if (!std::isfinite(reference))
        return;
    if (reference < 0.0 && !allowsNegativeReference(*this))
        reference = 0.0;
    // The comparison is relative, so 0.0 matches nothing but 0.0 itself.
    if (qFuzzyCompare(reference, d->reference))
        return;
    d->reference = reference;
    Q_EMIT referenceChanged(reference);
    // Passes the member and not the argument, since a slot of the signal may have set another
    // value by now.
    if (d->master)
        d->master->setReference(d->reference);
}

void OvGraphicsScene::setDynamic(double dynamic)
{
    if (!std::isfinite(dynamic) || qFuzzyCompare(dynamic, d->dynamic))
        return;
    d->dynamic = dynamic;
    Q_EMIT dynamicChanged(dynamic);
    if (d->master)
        d->master->setDynamic(d->dynamic);
}

// With a ready processor the noise cannot go below its display zero level: if that is -170, a
// request for -200 becomes -170. The limit is applied before the comparison, so repeating such a
// request emits nothing.
void OvGraphicsScene::setNoise(double noise)
{
    if (!std::isfinite(noise))
        return;
    if (isProcessorReady())
        noise = std::max(noise, processor()->displayZeroLevel());
    if (qFuzzyCompare(noise, d->noise))
        return;
    d->noise = noise;
    Q_EMIT noiseChanged(noise);
    if (d->master)
        d->master->setNoise(d->noise);
}

void OvGraphicsScene::setMeasureUnit(const emu_entry *unit)
{
    if (unit == d->measureUnit)
        return;
    // Makes the next finished sweep adjust the level even if automatic adjustment is off.
    d->autoAdjustOnce = true;
    // Has to come before the assignment, because it compares the new unit's kind with the old
    // one's. A noise value in one kind of unit means nothing in another, so it starts again from
    // the zero level.
    if (isProcessorReady() && kindOf(unit) != kindOf(d->measureUnit))
        setNoise(processor()->displayZeroLevel());
    d->measureUnit = unit;
    Q_EMIT measureUnitChanged(unit);
    if (d->master)
        d->master->setMeasureUnit(d->measureUnit);
}

void OvGraphicsScene::setUnitScaling(const emsi_unit *scaling)
{
    if (scaling == d->unitScaling)
        return;
    d->unitScaling = scaling;
    Q_EMIT unitScalingChanged(scaling);
    if (d->master)
        d->master->setUnitScaling(d->unitScaling);
}

void OvGraphicsScene::setAutoAdjustLevel(bool enabled)
{
    if (enabled == d->autoAdjustLevel)
        return;
    d->autoAdjustLevel = enabled;
    Q_EMIT autoAdjustLevelChanged(enabled);
    if (d->master)
        d->master->setAutoAdjustLevel(d->autoAdjustLevel);
}

void OvGraphicsScene::setFrequencyScalingLogarithmic(bool enabled)
{
    if (enabled == d->freqLogScaling)
        return;
    d->freqLogScaling = enabled;
    Q_EMIT freqLogScalingChanged(enabled);
    if (d->master)
        d->master->setFrequencyScalingLogarithmic(d->freqLogScaling);
}

int OvGraphicsScene::measureUnitId() const
{
    return measureUnit() ? measureUnit()->id : EMU_DBM;
}

void OvGraphicsScene::setMeasureUnitById(int id)
{
    setMeasureUnit(emu_find(id));
}

int OvGraphicsScene::unitScaleId() const
{
    return emsi_index(unitScaling());
}

void OvGraphicsScene::setUnitScaleById(int id)
{
    setUnitScaling(emsi_at(id));
}

void OvGraphicsScene::adjustLevel()
{
    adjustLevel(true);
}

// The request climbs from master to master until it reaches a scene that has none, and only that
// one emits the signal. Each scene on the way drops its pending single adjustment.
void OvGraphicsScene::adjustLevel(bool force)
{
    d->autoAdjustOnce = false;
    if (d->master)
        d->master->adjustLevel(force);
    else
        Q_EMIT adjustLevelTriggered();
}

void OvGraphicsScene::setAutoAdjustOnce(bool enabled)
{
    d->autoAdjustOnce = enabled;
}

// Adjusts after every sweep in automatic mode, otherwise once per request: after a change of unit
// the first finished sweep adjusts the level and the second returns at once.
void OvGraphicsScene::sweepFinished(OvSweep &)
{
    if (!isAutoAdjustLevel() && !d->autoAdjustOnce)
        return;
    d->autoAdjustOnce = false;
    adjustLevel(false);
}

void OvGraphicsScene::setProcessor(OvSweepProcessor *processor)
{
    OvSweepProcessorInterface::setProcessor(processor);
}

// Moves the scene from one processor to the next. The old connections go first, so that a late
// signal of the previous processor cannot change the unit taken from the new one.
void OvGraphicsScene::processorChanged(OvSweepProcessor *, OvSweepProcessor *current)
{
    Ov::disconnectAll(d->processorConnections);
    setMeasureUnit(isProcessorReady() ? current->displayUnit() : emu_find(EMU_DBM));

    if (current) {
        // Made before the defaults are restored, so that a change of the display unit during the
        // wait for the sensor is not missed.
        d->processorConnections = {
            connect(current, &OvSweepProcessor::sweepFinished, this, &OvGraphicsScene::sweepFinished),
            connect(current, &OvSweepProcessor::displayUnitChanged, this, &OvGraphicsScene::setMeasureUnit),
        };

        // restoreDefaults() may run the event loop.
        const QPointer<OvGraphicsScene> self(this);
        restoreDefaults();
        if (!self)
            return;
        // The processor was exchanged during the wait, so announcing the one given here would hand
        // listeners an outdated pointer.
        if (processor() != current) {
            // A replacement has been announced already; a deletion has not.
            setProcessor(processor());
            return;
        }
    }
    // Comes last, so that listeners find the scene's defaults in place. It is also emitted when
    // the processor is removed, with null.
    Q_EMIT processorChanged(current);
}

// Sets the levels to suit the device. It may run the event loop, so a caller must check afterwards
// that the scene still exists.
void OvGraphicsScene::restoreDefaults()
{
    // The skip flag is used up by this call and tested first, so that a restored session is
    // neither overwritten nor made to wait for a sensor.
    if (std::exchange(d->skipNextRestoreDefaults, false) || !awaitSensor(this))
        return;

    // Read only after the wait, during which the device may have changed. A non-null device
    // implies a processor, which the next line relies on.
    const OvVorantixDevice *device = deviceOf(*this);
    const double noise = device ? processor()->displayZeroLevel() : DefaultNoise;
    const double dynamic = defaultDynamicFor(device);
    const emu_entry *unit = emu_find(EMU_DBM);
    if (isLowFrequencyAnalyser(device)) {
        const int sensor = device->cache()->intValue(OvVar::Sensor);
        unit = OvGenericVorantixDevice::ZLsensorIndex2MeasureUnit(sensor);
        // Needed although setMeasureUnit() sets it too, since that returns early when the unit
        // stays the same.
        d->autoAdjustOnce = true;
    }

    // The unit goes before the noise, because a change of its kind sets the noise by itself.
    setMeasureUnit(unit);
    setUnitScaling(nullptr);
    // Reference and dynamic add up to zero, for example -120 and 120 for a ZU, unless
    // setReference() has to raise the negative value to 0.
    setReference(-dynamic);
    setDynamic(dynamic);
    setNoise(noise);
    setFrequencyScalingLogarithmic(false);
}
