#pragma once

#include "core/recording/zdr/ovzdrheader_p.h"
#include "core/recording/zdr/ovzdrsweepelement_p.h"
#include "core/recording/zdr/ovzdrutf8fence_p.h"

#include <QCache>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

namespace OvZdr {

/// Where and why reading a recording ended before the end of its root.
struct Stop
{
    /// The stop of \a reader, which has an error, on \a input. \a inHead tells whether it met no sweep before.
    Stop(const QXmlStreamReader &reader, const Utf8Fence &input, bool inHead);

    /// "unfinished recording: ..." for data that ends early, "damaged recording: ..." for other errors.
    QString text() const;
    /// Damage before the first sweep: the document is no recording that can be read.
    bool isFatal() const { return inHead && !cut; }
    /// The error text of a document that cannot be read for this stop.
    QString fatalText() const { return contentErrorText(reason, line, column); }

    /// The data ended; otherwise the recording is damaged there.
    bool cut = false;
    /// Damage before the first sweep leaves nothing that a recording is read for.
    bool inHead = false;
    qint64 line = 0;
    qint64 column = 0;
    QString reason;
};

/// What fromXml() says of a recording that opened: why it ended early, and how many sweeps it left
/// out. Empty for a whole recording.
QString readingReport(const std::optional<Stop> &stop, int leftOut);

/// Reads the sweeps of a recording from a device on demand, and remembers those read last.
class SweepStream
{
public:
    explicit SweepStream(QIODevice *device);

    /// The first pass: fills \a header and counts the sweeps. A sequential device cannot be read
    /// twice, so its sweeps are appended to \a held instead of counted.
    ///
    /// The settings blocks are children of the root. A "Sweep" may lie deeper, inside elements of
    /// other names. A settings block is taken only when whole; so is a sweep.
    void scan(Header &header, const CurveDatabases &databases, QList<OvSweep> &held);
    /// Whether scan() met the root element of a recording.
    bool isRecording() const { return m_isRecording; }
    int count() const { return m_count; }
    /// Set by scan() when the recording ends before the end of its root.
    const std::optional<Stop> &stop() const { return m_stop; }
    /// The sweeps that scan() left out, since their lists disagree with their counts.
    int leftOut() const { return m_leftOut; }

    /// Empty when the stream has no sweep \a index.
    OvSweep sweepAt(int index);
    void rewind();

    bool atSweep() const;
    /// Reads and caches the next sweep. Needs atSweep().
    void readSweep();
    OvGeoData readGeoData();

private:
    /// Reads on to the next "Sweep" start element, as scan() met them.
    bool advanceToSweep();
    /// Reads the sweep at whose start the reader stands, and leaves it behind that sweep.
    std::optional<PackedSweep> readCurrentSweep();
    void cache(std::unique_ptr<PackedSweep> sweep);
    /// Makes \a sweep, in the nodes of the sweep handed out before if its receivers have let go of it.
    OvSweep handOut(const PackedSweep &sweep);

    QIODevice *m_device;
    Utf8Fence m_input; ///< m_device, as m_xml reads it
    QXmlStreamReader m_xml;
    SweepReader m_sweepReader;
    QCache<int, PackedSweep> m_cache; ///< The cost of a sweep is its number of points.
    OvSweep m_handedOut;
    int m_count = 0;
    int m_position = 0; ///< The index of the sweep that the reader meets next.
    int m_depth = 0;    ///< How deep the reader's current element lies; 1 for the root.
    bool m_isRecording = false;
    std::optional<Stop> m_stop;
    int m_leftOut = 0;
};

} // namespace OvZdr
