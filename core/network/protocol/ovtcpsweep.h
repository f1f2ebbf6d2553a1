#pragma once

#include "core/network/protocol/ovtcpdata.h"

#include <QList>

class OvGeoData;

/// One ASWEEP line, or the sweep that all its lines give together.
class OVCORE_EXPORT OvTcpSweep : public OvTcpData
{
public:
    OvTcpSweep() = default;
    /// Parses \a line, which has no line end.
    explicit OvTcpSweep(QString line);

    static OvTcpSweep parseString(QString line);
    /// Joins \a parts in list order. Empty when there are none or they do not all compare equal.
    static OvTcpSweep merge(QList<OvTcpSweep> parts);

    /// Reads a GPSDATA line. What it does not hold stays empty, and so do the record's flags.
    static OvGeoData parseGpsString(QString line);

    /// Counted from 1; maxParts() for a merged sweep.
    int currentPartNumber() const { return m_currentPartNumber; }
    int maxParts() const { return m_maxParts; }
    /// "hh-mm-ss.zzz dd.MM.yyyy"; empty for a single part.
    QString timestampSweepStart() const { return m_startTime; }
    QString timestampSweepStop() const { return m_stopTime; }
    /// The levels separated by '#'; for a single part, its piece of the body.
    QString values() const { return m_values; }
    /// The frequencies separated by '#'; empty for a single part.
    QString frequencies() const { return m_frequencies; }

    /// Whether the two could be parts of one sweep: same package type, device and number of parts.
    bool operator==(const OvTcpSweep &other) const;
    bool operator!=(const OvTcpSweep &other) const { return !(*this == other); }

private:
    int m_currentPartNumber = 0;
    int m_maxParts = 0;
    QString m_startTime;
    QString m_stopTime;
    QString m_values;
    QString m_frequencies;
};
