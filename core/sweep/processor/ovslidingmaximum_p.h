#pragma once

#include "core/sweep/ovsweep.h"

#include <vector>

/// The highest level at each position over the newest finished sweeps of one group, kept up to date as sweeps finish.
///
/// Per position it holds the candidates of falling level, oldest first, so that a query costs no scan. Of equal
/// maxima the oldest stands, as it does in a scan from the oldest sweep on. A position whose window holds a sweep of
/// another group or another frequency there, or reaches back before what is held, answers Unknown.
class OvSlidingMaximum
{
public:
    static constexpr qint64 Unknown = -2;
    static constexpr qint64 NoneHigher = -1;

    /// Forgets every sweep; from now on the window is \a length sweeps long.
    void reset(int length);
    int length() const { return m_length; }

    /// Takes in \a sweep, which is the finished sweep number \a sequence. The numbers must follow each other.
    void add(const OvSweep &sweep, qint64 sequence);
    /// The same for a sweep of \a group whose \a count points are laid out flat from \a points.
    void add(const OvMeasurementValue *points, int count, int group, qint64 sequence);

    /// Among the sweeps from number \a from to the newest, the number of the oldest with the highest level above
    /// \a level at \a position, for a point of \a frequency in \a group. NoneHigher when no level there is higher.
    qint64 find(int position, const OvFrequency &frequency, int group, qint64 from, double level) const;

private:
    struct Candidate
    {
        qint64 sequence;
        double level;
    };

    /// The candidates of one position: a ring of m_slots slots in m_candidates, of which m_capacity are used.
    struct Position
    {
        OvFrequency frequency;
        qint64 uniformFrom; ///< Since this sweep, every sweep with a point here had it at the frequency above.
        int front = 0;
        int size = 0;
    };

    void begin(int group, int count, qint64 sequence);
    void push(int position, const OvMeasurementValue &point, qint64 sequence);

    int m_length = 0;
    int m_capacity = 1;
    int m_slots = 1; ///< The power of two at or above m_capacity, so that a ring wraps without a division.
    int m_group = OvSweep::NoGroup;
    qint64 m_newest = -1;
    qint64 m_heldFrom = 0; ///< What lies before was dropped with a group or a length, or fell out of the window.
    std::vector<Position> m_positions;
    std::vector<Candidate> m_candidates;
};

// Asked for every point, so that it is inline.
inline qint64 OvSlidingMaximum::find(int position, const OvFrequency &frequency, int group, qint64 from,
                                     double level) const
{
    if (position < 0 || std::size_t(position) >= m_positions.size() || group != m_group || from < m_heldFrom)
        return Unknown;
    const Position &here = m_positions[std::size_t(position)];
    if (from < here.uniformFrom || frequency != here.frequency)
        return Unknown;

    const Candidate *const ring = m_candidates.data() + std::size_t(position) * std::size_t(m_slots);
    for (int i = 0; i < here.size; ++i) {
        const Candidate &candidate = ring[(here.front + i) & (m_slots - 1)];
        if (candidate.sequence >= from)
            return candidate.level > level ? candidate.sequence : NoneHigher;
    }
    return NoneHigher;
}
