#include "core/device/virtual/ovpreviewvorantixdevice.h"

#include "core/device/base/ovpointqueue_p.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/values/ovmeasurementvalue.h"
#include "core/values/ovnumeric.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

using OvProtocol::StatusNoSuchFile;
using OvProtocol::StatusOk;

namespace {

constexpr int DefaultSweepTimeMs = 100;
constexpr int MinimumSweepTimeMs = 20;
constexpr int MinimumSteps = 50;
constexpr qint64 MaximumPoints = OvPreviewVorantixDevice::MaximumPoints;
/// A sweep has a point more than it has steps.
constexpr qint64 MaximumSteps = MaximumPoints - 1;
constexpr double DefaultNoiseSpread = 5.0;

/// The frequencies that the analyser can tune to, in device units.
struct Band
{
    float lowest;
    float highest;
};

float bounded(float value, float lowest, float highest)
{
    return qBound(lowest, value, qMax(lowest, highest));
}

struct Grid
{
    OvFrequency step;
    qint64 count = 0;
};

/// One point every half bandwidth, but at least \a steps steps and at most MaximumPoints points.
Grid sweepGrid(const OvFrequency &span, const OvFrequency &bandwidth, qint64 steps)
{
    steps = qMin(steps, MaximumSteps);
    const OvFrequency pitch = qMax(bandwidth / 2.0, OvFrequency(1, OvFrequency::Hz));
    const qint64 pitches = span.intValue() / pitch.intValue();
    if (pitches <= steps + 1)
        return {span / double(steps), steps + 1};
    // A narrow bandwidth over a wide span: the range is swept all the same, with the points that a sweep can have.
    if (pitches > MaximumSteps)
        return {span / double(MaximumSteps), MaximumPoints};
    return {pitch, pitches + 1};
}

} // namespace

class OvPreviewVorantixDevicePrivate
{
public:
    float variable(vid_t vid) const { return variables.value(vid, OvVar::NoValue); }
    float tuneRange(vid_t vid, float value, const Band &band);
    float sweepPoints(float value) const;
    void applyVariable(vid_t vid, float value);
    void deriveCenterAndSpan();
    void deriveStartAndStop();
    OvFrequency bandwidthAt(float index) const;
    double levelAt(const OvFrequency &frequency);

    OvGenericVorantixDevice *model = nullptr; ///< Never opened; answers what depends on the line.
    QTimer *timer = nullptr;
    QMap<vid_t, float> variables;
    QMap<quint16, QByteArray> files;
    OvPointQueue queue;

    QRandomGenerator random{QRandomGenerator::global()->generate()};
    double noiseLevel = 0.0;
    double noiseSpread = DefaultNoiseSpread;
    double signalLevel = 0.0;
    OvFrequency signalFrequency;
    OvFrequency signalWidth;
};

/// Returns what the analyser makes of a write of \a value to an edge, the centre or the span of its range: the range
/// stays within \a band and does not turn over. An edge written past the other one moves the range, which keeps its
/// span as far as the band allows; one written onto the other leaves no span, for the time domain.
float OvPreviewVorantixDevicePrivate::tuneRange(vid_t vid, float value, const Band &band)
{
    using namespace OvVar;
    const auto held = [this](vid_t setting) { return variables.contains(setting); };
    const float span = held(StartFrequency) && held(StopFrequency)
                           ? qMax(variable(StopFrequency) - variable(StartFrequency), 0.0f)
                           : 0.0f;
    // A value that is no number leaves the setting as it is.
    if (std::isnan(value))
        value = variable(vid);

    switch (vid) {
    case StartFrequency: {
        float start = bounded(value, band.lowest, band.highest);
        if (held(StopFrequency) && start > variable(StopFrequency)) {
            start = qMin(start, band.highest - span);
            variables[StopFrequency] = start + span;
        }
        return start;
    }
    case StopFrequency: {
        float stop = bounded(value, band.lowest, band.highest);
        if (held(StartFrequency) && stop < variable(StartFrequency)) {
            stop = qMax(stop, band.lowest + span);
            variables[StartFrequency] = stop - span;
        }
        return stop;
    }
    case CenterFrequency: {
        const float halfSpan = held(SpanFrequency) ? variable(SpanFrequency) / 2 : 0.0f;
        return bounded(value, band.lowest + halfSpan, band.highest - halfSpan);
    }
    case SpanFrequency: {
        const float center = variable(CenterFrequency);
        const float room =
            held(CenterFrequency) ? 2 * qMin(center - band.lowest, band.highest - center) : band.highest - band.lowest;
        return bounded(value, 0.0f, room);
    }
    default:
        return value;
    }
}

