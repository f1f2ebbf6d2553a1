#include "core/recording/zdr/ovzdrsweepstream_p.h"

#include <QIODevice>

#include <algorithm>

namespace OvZdr {

namespace {
constexpr int MaxCachedPoints = 1'200'000;
}

SweepStream::SweepStream(QIODevice *device)
    : m_device(device)
    , m_xml(device)
    , m_cache(MaxCachedPoints)
{
}

void SweepStream::scan(Header &header, const CurveDatabases &databases, QList<OvSweep> &held)
{
    while (!m_xml.atEnd()) {
        if (!m_xml.readNextStartElement())
            continue;
        if (m_xml.name() == RootTag) {
            m_isRecording = true;
        } else if (!atSweep()) {
            header.readBlock(m_xml, databases);
        } else if (m_device->isSequential()) {
            const OvSweep sweep = m_sweepReader.read(m_xml);
            if (!m_xml.hasError())
                held.append(sweep);
        } else {
            m_xml.skipCurrentElement();
            // A sweep that the end of the data cuts off is none.
            if (!m_xml.hasError())
                ++m_count;
        }
    }
    if (m_isRecording && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        m_whereCut = Cut{m_xml.lineNumber(), m_xml.columnNumber()};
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
        const bool wanted = m_position == index;
        auto packed = std::make_unique<PackedSweep>(m_sweepReader.readPacked(m_xml));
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
    m_xml.setDevice(m_device);
    m_position = 0;
    advanceToSweep();
}

bool SweepStream::atSweep() const
{
    return m_xml.isStartElement() && m_xml.name() == SweepTag;
}

void SweepStream::readSweep()
{
    cache(std::make_unique<PackedSweep>(m_sweepReader.readPacked(m_xml)));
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
    return SweepReader::readGeoData(m_xml);
}

bool SweepStream::advanceToSweep()
{
    while (!atSweep() && !m_xml.atEnd()) {
        // Skip what scan() skipped, so that both agree on the numbering.
        if (m_xml.isStartElement() && m_xml.name() != RootTag)
            m_xml.skipCurrentElement();
        else
            m_xml.readNext();
    }
    return atSweep();
}

} // namespace OvZdr
