#pragma once

#include "core/recording/zdr/ovzdrheader_p.h"
#include "core/recording/zdr/ovzdrinputfence_p.h"
#include "core/recording/zdr/ovzdrsweepelement_p.h"

#include <QCache>
#include <QXmlStreamReader>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace OvZdr {

/// Where and why reading a recording ended before the end of its root.
struct Stop
{
    /// The stop of \a reader, which has an error, on \a input. \a inHead tells whether it met no sweep before.
    Stop(const QXmlStreamReader &reader, const InputFence &input, bool inHead);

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
///
/// Parsing is a large part of what a report or a replay spends on each sweep. For a caller that takes longer over each
/// sweep than reading it takes, a thread of the stream's own reads the next ones in their turn, a few ahead, while the
/// caller works on the last. It ends when asked for a sweep behind those, when the caller catches up with it, and
/// whenever the reader is moved by hand.
class SweepStream
{
public:
    using Clock = std::chrono::steady_clock;

    explicit SweepStream(QIODevice *device);
    ~SweepStream();

    /// The first pass: fills \a header and counts the sweeps. A sequential device cannot be read
    /// twice, so its sweeps are appended to \a held instead of counted.
    ///
    /// The settings blocks are children of the root. A "Sweep" may lie deeper, inside elements of
    /// other names. A settings block is taken only when whole; so is a sweep.
    void scan(Header &header, const CurveDatabases &databases, QList<OvSweep> &held);
    /// Whether scan() met the root element of a recording. Where it did not, stop() may say why.
    bool isRecording() const { return m_isRecording; }
    int count() const { return m_count; }
    /// Set by scan() when the recording ends before the end of its root.
    const std::optional<Stop> &stop() const { return m_stop; }
    /// The sweeps that scan() left out, since their lists disagree with their counts.
    int leftOut() const { return m_leftOut; }

    /// Empty when the stream has no sweep \a index.
    OvSweep sweepAt(int index);
    void rewind();

    /// Reads and caches the sweep at whose start the reader stands; nothing when it stands elsewhere.
    void readSweep();
    OvGeoData readGeoData();

private:
    /// A sweep read ahead, under its index.
    struct AheadSweep
    {
        int index;
        std::unique_ptr<PackedSweep> sweep;
    };

    /// What sweepAt() returns.
    OvSweep findSweep(int index);
    bool atSweep() const;
    /// Reads on to the next "Sweep" start element, as scan() met them.
    bool advanceToSweep();
    /// Reads the sweep at whose start the reader stands, and leaves it behind that sweep.
    std::optional<PackedSweep> readCurrentSweep();
    void cache(int index, std::unique_ptr<PackedSweep> sweep);
    /// Makes \a sweep, in the nodes of the sweep handed out before if its receivers have let go of it.
    OvSweep handOut(const PackedSweep &sweep);

    /// Starts reading ahead of the sweep last read, unless that was the last.
    void startReadingAhead();
    /// Sweep \a index from those read ahead, with those before it cached on the way as if read in turn; empty when
    /// none are read ahead or \a index lies behind them.
    std::optional<OvSweep> takeReadAhead(int index);
    /// Ends the thread that reads ahead once it has read the sweep in hand. Only then may this thread use the reader.
    void endReadingAhead();
    /// Ends it, and caches what it has read.
    void stopReadingAhead();
    /// The loop of the thread that reads ahead.
    void readAhead();
    /// Whether the thread that reads ahead is as far ahead as it goes. Needs m_aheadLock.
    bool isFullAhead() const;
    /// Whether the thread that reads ahead, waiting, may go on. Needs m_aheadLock.
    bool hasRoomAhead() const;

    QIODevice *m_device;
    InputFence m_input; ///< m_device, as m_xml reads it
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
    /// How long the caller spends between two requests, and reading a sweep takes, on average; zero until known.
    Clock::duration m_callerTime = Clock::duration::zero();
    Clock::duration m_readTime = Clock::duration::zero();
    std::optional<Clock::time_point> m_handedOutAt;
    /// How often the caller waited for the thread that reads ahead since that last waited for the caller.
    int m_aheadWaits = 0;

    // While the thread that reads ahead runs, it alone uses the device, the reader, m_sweepReader and m_depth, and
    // m_position is shared under m_aheadLock. The cache and the sweep handed out are never the thread's.
    std::thread m_aheadThread;
    std::mutex m_aheadLock;
    std::condition_variable m_aheadChanged;
    std::deque<AheadSweep> m_ahead;
    int m_aheadPoints = 0;
    bool m_aheadEnded = false;   ///< the reader met the end of the sweeps
    bool m_aheadStopped = false; ///< asked to stop
};

} // namespace OvZdr
