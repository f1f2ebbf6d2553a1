#pragma once

#include "core/ovcore_export.h"
#include "core/sweep/ovsweep.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovfrequency.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class OvLimit;
class QXmlStreamWriter;

/// Corrects a device's readings by frequency and by level.
///
/// It learns from pairs of sweeps, a known signal and what the device measured for it, and builds
/// a matrix of offsets in half dB: one row per megahertz up to 10 GHz, one column per dB from
/// -200 to +99 dBm. Call init(), add pairs and curves, then update(). Wherever a range of rows is
/// given, \a from is included and \a to is not.
class OVCORE_EXPORT OvLevelCalibrationData : public QObject
{
    Q_OBJECT

public:
    /// The number of rows.
    static constexpr qint64 MAX_FREQ_INDEX = 10000;
    /// The number of columns.
    static constexpr int LevelCount = 300;
    /// The level of the first column, in dBm.
    static constexpr int LowestLevel = -200;
    static constexpr qint32 CACHE_SERIAL_MAGIC = 0x110C0D13;
    static constexpr qint16 CACHE_SERIAL_VERSION = 1;
    /// The sample time and the number of sample points until they are given.
    static constexpr int NotSet = -1;

    /// Which way empty cells take the value of their neighbours. Files store the number.
    enum FillMode : int {
        NoFill = 0,
        RepeatFill = 1, ///< the fills recorded in fillState()
        FillDown = 2,
        FillUp = 3,
        FillDownUp = 4,
        FillUpDown = 5,
    };

    /// One learned pair, with the rows that both sweeps cover and the columns that were measured.
    struct CalibrationReference
    {
        OvSweep measurement;
        OvSweep reference;
        qint64 minFrequencyIndex = 0;
        qint64 maxFrequencyIndex = 0;
        int minLevelKey = 0;
        int maxLevelKey = 0;
    };

    OvLevelCalibrationData();
    ~OvLevelCalibrationData() override;

    /// The row of a frequency, and the frequency of a row.
    static qint64 freqKey(const OvFrequency &frequency);
    static OvFrequency freqValue(qint64 key);
    /// The column of a level in dBm, and the level of a column. A negative whole level falls into
    /// the column below its own; stored matrices rely on that.
    static int valKey(double level);
    static double valValue(int key);

    /// Replaces the matrix by an empty one. Returns true.
    bool init();
    /// Frees the matrix.
    void purge();

    /// Whether the matrix matches the pairs and curves.
    bool isCurrent() const;
    void setCurrent(bool current);

    /// While it is empty, the file operations set it to the base name of their file.
    QString name() const;
    void setName(const QString &name);

    /// Notes how the pairs were measured; these values are only stored.
    void setParameters(int sampleTime, const OvFrequency &rbw, const OvFrequency &span, int samplePoints);
    int sampleTime() const;
    OvFrequency rbw() const;
    OvFrequency span() const;
    int samplePoints() const;

    void addSweepPair(const OvSweep &measurement, const OvSweep &reference);
    /// Takes \a limit, sampled every 0.5 MHz, as the reference.
    void addSweepPair(const OvSweep &measurement, const OvLimit &limit);
    void replaceReferenceData(int index, const OvSweep &reference);
    void replaceMeasurementData(int index, const OvSweep &measurement);
    void removeReferenceData(int index);
    void clearReferenceData();
    QList<CalibrationReference> referenceData() const;
    /// Works out the rows and columns of \a pair from its sweeps.
    static void updateBoundaries(CalibrationReference &pair);

    /// Adds a curve whose gain goes into every cell of the rows it covers.
    void addCalibrationData(const OvCalibrationData &curve);
    void clearCaldata();
    QList<OvCalibrationData> calibrationTables() const;

    /// Forgets pairs, curves and fills, and empties the matrix.
    void clearAll();
    void clearMatrix(qint64 from, qint64 to);

    /// The lowest and highest row of all pairs and curves; without any, 0 and MAX_FREQ_INDEX.
    qint64 findMinFrequencyIndex() const;
    qint64 findMaxFrequencyIndex() const;

    /// Builds rows of the matrix, if there is one; the defaults stand for the range of the pairs
    /// and curves. Events other than user input are processed after each row.
    void update(qint64 from = 0, qint64 to = MAX_FREQ_INDEX);

    /// Gives empty cells the value of the nearest cell at a higher level.
    void fillDown(qint64 from, qint64 to);
    /// Gives empty cells the value of the nearest cell at a lower level.
    void fillUp(qint64 from, qint64 to);
    void fill(qint64 from, qint64 to, FillMode mode);
    /// The fills that have been applied.
    FillMode fillState() const;

    /// The offset in dB of one cell, for \a level in dBm; 0 where there is none.
    float offset(const OvFrequency &frequency, double level) const;
    /// Corrects \a point by the offset between its two neighbouring rows, and returns that offset.
    float updateValue(OvMeasurementValue &point) const;

    /// Writes the matrix to a file. False, with an existing file left intact, if there is no
    /// matrix or it cannot be written.
    bool serializeMatrix(const QString &fileName);
    /// Loads a matrix file and sets isCurrent() to \a current. On failure no cell changes.
    bool unserializeMatrix(const QString &fileName, bool current);
    /// Writes the pairs, curves, fill state and parameters as XML. False, with an existing file
    /// left intact, if it cannot be written.
    bool storeComponents(const QString &fileName);
    /// Appends the pairs of a component file and takes its fill state and parameters; then, on
    /// request, rebuilds the matrix and repeats the fills. The file's curves are not loaded:
    /// OvCalibrationData::readAll() reads those.
    bool loadComponents(const QString &fileName, bool rebuild, bool fill);

Q_SIGNALS:
    void stateChanged(bool isCurrent);
    /// update() is about to build the row of \a frequency.
    void updatingFrequency(const OvFrequency &frequency, const OvFrequency &start, const OvFrequency &stop);
    /// For the host's use; this class does not emit it.
    void dataError(const OvFrequency &frequency, const OvSweep &reference, const OvSweep &measurement,
                   const QString &message);

private:
    struct RowRange
    {
        qint64 from;
        qint64 to;
    };

    RowRange existingRows(qint64 from, qint64 to) const;
    char *rowData(qint64 row);
    void buildRow(qint64 row);
    void replaceSweep(int index, OvSweep CalibrationReference::*member, const OvSweep &sweep);
    void learnedDataChanged();
    void updateFrequencyRange();
    void nameAfter(const QString &fileName);
    void writeParameters(QXmlStreamWriter &writer) const;
    void readParameters(QIODevice *device);

    QByteArray m_matrix; // empty while there is none
    QList<CalibrationReference> m_referenceData;
    QList<OvCalibrationData> m_calibrationTables;
    qint64 m_minFrequencyIndex = 0;
    qint64 m_maxFrequencyIndex = MAX_FREQ_INDEX;
    FillMode m_fillState = NoFill;
    bool m_current = true;
    QString m_name;
    OvFrequency m_span;
    OvFrequency m_rbw;
    int m_sampleTime = NotSet;
    int m_samplePoints = NotSet;
};
