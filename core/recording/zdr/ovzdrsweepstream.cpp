#include "core/recording/zdr/ovzdrsweepstream_p.h"

#include "core/ovcorelogging_p.h"
#include "core/values/ovxml.h"

#include <QIODevice>

#include <algorithm>
#include <system_error>

namespace OvZdr {

namespace {
constexpr int MaxCachedPoints = 1'200'000;
/// How far reading goes ahead of the sweep asked for last. A sweep larger than the points is read alone.
constexpr int AheadSweeps = 32;
constexpr int AheadPoints = MaxCachedPoints / 8;
/// A caller that has waited so many times for the reading ahead, which never had to wait for it meanwhile, has caught
/// up with it.
constexpr int WaitsBeforeCatchingUp = 4;

/// Moves the running average \a average towards \a sample; the first sample is taken whole.
void average(SweepStream::Clock::duration &average, SweepStream::Clock::duration sample)
{
    average = average == SweepStream::Clock::duration::zero() ? sample : average + (sample - average) / 8;
}
} // namespace

Stop::Stop(const QXmlStreamReader &reader, const InputFence &input, bool inHead)
    : cut(reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && input.refusal().isEmpty())
    , inHead(inHead)
    , line(reader.lineNumber())
    , column(reader.columnNumber())
    , reason(input.refusal().isEmpty() ? reader.errorString() : input.refusal())
{
}

QString Stop::text() const
{
    if (cut)
        return QStringLiteral("unfinished recording: it stops at line %1, column %2").arg(line).arg(column);
    QString why = reason;
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return QStringLiteral("damaged recording: %1 at line %2, column %3")
        .arg(why, QString::number(line), QString::number(column));
}

QString readingReport(const std::optional<Stop> &stop, int leftOut)
{
    QStringList report;
    if (stop)
        report.append(stop->text());
    if (leftOut == 1)
        report.append(QStringLiteral("1 sweep left out, whose lists disagree with their counts"));
    else if (leftOut > 1)
        report.append(QStringLiteral("%1 sweeps left out, whose lists disagree with their counts").arg(leftOut));
    return report.join(QLatin1String("; "));
}

SweepStream::SweepStream(QIODevice *device)
    : m_device(device)
    , m_input(device)
    , m_xml(&m_input)
    , m_cache(MaxCachedPoints)
{
}

SweepStream::~SweepStream()
{
    stopReadingAhead();
}

void SweepStream::scan(Header &header, const CurveDatabases &databases, QList<OvSweep> &held)
{
    while (!m_xml.atEnd() && m_xml.readNext() != QXmlStreamReader::StartElement)
        Ov::refuseDeclaredEntities(m_xml);
    if (m_xml.hasError())
        m_stop = Stop(m_xml, m_input, true);
    if (m_xml.tokenType() != QXmlStreamReader::StartElement || m_xml.name() != RootTag)
        return;
    m_isRecording = true;
    bool sweepMet = false;
    // Reading ends with the root: all that may follow it is no part of the recording.
    for (m_depth = 1; m_depth > 0 && !m_xml.atEnd();) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            --m_depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++m_depth > Ov::MaxXmlDepth) {
            m_xml.raiseError(Ov::xmlDepthMessage());
        } else if (atSweep()) {
            sweepMet = true;
            if (!m_device->isSequential()) {
                m_count += m_sweepReader.skip(m_xml, m_depth);
            } else if (std::optional<OvSweep> sweep = m_sweepReader.read(m_xml, m_depth)) {
                held.append(std::move(*sweep));
            }
            --m_depth;
        } else if (m_depth == BlockDepth && isBlock(m_xml.name())) {
            Header block = header;
            block.readBlock(m_xml, databases);
            if (!m_xml.hasError())
                header = std::move(block);
            --m_depth;
        }
    }
    if (m_xml.hasError())
        m_stop = Stop(m_xml, m_input, !sweepMet);
    m_leftOut = m_sweepReader.leftOut();
    rewind();
}

