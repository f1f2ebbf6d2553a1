/*
 * Learns offsets from sweep pairs and curves, keeps them in a byte matrix and corrects single
 * readings with it. Adding or replacing pairs and curves only adjusts the learned row range and
 * clears the current flag; the cells follow when update() rebuilds them row by row, after which
 * the fills can close gaps. offset() reads one cell, and updateValue() blends two rows. The matrix
 * is either empty or has its full size of 10000 by 300 cells, so testing for an empty one is
 * enough before indexing.
 */
#include "core/values/calibration/ovlevelcalibrationdata.h"

#include "core/sweep/limits/ovlimit.h"

#include <QCoreApplication>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

using CalibrationReference = OvLevelCalibrationData::CalibrationReference;

constexpr char EmptyCell = '\xFF';
// A cell is a signed byte counting half dB, so it holds offsets from -64 to +63.5 dB.
constexpr float CellsPerDecibel = 2.0f;
/// A pair says nothing about levels this far from the one that was measured.
constexpr int PairReachDb = 50;
constexpr qint64 LimitSamplingHertz = 500'000;
constexpr int EventTimePerRowMs = 200;

/// What one pair contributes to one row.
struct RowSample
{
    double measuredLevel;
    int firstColumn;
    int lastColumn;
    char cell;
};

// A pair counts in a row only if both of its sweeps pass this test. It relies on points in
// ascending order of frequency; an empty sweep spans nothing.
bool spans(const OvSweep &sweep, const OvFrequency &frequency)
{
    return !sweep.isEmpty() && sweep.first().frequency <= frequency && frequency <= sweep.last().frequency;
}

char cellFor(float offset, const QVarLengthArray<double> &curveGains)
{
    for (const double gain : curveGains)
        offset = float(offset + gain);
    return char(Ov::saturatingCast<qint8>(offset * CellsPerDecibel));
}

/// The sample that was measured closest to the level of \a column; the first one on a tie.
const RowSample *nearestSample(const QVarLengthArray<RowSample> &samples, int column)
{
    const RowSample *nearest = nullptr;
    // Starting at 50 and asking for less leaves out a level exactly 50 dB away: a sample at -30
    // dBm can serve the column of -79 dBm, but not that of -80 dBm.
    float best = PairReachDb;
    for (const RowSample &sample : samples) {
        const auto distance = float(std::abs(OvLevelCalibrationData::valValue(column) - sample.measuredLevel));
        if (distance < best && sample.firstColumn <= column && column <= sample.lastColumn) {
            nearest = &sample;
            best = distance;
        }
    }
    return nearest;
}

template<typename Iterator>
void carryIntoEmptyCells(Iterator cell, Iterator end)
{
    // Cells before the first value stay empty, as there is nothing to carry yet: empty, 4, empty,
    // empty, 6 becomes empty, 4, 4, 4, 6.
    for (char carried = EmptyCell; cell != end; ++cell) {
        if (*cell == EmptyCell)
            *cell = carried;
        carried = *cell;
    }
}

} // namespace

OvLevelCalibrationData::OvLevelCalibrationData() = default;

OvLevelCalibrationData::~OvLevelCalibrationData() = default;

qint64 OvLevelCalibrationData::freqKey(const OvFrequency &frequency)
{
    return frequency.intValue(OvFrequency::MHz);
}

OvFrequency OvLevelCalibrationData::freqValue(qint64 key)
{
    return OvFrequency(key, OvFrequency::MHz);
}

int OvLevelCalibrationData::valKey(double level)
{
    // -50.0 dBm gives -51 and so column 149, while 20.0 dBm gives column 220. Levels beyond the
    // matrix end up in the first or last column, so the result is a valid index.
    const int wholeLevel = Ov::saturatingCast<qint16>(level) - (level < 0.0 ? 1 : 0);
    return std::clamp(wholeLevel - LowestLevel, 0, LevelCount - 1);
}

double OvLevelCalibrationData::valValue(int key)
{
    return double(key) + LowestLevel;
}

bool OvLevelCalibrationData::init()
{
    m_matrix.fill(EmptyCell, MAX_FREQ_INDEX * LevelCount);
    return true;
}

void OvLevelCalibrationData::purge()
{
    m_matrix.clear();
    setCurrent(false);
}

bool OvLevelCalibrationData::isCurrent() const
{
    return m_current;
}