/// Returns the number of sweep points that the analyser makes of a write of \a value: no more than a sweep can have.
float OvPreviewVorantixDevicePrivate::sweepPoints(float value) const
{
    // A value that is no number leaves the setting as it is.
    if (std::isnan(value))
        return variable(OvVar::SweepFrequencyPoints);
    return qMin(value, float(MaximumSteps));
}

void OvPreviewVorantixDevicePrivate::applyVariable(vid_t vid, float value)
{
    switch (vid) {
    case OvVar::UsbMeasurementData:
        if (value != 0.0f) {
            timer->start();
        } else {
            timer->stop();
            queue.clear();
        }
        break;
    case OvVar::UsbResetSweep:
        queue.clear();
        timer->start();
        break;
    case OvVar::SweepTime:
        timer->setInterval(qMax(Ov::saturatingCast<int>(value), MinimumSweepTimeMs));
        break;
    case OvVar::StartFrequency:
    case OvVar::StopFrequency:
        deriveCenterAndSpan();
        break;
    case OvVar::CenterFrequency:
    case OvVar::SpanFrequency:
        deriveStartAndStop();
        break;
    case OvVar::ResolutionBandwidth:
        if (const OvFrequency bandwidth = bandwidthAt(value); model->type() == VorantixZUK4 && !bandwidth.isNull())
            variables[OvVar::RBWFrequencySteps] = float(bandwidth.floatValue());
        break;
    }
}

void OvPreviewVorantixDevicePrivate::deriveCenterAndSpan()
{
    if (!variables.contains(OvVar::StartFrequency) || !variables.contains(OvVar::StopFrequency))
        return;
    const float start = variable(OvVar::StartFrequency);
    const float span = variable(OvVar::StopFrequency) - start;
    variables[OvVar::SpanFrequency] = span;
    variables[OvVar::CenterFrequency] = start + span / 2;
}

void OvPreviewVorantixDevicePrivate::deriveStartAndStop()
{
    if (!variables.contains(OvVar::CenterFrequency) || !variables.contains(OvVar::SpanFrequency))
        return;
    const float center = variable(OvVar::CenterFrequency);
    const float span = variable(OvVar::SpanFrequency);
    variables[OvVar::StartFrequency] = center - span / 2;
    variables[OvVar::StopFrequency] = center + span / 2;
}

/// Takes list indices and the analyser's numbers alike; 0 Hz outside the list.
OvFrequency OvPreviewVorantixDevicePrivate::bandwidthAt(float index) const
{
    return model->resolutionBandwidths().value(OvBandwidth::toListIndex(Ov::saturatingCast<int>(index))).frequency;
}

double OvPreviewVorantixDevicePrivate::levelAt(const OvFrequency &frequency)
{
    const double noise = noiseLevel + (2 * random.generateDouble() - 1) * noiseSpread;
    const double distance = std::abs(frequency.floatValue() - signalFrequency.floatValue());
    const double reach = signalWidth.floatValue() / 2;
    return distance < reach ? noise + (signalLevel - noiseLevel) * (1 - distance / reach) : noise;
}