OvSweep SweepStream::sweepAt(int index)
{
    if (m_handedOutAt)
        average(m_callerTime, Clock::now() - *m_handedOutAt);
    const OvSweep sweep = findSweep(index);
    m_handedOutAt = Clock::now();
    return sweep;
}

OvSweep SweepStream::findSweep(int index)
{
    if (index < 0 || index >= m_count)
        return OvSweep();
    if (const PackedSweep *cached = m_cache.object(index))
        return handOut(*cached);
    if (std::optional<OvSweep> ahead = takeReadAhead(index))
        return *ahead;

    // Sweeps inherit their frequencies from earlier ones, so there is no jumping into the file.
    stopReadingAhead();
    if (m_position > index)
        rewind();
    const Clock::time_point readingBegan = Clock::now();
    for (int read = 1; advanceToSweep(); ++read) {
        std::optional<PackedSweep> packed = readCurrentSweep();
        if (!packed)
            continue; // left out, as scan() left it out
        const bool wanted = m_position == index;
        auto kept = std::make_unique<PackedSweep>(std::move(*packed));
        // Made before the cache may drop a sweep too large for it.
        const OvSweep sweep = wanted ? handOut(*kept) : OvSweep();
        cache(m_position++, std::move(kept));
        if (wanted) {
            average(m_readTime, (Clock::now() - readingBegan) / read);
            // Reading ahead pays only where the caller spends longer on a sweep than reading it takes.
            if (m_callerTime > m_readTime)
                startReadingAhead();
            return sweep;
        }
    }
    return OvSweep();
}

void SweepStream::rewind()
{
    if (m_device->isSequential())
        return;
    stopReadingAhead();
    m_xml.clear();
    m_device->seek(0);
    m_input.restart();
    m_xml.setDevice(&m_input);
    m_position = 0;
    m_depth = 0;
    // A sweep read again takes the lists it took the first time, not those of the last sweep read.
    m_sweepReader = SweepReader();
    advanceToSweep();
}

void SweepStream::startReadingAhead()
{
    if (m_aheadThread.joinable() || m_position >= m_count)
        return;
    m_aheadEnded = false;
    m_aheadStopped = false;
    m_aheadWaits = 0;
    try {
        m_aheadThread = std::thread(&SweepStream::readAhead, this);
    } catch (const std::system_error &error) {
        // A process that can start no more threads reads on without.
        qCWarning(lcOvCore, "Reading a recording without a thread of its own: %s", error.what());
    }
}

std::optional<OvSweep> SweepStream::takeReadAhead(int index)
{
    if (!m_aheadThread.joinable())
        return std::nullopt;
    std::unique_lock lock(m_aheadLock);
    if (index < (m_ahead.empty() ? m_position : m_ahead.front().index))
        return std::nullopt;
    for (;;) {
        if (m_ahead.empty()) {
            if (m_aheadEnded)
                return OvSweep(); // the sweeps ended before it, as they would for the reader
            if (!m_aheadThread.joinable())
                return std::nullopt;
            // A caller that keeps catching up with the reading would only wait for the sweeps to be handed over. The
            // thread ends with the sweep in hand, and the caller reads the next ones itself until it shows again that
            // it takes longer over them.
            if (++m_aheadWaits > WaitsBeforeCatchingUp) {
                lock.unlock();
                endReadingAhead();
                m_callerTime = Clock::duration::zero();
                lock.lock();
                continue;
            }
            // It waits for a few sweeps at once rather than wake for each.
            m_aheadChanged.wait(lock, [this] { return m_aheadEnded || !hasRoomAhead(); });
            continue;
        }
        // The reading waits for this caller.
        if (isFullAhead())
            m_aheadWaits = 0;
        AheadSweep next = std::move(m_ahead.front());
        m_ahead.pop_front();
        m_aheadPoints -= next.sweep->pointCount();
        const bool room = hasRoomAhead();
        lock.unlock();
        if (room)
            m_aheadChanged.notify_all();
        const bool wanted = next.index == index;
        // Made before the cache may drop a sweep too large for it.
        const OvSweep sweep = wanted ? handOut(*next.sweep) : OvSweep();
        cache(next.index, std::move(next.sweep));
        if (wanted)
            return sweep;
        lock.lock();
    }
}

