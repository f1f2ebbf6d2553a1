#pragma once

#include "core/recording/zdr/ovzdrheader_p.h"
#include "core/recording/zdr/ovzdrsweepelement_p.h"

#include <QCache>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

namespace OvZdr {

/// Reads the sweeps of a recording from a device on demand, and remembers those read last.
class SweepStream
{
public:
    explicit SweepStream(QIODevice *device);

    /// The first pass: fills \a header and counts the sweeps. A sequential device cannot be read
    /// twice, so its sweeps are appended to \a held instead of counted.
    void scan(Header &header, const CurveDatabases &databases, QList<OvSweep> &held);
    /// Whether scan() met the root element of a recording.
    bool isRecording() const { return m_isRecording; }
    int count() const { return m_count; }

    struct Cut
    {
        qint64 line = 0;
        qint64 column = 0;
    };
    /// Set by scan() when the data of a recording stops before its end.
    const std::optional<Cut> &whereCut() const { return m_whereCut; }

    /// Empty when the stream has no sweep \a index.
    OvSweep sweepAt(int index);
    void rewind();

    bool atSweep() const;
    /// Reads and caches the next sweep. Needs atSweep().
    void readSweep();
    OvGeoData readGeoData();

private:
    bool advanceToSweep();
    void cache(std::unique_ptr<PackedSweep> sweep);
    /// Makes \a sweep, in the nodes of the sweep handed out before if its receivers have let go of it.
    OvSweep handOut(const PackedSweep &sweep);

    QIODevice *m_device;
    QXmlStreamReader m_xml;
    SweepReader m_sweepReader;
    QCache<int, PackedSweep> m_cache; ///< The cost of a sweep is its number of points.
    OvSweep m_handedOut;
    int m_count = 0;
    int m_position = 0; ///< The index of the sweep that the reader meets next.
    bool m_isRecording = false;
    std::optional<Cut> m_whereCut;
};

} // namespace OvZdr
