#include "core/recording/zdr/ovzdrsweepstream_p.h"

#include "core/values/ovxml.h"

#include <QIODevice>

#include <algorithm>

namespace OvZdr {

namespace {
constexpr int MaxCachedPoints = 1'200'000;
}

Stop::Stop(const QXmlStreamReader &reader, const Utf8Fence &input, bool inHead)
    : cut(reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !input.atMalformedBytes())
    , inHead(inHead)
    , line(reader.lineNumber())
    , column(reader.columnNumber())
    , reason(input.atMalformedBytes() ? Utf8Fence::malformedText() : reader.errorString())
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

void SweepStream::scan(Header &header, const CurveDatabases &databases, QList<OvSweep> &held)
{
    if (!m_xml.readNextStartElement() || m_xml.name() != RootTag)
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
    if (index < 0 || index >= m_count)
        return OvSweep();
    if (const PackedSweep *cached = m_cache.object(index))
        return handOut(*cached);

    // Sweeps inherit their frequencies from earlier ones, so there is no jumping into the file.
    if (m_position > index)
        rewind();
    while (advanceToSweep()) {
        std::optional<PackedSweep> read = readCurrentSweep();
        if (!read)
            continue; // left out, as scan() left it out
        const bool wanted = m_position == index;
        auto packed = std::make_unique<PackedSweep>(std::move(*read));
        // Made before the cache may drop a sweep too large for it.
        const OvSweep sweep = wanted ? handOut(*packed) : OvSweep();
        cache(std::move(packed));
        if (wanted)
            return sweep;
    }
    return OvSweep();
}

void SweepStream::rewind()
{
    if (m_device->isSequential())
        return;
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

bool SweepStream::atSweep() const
{
    return m_xml.isStartElement() && m_xml.name() == SweepTag;
}

void SweepStream::readSweep()
{
    if (std::optional<PackedSweep> packed = readCurrentSweep())
        cache(std::make_unique<PackedSweep>(std::move(*packed)));
}

std::optional<PackedSweep> SweepStream::readCurrentSweep()
{
    std::optional<PackedSweep> packed = m_sweepReader.readPacked(m_xml, m_depth);
    --m_depth;
    return packed;
}

void SweepStream::cache(std::unique_ptr<PackedSweep> sweep)
{
    const int cost = std::max(sweep->pointCount(), 1);
    m_cache.insert(m_position++, sweep.release(), cost);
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