void OvLevelCalibrationData::setCurrent(bool current)
{
    // Listeners hear only of changes. The flag is stored before the signal, so a slot that calls
    // isCurrent() gets the new value.
    if (m_current == current)
        return;
    m_current = current;
    Q_EMIT stateChanged(current);
}

QString OvLevelCalibrationData::name() const
{
    return m_name;
}

void OvLevelCalibrationData::setName(const QString &name)
{
    m_name = name;
}

void OvLevelCalibrationData::setParameters(int sampleTime, const OvFrequency &rbw, const OvFrequency &span,
                                           int samplePoints)
{
    m_sampleTime = sampleTime;
    m_rbw = rbw;
    m_span = span;
    m_samplePoints = samplePoints;
}

int OvLevelCalibrationData::sampleTime() const
{
    return m_sampleTime;
}

OvFrequency OvLevelCalibrationData::rbw() const
{
    return m_rbw;
}

OvFrequency OvLevelCalibrationData::span() const
{
    return m_span;
}

int OvLevelCalibrationData::samplePoints() const
{
    return m_samplePoints;
}

void OvLevelCalibrationData::addSweepPair(const OvSweep &measurement, const OvSweep &reference)
{
    CalibrationReference pair{measurement, reference};
    updateBoundaries(pair);
    m_referenceData.append(pair);
    learnedDataChanged();
}

void OvLevelCalibrationData::addSweepPair(const OvSweep &measurement, const OvLimit &limit)
{
    addSweepPair(measurement, limit.generateSweepInterpolation(OvFrequency(LimitSamplingHertz, OvFrequency::Hz)));
}

void OvLevelCalibrationData::replaceReferenceData(int index, const OvSweep &reference)
{
    replaceSweep(index, &CalibrationReference::reference, reference);
}

void OvLevelCalibrationData::replaceMeasurementData(int index, const OvSweep &measurement)
{
    replaceSweep(index, &CalibrationReference::measurement, measurement);
}

void OvLevelCalibrationData::replaceSweep(int index, OvSweep CalibrationReference::*member, const OvSweep &sweep)
{
    // A wrong index or an equal sweep changes nothing, so a current matrix stays current.
    if (index < 0 || index >= m_referenceData.size() || m_referenceData.at(index).*member == sweep)
        return;

    CalibrationReference &pair = m_referenceData[index];
    pair.*member = sweep;
    updateBoundaries(pair);
    learnedDataChanged();
}

void OvLevelCalibrationData::removeReferenceData(int index)
{
    if (index >= m_referenceData.size())
        return;
    if (index >= 0)
        m_referenceData.removeAt(index);
    learnedDataChanged();
}

void OvLevelCalibrationData::clearReferenceData()
{
    m_referenceData.clear();
    learnedDataChanged();
}

QList<CalibrationReference> OvLevelCalibrationData::referenceData() const
{
    return m_referenceData;
}

void OvLevelCalibrationData::updateBoundaries(CalibrationReference &pair)
{
    const OvSweep &measurement = pair.measurement;
    const OvSweep &reference = pair.reference;
    // Only frequencies that both sweeps cover count: 30 to 1000 MHz measured against a reference
    // of 100 to 2000 MHz gives rows 100 to 1000. With an empty sweep the rows keep what they had,
    // which is 0 and 0 in a new pair.
    if (!measurement.isEmpty() && !reference.isEmpty()) {
        pair.minFrequencyIndex = freqKey(std::max(measurement.first().frequency, reference.first().frequency));
        pair.maxFrequencyIndex = freqKey(std::min(measurement.last().frequency, reference.last().frequency));
    }
    // The levels come from the measurement because cells are looked up by the measured level, not
    // by the true one.
    pair.minLevelKey = valKey(measurement.minimum().value);
    pair.maxLevelKey = valKey(measurement.maximum().value);
}

void OvLevelCalibrationData::addCalibrationData(const OvCalibrationData &curve)
{
    // The gains of the curves add up, so a curve added twice counts twice.
    m_calibrationTables.append(curve);
    learnedDataChanged();
}

void OvLevelCalibrationData::clearCaldata()
{
    m_calibrationTables.clear();
    learnedDataChanged();
}

QList<OvCalibrationData> OvLevelCalibrationData::calibrationTables() const
{
    return m_calibrationTables;
}

