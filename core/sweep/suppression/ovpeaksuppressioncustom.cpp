/*
 * Replaces the levels of points that lie in listed frequency windows and do not rise far enough
 * above the noise. Parsing fills a map from device type and sensor to resolution bandwidths and
 * their sorted point lists; selectConfig() picks the key for the current device. updateData()
 * treats live points and processSweep() a finished sweep, both through examine(), which takes the
 * window from findWindow() and feeds the tracker. The two share m_tracker and m_cursor, so points
 * have to come by rising frequency, and a new sweep has to start with reset().
 */
#include "core/sweep/suppression/ovpeaksuppressioncustom.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/ovcorelogging_p.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/suppression/ovpeaktracker_p.h"
#include "core/values/ovxml.h"

#include <QDomDocument>

namespace {

constexpr int NoiseSamplesNeeded = 3;
constexpr int ShortestSweep = 3;
// Far more than any analyser has peaks. A mistyped unit must not fill the memory.
constexpr int MaxListedPoints = 1'000'000;

OvFrequency frequencyAttribute(const QDomElement &element, const char *name)
{
    return OvFrequency(element.attribute(QLatin1String(name)));
}

OvPeakSuppressionCustom::SuppressionPoint pointAt(const OvFrequency &frequency, const QDomElement &element)
{
    return {frequency, frequencyAttribute(element, "width"),
            element.attribute(QStringLiteral("maxPeak")).trimmed().toFloat()};
}

void appendSequence(QVector<OvPeakSuppressionCustom::SuppressionPoint> &points, const QDomElement &sequence)
{
    auto point = pointAt(frequencyAttribute(sequence, "start"), sequence);
    const OvFrequency stop = frequencyAttribute(sequence, "stop");
    const OvFrequency step = frequencyAttribute(sequence, "step");
    // Estimated before anything is appended. The loop adds one point more than the whole part of
    // steps: 128 kHz to 1 MHz by 128 kHz gives 6.8 and so seven points, the last at 896 kHz.
    const double steps = (stop.floatValue() - point.frequency.floatValue()) / step.floatValue();
    if (step <= OvFrequency() || steps >= MaxListedPoints - points.count()) {
        qCWarning(lcOvCore, "peak suppression: the sequence in line %d has too small a step", sequence.lineNumber());
        return;
    }
    // The second test ends a sequence whose frequencies saturate.
    for (; point.frequency <= stop && point.frequency + step > point.frequency; point.frequency += step)
        points.append(point);
}

VorantixDeviceType deviceTypeOf(const QDomElement &config)
{
    const QString name = config.attribute(QStringLiteral("class"), QStringLiteral("zu")).toLower();
    if (name == QLatin1String("zu"))
        return VorantixZU;
    if (name.endsWith(QLatin1String("k4")))
        return VorantixZUK4;
    return name == QLatin1String("zl") ? VorantixZL : VorantixNone;
}

// Goes by the first letter, in either case: "Magnetic" and "m" are the same. A missing or unknown
// name gives AnySensor, whose levels examine() takes as dB.
int sensorOf(const QDomElement &config)
{
    constexpr struct
    {
        char initial;
        int sensor;
    } sensors[] = {
        {'e', OvSensor::Electric}, {'s', OvSensor::StaticXY}, {'m', OvSensor::MagneticXY}, {'a', OvSensor::Analog}};

    const QString name = config.attribute(QStringLiteral("sensor")).toLower();
    for (const auto &row : sensors) {
        if (name.startsWith(QLatin1Char(row.initial)))
            return row.sensor;
    }
    return OvPeakSuppressionCustom::AnySensor;
}

} // namespace

/// The settings under which points are examined.
struct OvPeakSuppressionCustom::Pass
{
    const PointList &list;
    OvFrequency span;
    int sensor;
    double zeroLevel;
};

OvPeakSuppressionCustom::OvPeakSuppressionCustom(OvSweepProcessor *processor, QIODevice *file)
    : OvPeakSuppression(processor)
    , m_tracker(std::make_unique<OvPeakTracker>(NoiseSamplesNeeded, 0.0))
{
    // Called even without a file, since it also runs selectConfig() and reset(); the base
    // constructor could not reach this class's reset().
    reloadFromFile(file);
}

OvPeakSuppressionCustom::OvPeakSuppressionCustom(const OvPeakSuppressionCustom &other)
    : OvPeakSuppressionCustom(nullptr, nullptr)
{
    *this = other;
}

