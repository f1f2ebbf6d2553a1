#include "core/recording/recorder/ovcsvrecorderbackend.h"

#include "core/recording/recorder/ovrecordingfile_p.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/values/ovnumeric.h"
#include "core/values/ovrealtext_p.h"

#include <QLocale>

#include <utility>

namespace {

constexpr char Separator = ';';
constexpr int LinearDecimals = 15;
constexpr int DecibelDecimals = 3;

constexpr const char *geoColumns[] = {
    "Latitude", "Longitude", "Elevation", "Speed",     "Heading", "Tilt-X", "Tilt-Y",
    "Tilt-Z",   "Compass-X", "Compass-Y", "Compass-Z", "Gyro-X",  "Gyro-Y", "Gyro-Z",
};

bool isZeroSpan(const OvSweep &sweep)
{
    return sweep.constFirst().frequency == sweep.constLast().frequency;
}

QByteArray timeField(const QDateTime &time)
{
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toLatin1() + Separator;
}

QByteArray levelText(const OvMeasurementValue &point, const emu_entry *unit)
{
    return QByteArray::number(point.convertTo(emu_id_of(unit)).value, 'f',
                              emu_is_linear(unit) ? LinearDecimals : DecibelDecimals);
}

QByteArray geoFields(const OvGeoData &geo)
{
    if (geo.isEmpty())
        return QByteArray(int(std::size(geoColumns)), Separator);

    // Each with all the digits that give it back: six would move a position by tens of metres. The decimal degrees
    // are doubles, so that they hold every digit of the record's degrees and minutes; a heading from float
    // sensors has no more to give than a float.
    const OvGeoData::Axes tilt = geo.convertTiltToDegree();
    const OvGeoData::Axes compass = geo.convertCompassToGauss();
    const OvGeoData::Axes gyro = geo.convertGyroToDegree();
    const QString values[std::size(geoColumns)] = {
        Ov::exactRealText(OvGeoData::convertNmeaLatLonToDecimal(geo.latitude)),
        Ov::exactRealText(OvGeoData::convertNmeaLatLonToDecimal(geo.longitude)),
        Ov::exactRealText(geo.elevation),
        Ov::exactRealText(geo.speed),
        Ov::exactRealText(float(geo.estimateHeading(true))),
        Ov::exactRealText(tilt.x),
        Ov::exactRealText(tilt.y),
        Ov::exactRealText(tilt.z),
        Ov::exactRealText(compass.x),
        Ov::exactRealText(compass.y),
        Ov::exactRealText(compass.z),
        Ov::exactRealText(gyro.x),
        Ov::exactRealText(gyro.y),
        Ov::exactRealText(gyro.z),
    };
    QByteArray fields;
    for (const QString &value : values)
        fields += value.toLatin1() + Separator;
    return fields;
}

QByteArray headerLines(const OvSweep &sweep, bool withGeoColumns)
{
    QByteArray lines = "sep=;\nTimestamp;";
    if (withGeoColumns) {
        for (const char *column : geoColumns)
            lines.append(column).append(Separator);
    }
    lines += "Measure Unit;";
    if (isZeroSpan(sweep)) {
        lines += QByteArray::number(sweep.constFirst().frequency.intValue());
    } else {
        for (const OvMeasurementValue &point : sweep)
            lines.append(QByteArray::number(point.frequency.intValue())).append(Separator);
    }
    return lines + '\n';
}

/// \a commonFields stand between the time and the levels.
QByteArray spectrumRow(const OvSweep &sweep, const QByteArray &commonFields, const emu_entry *unit)
{
    QByteArray row = timeField(sweep.stopTime()) + commonFields;
    for (const OvMeasurementValue &point : sweep)
        row.append(levelText(point, unit)).append(Separator);
    return row + '\n';
}

/// One row for each point. The points' timestamps are spread over the duration of the sweep.
QByteArray zeroSpanRows(const OvSweep &sweep, const QByteArray &commonFields, const emu_entry *unit)
{
    const QDateTime start = sweep.startTime();
    const quint32 firstTick = sweep.constFirst().timestamp;
    const quint32 ticks = sweep.constLast().timestamp - firstTick;
    const float msecsPerTick = ticks == 0 ? 0.0f : float(start.msecsTo(sweep.stopTime())) / float(ticks);

    QByteArray rows;
    for (const OvMeasurementValue &point : sweep) {
        const auto offset = Ov::saturatingCast<int>(float(point.timestamp - firstTick) * msecsPerTick);
        rows += timeField(start.addMSecs(offset)) + commonFields + levelText(point, unit) + '\n';
    }
    return rows;
}

} // namespace

OvCsvRecorderBackend::OvCsvRecorderBackend(const QString &fileName)
    : m_file(std::make_unique<OvRecordingFile>(fileName))
{
}

OvCsvRecorderBackend::~OvCsvRecorderBackend()
{
    OvCsvRecorderBackend::stop();
}

int OvCsvRecorderBackend::recordingMode() const
{
    return ProcessedSweeps;
}

bool OvCsvRecorderBackend::start()
{
    if (!m_file->create())
        return failWithFileError();
    m_block.reset();
    m_lostSweeps = 0;
    m_closing = false;
    return true;
}

bool OvCsvRecorderBackend::stop()
{
    m_file->close();
    // The file is whole, but a recording that lacks sweeps must not end as if nothing happened.
    const int lost = std::exchange(m_lostSweeps, 0);
    m_closing = lost > 0;
    if (m_closing) {
        setLastErrorString(tr("%1 sweeps could not be written").arg(lost));
        return false;
    }
    return true;
}

bool OvCsvRecorderBackend::write(const OvSweep &sweep)
{
    if (m_closing) {
        setLastErrorString(tr("The recording is being closed"));
        return false;
    }
    if (!m_file->isOpen())
        return failWithFileError();
    if (sweep.isEmpty())
        return true;

    const std::optional<Block> previousBlock = m_block;
    const OvGeoData geo = sweep.geoData();
    if (!m_block || m_block->groupId != sweep.groupId()) {
        m_block = Block{sweep.groupId(), includeGpsData() && !geo.isEmpty()};
        m_file->write(headerLines(sweep, m_block->hasGeoColumns));
    }

    const emu_entry *unit = sweepRecorder() ? sweepRecorder()->measureUnit() : nullptr;
    if (!unit)
        unit = emu_find(sweep.constFirst().unitId);
    const QByteArray commonFields =
        (m_block->hasGeoColumns ? geoFields(geo) : QByteArray()) + emu_symbol(unit).toLocal8Bit() + Separator;
    m_file->write(isZeroSpan(sweep) ? zeroSpanRows(sweep, commonFields, unit) : spectrumRow(sweep, commonFields, unit));
    if (m_file->commit())
        return true;

    // The file ends on its last whole row. The sweep is lost, and a header that did not reach the file is due again.
    m_file->discard();
    m_block = previousBlock;
    ++m_lostSweeps;
    return failWithFileError();
}

bool OvCsvRecorderBackend::failWithFileError()
{
    setLastErrorString(m_file->errorString());
    return false;
}
