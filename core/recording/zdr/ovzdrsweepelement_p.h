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

/// "can't set xml content: %1 (%2:%3)", for a file that cannot be read at all.
QString contentErrorText(const QString &message, qint64 line, qint64 column);

// The stream readers walk elements without recursion and know how deep each one lies, the root
// being 1. An element deeper than Ov::MaxXmlDepth stops the reader with an error there, as damage.

/// Passes over the element at whose start \a reader stands, \a depth levels deep.
void skipElement(QXmlStreamReader &reader, int depth);

enum class ChildText { Skipped, Included };
/// The text of the element at whose start \a reader stands, \a depth levels deep, as
/// QXmlStreamReader::readElementText() gives it.
QString readElementText(QXmlStreamReader &reader, int depth, ChildText children);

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
///
/// A list whose "count" attribute is above 0 and differs from its number of items is damaged. A
/// sweep that uses a damaged list, its own or one that it would take from the sweeps before, is left
/// out: its levels would be paired with frequencies that were not written for them. Of two children
/// of one name the last holds, as it would if the sweep were read in one pass.
class SweepReader
{
public:
    /// Every "Sweep" element below \a node, which may be a whole document, but those left out;
    /// \a leftOut, if given, is their number.
    static QList<OvSweep> readAll(const QDomNode &node, int *leftOut = nullptr);
    /// The same for the "Sweep" \a elements, in their order.
    static QList<OvSweep> readEach(const QList<QDomElement> &elements, int *leftOut = nullptr);

    /// Reads from a tree. Timestamps run on from the previous sweep. Empty for a sweep left out.
    std::optional<OvSweep> read(const QDomElement &element);

    /// Reads from the current "Sweep" start element, \a depth levels deep, to its end. Timestamps
    /// start at 0. Empty for a sweep left out, or where \a reader meets an error.
    std::optional<OvSweep> read(QXmlStreamReader &reader, int depth);
    /// The same, packed.
    std::optional<PackedSweep> readPacked(QXmlStreamReader &reader, int depth);
    /// Passes over the current "Sweep" element faster than readPacked() reads it, and returns whether
    /// readPacked() would give a sweep. The lists are counted, not read.
    bool skip(QXmlStreamReader &reader, int depth);

    /// Reads the current "GeoData" element, \a depth levels deep; an empty record if \a reader
    /// stands elsewhere.
    static OvGeoData readGeoData(QXmlStreamReader &reader, int depth);

    /// The number of sweeps left out so far.
    int leftOut() const { return m_leftOut; }

private:
    /// Whether a sweep whose own levels agree with their count, or that has none, is kept.
    bool keeps(bool levelsAgree);

    QVector<OvFrequency> m_frequencies;
    QVector<double> m_gains;
    bool m_frequenciesDamaged = false;
    bool m_gainsDamaged = false;
    int m_leftOut = 0;
    quint32 m_timestamp = 0;

    // What reading a stream reuses from sweep to sweep.
    LocalClock m_clock;
    std::string m_text;
    std::vector<double> m_numbers;
};

} // namespace OvZdr