OvPeakSuppressionCustom &OvPeakSuppressionCustom::operator=(const OvPeakSuppressionCustom &other)
{
    m_configurations = other.m_configurations;
    setProcessor(other.processor());
    selectConfig();
    return *this;
}

OvPeakSuppressionCustom::~OvPeakSuppressionCustom() = default;

bool OvPeakSuppressionCustom::reloadFromFile(QIODevice *file)
{
    QDomDocument document;
    const bool parsed = Ov::setXmlContent(document, file);
    if (parsed)
        parseConfig(document.documentElement());
    // Runs after a failed parse as well, so the suppressor starts afresh in either case. XML
    // without any DeviceConfig has cleared the old configurations by now, and the result is false.
    selectConfig();
    return parsed && hasConfigurations();
}

// Two elements with the same device type and sensor are not merged: the one inserted last replaces
// the other.
void OvPeakSuppressionCustom::parseConfig(const QDomElement &root)
{
    m_configurations.clear();
    for (const QDomElement &config : Ov::descendants(root, QStringLiteral("DeviceConfig")))
        m_configurations.insert({deviceTypeOf(config), sensorOf(config)}, parseDeviceConfig(config));
}

OvPeakSuppressionCustom::DeviceConfig OvPeakSuppressionCustom::parseDeviceConfig(const QDomElement &element)
{
    DeviceConfig config;
    for (const QDomElement &resolution : Ov::descendants(element, QStringLiteral("Resolution")))
        config.insert(frequencyAttribute(resolution, "frequency"), parseRbwConfig(resolution));
    return config;
}

OvPeakSuppressionCustom::PointList OvPeakSuppressionCustom::parseRbwConfig(const QDomElement &element)
{
    PointList list;
    for (const QDomElement &single : Ov::descendants(element, QStringLiteral("Suppress")))
        list.points.append(pointAt(frequencyAttribute(single, "frequency"), single));

    for (const QDomElement &sequence : Ov::descendants(element, QStringLiteral("SuppressSequence")))
        appendSequence(list.points, sequence);

    // findWindow() searches by rising frequency. The sort is stable, so of entries at the same
    // frequency a single "Suppress" stays ahead of a sequence point.
    std::stable_sort(list.points.begin(), list.points.end(),
                     [](const SuppressionPoint &a, const SuppressionPoint &b) { return a.frequency < b.frequency; });
    for (const SuppressionPoint &point : qAsConst(list.points))
        list.reach = std::max(list.reach, point.width.absIntValue() / 2);
    return list;
}

void OvPeakSuppressionCustom::selectConfig()
{
    if (isProcessorReady()) {
        const OvVorantixDevice *device = processor()->device();
        const auto fits = [device](const ConfigKey &key) {
            return device->isDeviceType(key.first)
                   && (key.second == AnySensor || float(key.second) == device->cache()->value(OvVar::Sensor));
        };
        // Keys are ordered by device type, then by sensor. AnySensor is -1, so it comes before
        // sensors numbered from 0 up.
        const auto found = std::find_if(m_configurations.keyBegin(), m_configurations.keyEnd(), fits);
        if (found != m_configurations.keyEnd())
            m_selection = *found;
    }
    reset();
}

// examine() calls this between peaks too, so the cursor may go back to 0 in mid-sweep;
// findWindow() then skips forward again.
void OvPeakSuppressionCustom::reset()
{
    OvPeakSuppression::reset();
    m_cursor = 0;
    m_lastFrequency = OvFrequency();
    m_tracker->reset();
    m_tracker->setNoiseLevel(0.0);
}

const OvPeakSuppressionCustom::PointList *OvPeakSuppressionCustom::findList(const ConfigKey &key,
                                                                            const OvFrequency &rbw) const
{
    const auto config = m_configurations.constFind(key);
    if (config == m_configurations.cend())
        return nullptr;
    // The bandwidth has to equal a listed one; there is no search for the nearest.
    const auto list = config->constFind(rbw);
    return list == config->cend() ? nullptr : &*list;
}