void SweepStream::endReadingAhead()
{
    if (!m_aheadThread.joinable())
        return;
    {
        const std::lock_guard lock(m_aheadLock);
        m_aheadStopped = true;
    }
    m_aheadChanged.notify_all();
    m_aheadThread.join();
}

void SweepStream::stopReadingAhead()
{
    endReadingAhead();
    for (AheadSweep &read : m_ahead)
        cache(read.index, std::move(read.sweep));
    m_ahead.clear();
    m_aheadPoints = 0;
}

bool SweepStream::isFullAhead() const
{
    return !m_ahead.empty() && (int(m_ahead.size()) >= AheadSweeps || m_aheadPoints >= AheadPoints);
}

bool SweepStream::hasRoomAhead() const
{
    return int(m_ahead.size()) <= AheadSweeps / 2 && m_aheadPoints <= AheadPoints / 2;
}

void SweepStream::readAhead()
{
    std::unique_lock lock(m_aheadLock);
    for (;;) {
        // Once far enough ahead, it waits until half of that is taken, so as not to wake for every sweep.
        if (isFullAhead())
            m_aheadChanged.wait(lock, [this] { return m_aheadStopped || hasRoomAhead(); });
        if (m_aheadStopped)
            return;
        // What lies beyond the sweeps that scan() counted, such as those of a file still being written, is never asked
        // for.
        const bool counted = m_position < m_count;
        lock.unlock();
        const bool more = counted && advanceToSweep();
        std::optional<PackedSweep> read = more ? readCurrentSweep() : std::nullopt;
        lock.lock();
        if (!more) {
            m_aheadEnded = true;
            m_aheadChanged.notify_all();
            return;
        }
        if (read) {
            m_aheadPoints += read->pointCount();
            m_ahead.push_back({m_position++, std::make_unique<PackedSweep>(std::move(*read))});
            if (!hasRoomAhead())
                m_aheadChanged.notify_all();
        }
    }
}

bool SweepStream::atSweep() const
{
    return m_xml.isStartElement() && m_xml.name() == SweepTag;
}

void SweepStream::readSweep()
{
    stopReadingAhead();
    if (!atSweep())
        return;
    if (std::optional<PackedSweep> packed = readCurrentSweep())
        cache(m_position++, std::make_unique<PackedSweep>(std::move(*packed)));
}

std::optional<PackedSweep> SweepStream::readCurrentSweep()
{
    std::optional<PackedSweep> packed = m_sweepReader.readPacked(m_xml, m_depth);
    --m_depth;
    return packed;
}

void SweepStream::cache(int index, std::unique_ptr<PackedSweep> sweep)
{
    const int cost = std::max(sweep->pointCount(), 1);
    m_cache.insert(index, sweep.release(), cost);
}

OvSweep SweepStream::handOut(const PackedSweep &sweep)
{
    // Reading a recording is mostly making and freeing the nodes of its points; a receiver that drops each sweep
    // before it asks for the next leaves its nodes to that one. Nodes that a receiver still shares stay its own.
    QList<OvMeasurementValue> spare;
    if (m_handedOut.isDetached())
        spare.swap(m_handedOut);
    m_handedOut = sweep.toSweep(std::move(spare));
    return m_handedOut;
}

OvGeoData SweepStream::readGeoData()
{
    stopReadingAhead();
    return SweepReader::readGeoData(m_xml, m_depth + 1);
}

bool SweepStream::advanceToSweep()
{
    // Skip what scan() skipped, so that both agree on the numbering.
    while (!atSweep() && !m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement && --m_depth == 0)
            return false;
        if (token == QXmlStreamReader::StartElement && ++m_depth == BlockDepth && isBlock(m_xml.name())) {
            m_xml.skipCurrentElement();
            --m_depth;
        }
    }
    return atSweep();
}

} // namespace OvZdr