void OvLevelCalibrationData::learnedDataChanged()
{
    updateFrequencyRange();
    setCurrent(false);
}

// The range is kept because every measured point is tested against it.
void OvLevelCalibrationData::updateFrequencyRange()
{
    // The start values are crossed so that the first pair or curve replaces them; a bound that is
    // still at its start value opens to the edge of the matrix. A pair over rows 30 to 1000 and a
    // curve over 9 to 300 give 9 and 1000.
    qint64 lowest = MAX_FREQ_INDEX;
    qint64 highest = 0;
    for (const CalibrationReference &pair : qAsConst(m_referenceData)) {
        lowest = std::min(lowest, pair.minFrequencyIndex);
        highest = std::max(highest, pair.maxFrequencyIndex);
    }
    for (const OvCalibrationData &curve : qAsConst(m_calibrationTables)) {
        lowest = std::min(lowest, freqKey(curve.begin()));
        highest = std::max(highest, freqKey(curve.end()));
    }
    m_minFrequencyIndex = lowest == MAX_FREQ_INDEX ? 0 : lowest;
    m_maxFrequencyIndex = highest == 0 ? MAX_FREQ_INDEX : highest;
}

qint64 OvLevelCalibrationData::findMinFrequencyIndex() const
{
    return m_minFrequencyIndex;
}

qint64 OvLevelCalibrationData::findMaxFrequencyIndex() const
{
    return m_maxFrequencyIndex;
}

void OvLevelCalibrationData::clearAll()
{
    m_referenceData.clear();
    m_calibrationTables.clear();
    // Not learnedDataChanged(), which could report false just before setCurrent() reports true.
    updateFrequencyRange();
    m_matrix.fill(EmptyCell);
    m_fillState = NoFill;
    setCurrent(true);
}

void OvLevelCalibrationData::clearMatrix(qint64 from, qint64 to)
{
    if (m_matrix.isEmpty())
        return;

    const RowRange rows = existingRows(from, to);
    for (qint64 row = rows.from; row < rows.to; ++row)
        std::fill_n(rowData(row), LevelCount, EmptyCell);
    setCurrent(false);
}

OvLevelCalibrationData::RowRange OvLevelCalibrationData::existingRows(qint64 from, qint64 to) const
{
    // Without a matrix the upper end is 0, so the loops of the fills do not run and rowData() is
    // not reached.
    return {std::max<qint64>(from, 0), std::min<qint64>(to, m_matrix.size() / LevelCount)};
}

char *OvLevelCalibrationData::rowData(qint64 row)
{
    return m_matrix.data() + row * LevelCount;
}

void OvLevelCalibrationData::update(qint64 from, qint64 to)
{
    if (m_matrix.isEmpty())
        return;
    if (from == 0)
        from = findMinFrequencyIndex();
    if (to == MAX_FREQ_INDEX)
        to = findMaxFrequencyIndex();

    // Emptying the rows first means that an update that stops early leaves no old offsets in the
    // rows it did not reach. It also clears the current flag until the last row is done.
    clearMatrix(from, to);
    const RowRange rows = existingRows(from, to);
    for (qint64 row = rows.from; row < rows.to; ++row) {
        Q_EMIT updatingFrequency(freqValue(row), freqValue(from), freqValue(to));
        // This also catches a purge by an event handled after the previous row; buildRow() needs
        // the cells to be there.
        if (m_matrix.isEmpty()) // purged by a slot
            return;
        buildRow(row);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, EventTimePerRowMs);
    }
    setCurrent(true);
}

void OvLevelCalibrationData::buildRow(qint64 row)
{
    const OvFrequency frequency = freqValue(row);

    QVarLengthArray<double> curveGains;
    for (const OvCalibrationData &curve : qAsConst(m_calibrationTables))
        curveGains.append(curve.valueAt(frequency, true));

    QVarLengthArray<RowSample> samples;
    for (const CalibrationReference &pair : qAsConst(m_referenceData)) {
        if (!spans(pair.measurement, frequency) || !spans(pair.reference, frequency))
            continue;
        const double measured = pair.measurement.valueForFrequency(frequency);
        // What must be added to the reading: a known -30 dBm measured as -33 dBm gives +3 dB.
        const auto offset = float(pair.reference.valueForFrequency(frequency) - measured);
        samples.append(
            {measured, pair.minLevelKey - PairReachDb, pair.maxLevelKey + PairReachDb, cellFor(offset, curveGains)});
    }

    const char curvesOnly = cellFor(0.0f, curveGains);
    char *cells = rowData(row);
    // Each column is written. One without a sample near enough gets the curves alone, which is 0
    // dB if there are none.
    for (int column = 0; column < LevelCount; ++column) {
        const RowSample *sample = nearestSample(samples, column);
        cells[column] = sample ? sample->cell : curvesOnly;
    }
}