/// The entry whose window holds \a frequency, else the next one above it, else the last. With none
/// left to search, a window without width at \a frequency itself.
OvPeakSuppressionCustom::SuppressionPoint OvPeakSuppressionCustom::findWindow(const PointList &list,
                                                                              const OvFrequency &frequency)
{
    // The list is empty, or the cursor comes from a longer list. With a width of zero, examine()
    // does not hold the point.
    if (m_cursor >= list.points.count())
        return {frequency, OvFrequency(), 0.0f};

    // Tests against the widest window, not the entry's own, so that the answer changes only once
    // along the list, as partition_point() requires. With windows of 80 kHz at 100 kHz and 10 kHz
    // at 120 kHz, a point at 135 kHz has passed the second but is 35 kHz from the first, within
    // the reach of 40 kHz.
    const auto outOfReach = [&](const SuppressionPoint &entry) {
        return (frequency - entry.frequency).intValue() > list.reach;
    };
    const auto notYetPassed = [&](const SuppressionPoint &entry) {
        return entry.frequency >= frequency
               || ((frequency - entry.frequency).intValue() <= entry.width.absIntValue() / 2
                   && frequency >= entry.width);
    };
    const auto end = list.points.cend();
    const auto found =
        std::find_if(std::partition_point(list.points.cbegin() + m_cursor, end, outOfReach), end, notYetPassed);
    if (found == end)
        return list.points.last();
    m_cursor = int(found - list.points.cbegin());
    return *found;
}

/// Returns the level that \a point is to have.
template<typename Restore>
double OvPeakSuppressionCustom::examine(const Pass &pass, const OvMeasurementValue &point, int position,
                                        Restore restore)
{
    const SuppressionPoint window = findWindow(pass.list, point.frequency);
    const qint64 distance = (point.frequency - window.frequency).absIntValue();
    const qint64 width = window.width.absIntValue();

    // Strictly inside half the width on either side: 30 kHz around 1600 kHz holds points above
    // 1585 and below 1615 kHz. Points at or below the width itself are not held.
    if (point.frequency > window.width && distance < width / 2)
        m_tracker->hold(position, point.value, m_tracker->noiseLevel());
    else if (m_tracker->isInPeak() || distance > Ov::saturatingMultiply<qint64>(width, OvPeakTracker::NoiseRingWidths))
        reset();
    else
        m_tracker->learn(point.value);

    if (!m_tracker->isInPeak() || pass.span <= window.width) {
        m_tracker->followNoise();
        return point.value;
    }
    if (!m_tracker->isSpurious(point.value, window.maxPeak * signalFactor(), restore))
        return point.value;
    // A configuration for any sensor works in dB and needs the zero level; one for a named sensor
    // takes the noise on a linear scale.
    return pass.sensor < 0 ? m_tracker->logarithmicNoise(pass.zeroLevel, OvPeakTracker::DitherDecibels / 2)
                           : m_tracker->linearNoise();
}

void OvPeakSuppressionCustom::updateData(OvMeasurementValue &value)
{
    if (!isProcessorReady())
        return;
    if (value.frequency < m_lastFrequency)
        reset();

    const OvVorantixVariablesCache *cache = processor()->cache();
    const OvFrequency span = cache->frequency(OvVar::SpanFrequency);
    if (const PointList *list = findList(m_selection, cache->frequency(OvVar::ResolutionBandwidth))) {
        const Pass pass{*list, span, m_selection.second, processor()->device()->zeroLevel()};
        value.value = examine(pass, value, processor()->currentHeadPos(),
                              [this](int position, double level) { processor()->updateValue(position, level); });
    }
    // Set last, because a reset in examine() clears it.
    m_lastFrequency = value.frequency;
}

OvSweep OvPeakSuppressionCustom::processSweep(const OvSweep &sweep, const OvFrequency &rbw, VorantixDeviceType type,
                                              int sensor, float zeroLevel)
{
    if (sweep.count() < ShortestSweep) {
        qCDebug(lcOvCore, "%s early exit: sweep to short", Q_FUNC_INFO);
        return sweep;
    }
    const PointList *list = findList({type, sensor}, rbw);
    if (!list) {
        qCDebug(lcOvCore, "%s early exit: config does not exist (dev=%d, rbw=%f)", Q_FUNC_INFO, int(type),
                rbw.floatValue());
        return sweep;
    }

    // Drops what live points left in the tracker. It also returns the signal factor to 1, so the
    // listed maxPeak applies unscaled.
    reset();
    const Pass pass{*list, sweep.last().frequency - sweep.first().frequency, sensor, zeroLevel};
    OvSweep result = sweep;
    const auto setLevel = [&result](int position, double level) { result[position].value = level; };
    // examine() reads the untouched input, so a replaced level is not taken for a measured one
    // later. It may restore earlier positions in result before the current one is set.
    for (int i = 0; i < sweep.count(); ++i)
        setLevel(i, examine(pass, sweep.at(i), i, setLevel));

    // What is held now refers to this sweep, and must not be restored into the processor's.
    reset();
    return result;
}