OvPreviewVorantixDevice::OvPreviewVorantixDevice(VorantixDeviceType type, QObject *parent)
    : OvVorantixDevice(nullptr, parent)
    , d(std::make_unique<OvPreviewVorantixDevicePrivate>())
{
    d->model = new OvGenericVorantixDevice(nullptr, this, type, false);
    d->noiseLevel = d->model->zeroLevel();

    d->timer = new QTimer(this);
    d->timer->setInterval(DefaultSweepTimeMs);
    connect(d->timer, &QTimer::timeout, this, &OvPreviewVorantixDevice::generateData);

    constexpr std::pair<vid_t, float> defaults[] = {
        {OvVar::StartFrequency, 900.0f},  {OvVar::StopFrequency, 1000.0f},    {OvVar::SpanFrequency, 100.0f},
        {OvVar::CenterFrequency, 950.0f}, {OvVar::ResolutionBandwidth, 1.0f},
    };
    for (const auto &[vid, value] : defaults)
        OvPreviewVorantixDevice::setVariable(vid, value);
}

OvPreviewVorantixDevice::~OvPreviewVorantixDevice() = default;

VorantixDeviceType OvPreviewVorantixDevice::currentDeviceType() const
{
    return d->model->type();
}

void OvPreviewVorantixDevice::setDeviceType(VorantixDeviceType type)
{
    d->model->setType(type);
    d->files.clear();
    d->variables.clear();
}

void OvPreviewVorantixDevice::setNoiseLevel(double level, double spread)
{
    d->noiseLevel = level;
    d->noiseSpread = spread;
}

void OvPreviewVorantixDevice::setSignal(const OvFrequency &frequency, double level, const OvFrequency &width)
{
    d->signalFrequency = frequency;
    d->signalLevel = level;
    d->signalWidth = width;
}

void OvPreviewVorantixDevice::clearSignal()
{
    setSignal({}, 0.0, {});
}

void OvPreviewVorantixDevice::generateData()
{
    if (d->variables.value(OvVar::UsbMeasurementData) == 0.0f)
        return;
    const OvFrequency bandwidth = d->bandwidthAt(cache()->value(OvVar::ResolutionBandwidth));
    if (bandwidth.isNull())
        return;

    const int steps = qMax(cache()->intValue(OvVar::SweepFrequencyPoints), MinimumSteps);
    const OvFrequency span = cache()->frequency(OvVar::SpanFrequency);
    const OvFrequency stop = cache()->frequency(OvVar::StopFrequency);
    const Grid grid = sweepGrid(span, bandwidth, steps);

    OvFrequency first = cache()->frequency(OvVar::StartFrequency);
    if (d->queue.size() > grid.count) {
        // The reader has fallen behind: go on from where it stands instead of letting the queue grow.
        first = d->queue.oldest().frequency;
        d->queue.clear();
    }

    const auto unit = quint8(measureUnit()->id);
    const auto time = quint32(QDateTime::currentSecsSinceEpoch() * 1000);
    for (quint32 k = 0; k < grid.count; ++k) {
        OvFrequency frequency = first + grid.step * k;
        if (frequency >= stop)
            frequency = stop - span;
        d->queue.append({d->levelAt(frequency), unit, frequency, time + k, 0.0});
    }
    Q_EMIT measurementData();
}

bool OvPreviewVorantixDevice::isInitialized() const
{
    return true;
}

bool OvPreviewVorantixDevice::isDeviceType(VorantixDeviceType type) const
{
    return type == currentDeviceType();
}

OvVorantixChipInformation OvPreviewVorantixDevice::chipinfo() const
{
    return d->model->chipinfo();
}

QStringList OvPreviewVorantixDevice::manufacturerInformation() const
{
    QLatin1String model("ZU-5151");
    if (currentDeviceType() == VorantixZL)
        model = QLatin1String("ZL");
    else if (currentDeviceType() == VorantixZUK4)
        model = QLatin1String("ZU-72119");

    return {QStringLiteral("Dummy %1 Emulator Device").arg(model),
            QStringLiteral("0"),
            QStringLiteral("00"),
            QStringLiteral("None"),
            QStringLiteral("0.1"),
            QStringLiteral("Today"),
            QStringLiteral("00000"),
            QStringLiteral("Deep Thought"),
            QStringLiteral("Real Dummy")};
}

