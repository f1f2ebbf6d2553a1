#include "core/values/calibration/ovcalibrationdata.h"

#include "core/sweep/ovsweep.h"

class OvCalibrationDataPrivate : public QSharedData
{
public:
    QMap<OvFrequency, double> level;
    QString label;
    OvCalibrationData::CalibrationType type = OvCalibrationData::NoType;
};

OvCalibrationData::OvCalibrationData()
    : d(new OvCalibrationDataPrivate)
{
}

OvCalibrationData::OvCalibrationData(const OvCalibrationData &other) = default;
OvCalibrationData &OvCalibrationData::operator=(const OvCalibrationData &other) = default;
OvCalibrationData::~OvCalibrationData() = default;

bool OvCalibrationData::operator==(const OvCalibrationData &other) const
{
    return d->label == other.d->label;
}

QString OvCalibrationData::label() const
{
    return d->label;
}

void OvCalibrationData::setLabel(const QString &label)
{
    d->label = label;
}

OvCalibrationData::CalibrationType OvCalibrationData::type() const
{
    return d->type;
}

void OvCalibrationData::setType(CalibrationType type)
{
    d->type = type;
}

QMap<OvFrequency, double> OvCalibrationData::level() const
{
    return d->level;
}

void OvCalibrationData::setLevel(const QMap<OvFrequency, double> &level)
{
    d->level = level;
}

void OvCalibrationData::addLevel(const OvFrequency &frequency, double gain)
{
    d->level.insert(frequency, gain);
}

double OvCalibrationData::removeLevel(const OvFrequency &frequency)
{
    return d->level.take(frequency);
}

bool OvCalibrationData::isEmpty() const
{
    return d->level.isEmpty();
}

OvFrequency OvCalibrationData::begin() const
{
    return isEmpty() ? OvFrequency(std::numeric_limits<qint64>::max(), OvFrequency::Hz) : d->level.firstKey();
}

OvFrequency OvCalibrationData::end() const
{
    return isEmpty() ? OvFrequency() : d->level.lastKey();
}

double OvCalibrationData::valueAt(const OvFrequency &frequency, bool interpolate) const
{
    const auto upper = d->level.lowerBound(frequency);
    if (upper == d->level.cend())
        return 0.0;
    if (upper.key() == frequency)
        return upper.value();
    if (upper == d->level.cbegin())
        return 0.0;

    const auto lower = std::prev(upper);
    const double offset = (frequency - lower.key()).floatValue();
    if (!interpolate)
        return offset <= (upper.key() - frequency).floatValue() ? lower.value() : upper.value();
    return lower.value() + (upper.value() - lower.value()) * offset / (upper.key() - lower.key()).floatValue();
}

OvSweep OvCalibrationData::createTrace(int count) const
{
    OvSweep trace;
    for (auto point = d->level.begin(); point != d->level.end(); ++point)
        trace.append(OvMeasurementValue(point.value(), EMU_DBM, point.key()));

    const OvFrequency finestStep(2, OvFrequency::Hz);
    const OvFrequency span = end() - begin();
    while (count > trace.size() && span / count < finestStep)
        count /= 2;
    if (count <= trace.size())
        return trace;

    for (int i = 1; i < count; ++i) {
        const OvFrequency frequency = begin() + span / count * i;
        trace.append(OvMeasurementValue(valueAt(frequency, true), EMU_DBM, frequency));
    }
    trace.sort();
    return trace;
}

OvCalibrationData OvCalibrationData::add(const OvCalibrationData &other) const
{
    OvCalibrationData sum = *this;
    sum.setLabel(QStringLiteral("%1 (with %2)").arg(label(), other.label()));
    for (auto point = sum.d->level.begin(); point != sum.d->level.end(); ++point)
        point.value() += other.valueAt(point.key());
    return sum;
}
