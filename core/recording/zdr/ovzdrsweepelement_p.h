#pragma once

#include "core/sweep/ovsweep.h"
#include "core/values/ovlocalclock.h"

#include <QDomDocument>
#include <QLatin1String>
#include <QVector>

#include <optional>
#include <string>
#include <vector>

class QIODevice;
class QXmlStreamReader;
class QXmlStreamWriter;

/// The "Sweep" element of the zdr format, which recordings, stored reference sweeps and level
/// calibration files have in common.
namespace OvZdr {

inline constexpr QLatin1String SweepTag("Sweep", 5);

/// A real number as the format writes it: six significant digits, C locale.
QString realText(double value);

/// Writes one "Sweep" element. A reader applies the last lists it met to a sweep that is written
/// without its \a frequencies or antenna \a gains.
void writeSweep(QXmlStreamWriter &writer, const OvSweep &sweep, bool frequencies, bool gains);

/// Parses all that is left of the open \a device. On failure the result is null and \a errorText
/// is "can't set xml content: ..."; on success \a errorText is left alone.
QDomDocument parseDocument(QIODevice *device, QString *errorText);

/// Reads the local dates of a recording, and turns them into milliseconds since the epoch with the zone's offset,
/// which it asks the system for once an hour instead of for every date.
class LocalClock
{
public:
    struct Date
    {
        QDateTime time;
        /// Empty for a text that is not a date of the form yyyy-MM-ddThh:mm:ss.zzz.
        std::optional<qint64> epochMsecs;
    };
    /// A sweep date as the format writes it.
    Date read(const QString &text);

private:
    OvLocalClock m_clock;
};

/// A "Sweep" element of a stream as the reader met it: the sweep's own fields, its levels and the
/// lists that they pair with. It makes the same sweep again and again, and takes far less memory
/// than the sweep.
struct PackedSweep
{
    /// The points that toSweep() gives.
    int pointCount() const;
    /// Makes the sweep. Its points go into the nodes of \a spare, which nobody else may share.
    OvSweep toSweep(QList<OvMeasurementValue> spare = {}) const;

    OvSweep fields; ///< without points
    bool hasLevels = false;
    quint8 unitId = EMU_DBM;
    std::vector<double> levels;
    qint64 durationMsecs = 0;
    /// Shared with the reader, which applies them to the sweeps that come without theirs.
    QVector<OvFrequency> frequencies;
    QVector<double> gains;
};

/// Reads the "Sweep" elements of one document in their order, and carries the frequency and gain
/// lists from each to the next. Damage is logged and never stops the reading.
class SweepReader
{
public:
    /// Every "Sweep" element below \a node, which may be a whole document.
    static QList<OvSweep> readAll(const QDomNode &node);

    /// Reads from a tree. Timestamps run on from the previous sweep, and a list that disagrees
    /// with its count is used as it is.
    OvSweep read(const QDomElement &element);

    /// Reads from the current "Sweep" start element to its end, or until \a reader has an error.
    /// Timestamps start at 0, and a list that disagrees with its count is ignored.
    OvSweep read(QXmlStreamReader &reader);
    /// The same, packed.
    PackedSweep readPacked(QXmlStreamReader &reader);

    /// Reads the current "GeoData" element; an empty record if \a reader stands elsewhere.
    static OvGeoData readGeoData(QXmlStreamReader &reader);

private:
    QVector<OvFrequency> m_frequencies;
    QVector<double> m_gains;
    quint32 m_timestamp = 0;

    // What reading a stream reuses from sweep to sweep.
    LocalClock m_clock;
    std::string m_text;
    std::vector<double> m_numbers;
};

} // namespace OvZdr