void OvLevelCalibrationData::fillDown(qint64 from, qint64 to)
{
    const RowRange rows = existingRows(from, to);
    // Walks from the highest level down to the lowest. Nothing is carried from one row to another.
    for (qint64 row = rows.from; row < rows.to; ++row)
        carryIntoEmptyCells(std::reverse_iterator(rowData(row + 1)), std::reverse_iterator(rowData(row)));

    // The state records the order of the first two different fills: down after up gives
    // FillUpDown, and further fills leave it so.
    if (m_fillState == NoFill)
        m_fillState = FillDown;
    else if (m_fillState == FillUp)
        m_fillState = FillUpDown;
}

void OvLevelCalibrationData::fillUp(qint64 from, qint64 to)
{
    const RowRange rows = existingRows(from, to);
    for (qint64 row = rows.from; row < rows.to; ++row)
        carryIntoEmptyCells(rowData(row), rowData(row + 1));

    if (m_fillState == NoFill)
        m_fillState = FillUp;
    else if (m_fillState == FillDown)
        m_fillState = FillDownUp;
}

void OvLevelCalibrationData::fill(qint64 from, qint64 to, FillMode mode)
{
    // Taken as a copy, since the fills below change the recorded state as they run. If it is
    // NoFill, nothing happens.
    if (mode == RepeatFill)
        mode = m_fillState;

    if (mode == FillUp || mode == FillUpDown)
        fillUp(from, to);
    // The order decides the inner gaps: from empty, 4, empty, 6, empty, up then down makes 4, 4,
    // 4, 6, 6, and down then up makes 4, 4, 6, 6, 6.
    if (mode == FillDown || mode == FillDownUp || mode == FillUpDown)
        fillDown(from, to);
    if (mode == FillDownUp)
        fillUp(from, to);
}

OvLevelCalibrationData::FillMode OvLevelCalibrationData::fillState() const
{
    return m_fillState;
}

float OvLevelCalibrationData::offset(const OvFrequency &frequency, double level) const
{
    const qint64 row = freqKey(frequency);
    if (m_matrix.isEmpty() || row < 0 || row >= MAX_FREQ_INDEX)
        return 0.0f;

    const char cell = m_matrix.at(int(row) * LevelCount + valKey(level));
    // A plain char is unsigned on some platforms; the cast brings negative offsets back, so a byte
    // of -10 reads as -5 dB.
    return cell == EmptyCell ? 0.0f : qint8(cell) / CellsPerDecibel;
}

float OvLevelCalibrationData::updateValue(OvMeasurementValue &point) const
{
    const OvFrequency frequency = point.frequency;
    if (m_matrix.isEmpty() || frequency < freqValue(m_minFrequencyIndex) || frequency > freqValue(m_maxFrequencyIndex))
        return 0.0f;

    const OvMeasurementValue power = point.convertTo(EMU_DBM);
    if (std::isnan(power.value))
        return 0.0f;

    // At 100.25 MHz, with 2 dB in row 100 and 4 dB in row 101, the position is 0.25 and the
    // correction 2.5 dB. Only frequency is interpolated, not level. An empty cell or a row past
    // the end counts as 0 dB.
    const OvFrequency rowWidth = freqValue(1);
    const float lower = offset(frequency, power.value);
    const float upper = offset(frequency + rowWidth, power.value);
    const double position = double((frequency % rowWidth).intValue()) / rowWidth.floatValue();
    const auto correction = float(lower + (upper - lower) * position);
    // Leaves the value untouched instead of sending it through dBm and back for nothing.
    if (correction == 0.0f)
        return 0.0f;

    // Back with the gain that led to dBm. If there is no way back, the level stays as it is.
    emconv(power.value + correction, EMU_DBM, &point.value, point.unitId, EMCONV_IMPEDANCE, power.extra,
           quint64(frequency.intValue()));
    return correction;
}

#include "moc_ovlevelcalibrationdata.cpp"