int OvPreviewVorantixDevice::subRevision() const
{
    return 0;
}

int OvPreviewVorantixDevice::features() const
{
    return 0;
}

QString OvPreviewVorantixDevice::broadbandOptionName() const
{
    return featureNumber(FeatureBroadband);
}

OvFrequency::Unit OvPreviewVorantixDevice::frequencyUnit() const
{
    return d->model->frequencyUnit();
}

OvFrequency OvPreviewVorantixDevice::deviceToHz(float value) const
{
    return d->model->deviceToHz(value);
}

float OvPreviewVorantixDevice::hzToDevice(const OvFrequency &frequency) const
{
    return d->model->hzToDevice(frequency);
}

OvFrequency OvPreviewVorantixDevice::calibratedFrequencyMaximum() const
{
    return d->model->calibratedFrequencyMaximum();
}

QList<rbwsetup> OvPreviewVorantixDevice::resolutionBandwidths() const
{
    return d->model->resolutionBandwidths();
}

QList<rbwsetup> OvPreviewVorantixDevice::videoBandwidths() const
{
    return d->model->videoBandwidths();
}

QList<attsetup> OvPreviewVorantixDevice::attenuators() const
{
    return d->model->attenuators();
}

QMap<QString, quint16> OvPreviewVorantixDevice::variables() const
{
    return d->model->variables();
}

void OvPreviewVorantixDevice::getVariable(quint16 vid)
{
    emitVariableRead(vid, d->variable(vid));
}

float OvPreviewVorantixDevice::getVariable(quint16 vid, int)
{
    const float value = d->variable(vid);
    emitVariableRead(vid, value);
    return value;
}

void OvPreviewVorantixDevice::setVariable(quint16 vid, float value)
{
    if (OvVar::isRange(vid))
        value = d->tuneRange(vid, value, {hzToDevice(minimumDeviceFrequency()), hzToDevice(maximumDeviceFrequency())});
    else if (vid == OvVar::SweepFrequencyPoints)
        value = d->sweepPoints(value);
    d->variables.insert(vid, value);
    d->applyVariable(vid, value);
    emitVariableWritten(vid, value);
}

void OvPreviewVorantixDevice::setSweeping(bool enabled)
{
    setVariable(OvVar::UsbMeasurementData, enabled ? 1.0f : 0.0f);
}

void OvPreviewVorantixDevice::resetSweep()
{
    // Every tick delivers a whole sweep, so there is none to restart.
}

int OvPreviewVorantixDevice::readData(OvMeasurementValue *values, int max)
{
    return d->queue.take(values, max);
}

void OvPreviewVorantixDevice::purge(bool, bool) {}

const emu_entry *OvPreviewVorantixDevice::measureUnit() const
{
    if (currentDeviceType() != VorantixZL)
        return emu_find(EMU_DBM);
    return OvGenericVorantixDevice::ZLsensorIndex2MeasureUnit(Ov::saturatingCast<int>(d->variable(OvVar::Sensor)));
}

double OvPreviewVorantixDevice::zeroLevel() const
{
    return d->model->zeroLevel();
}

void OvPreviewVorantixDevice::readFile(quint16 fileId)
{
    Q_EMIT fileReadFinished(fileId, d->files.value(fileId), d->files.contains(fileId) ? StatusOk : StatusNoSuchFile);
}

void OvPreviewVorantixDevice::writeFile(quint16 fileId, const QByteArray &data)
{
    d->files[fileId] += data;
}

void OvPreviewVorantixDevice::deleteFile(quint16 fileId)
{
    Q_EMIT fileDeleteFinished(fileId, d->files.remove(fileId) > 0 ? StatusOk : StatusNoSuchFile);
}

#include "moc_ovpreviewvorantixdevice.cpp"
