/*
 * Takes in finished sweeps and keeps for each position the short falling list of levels from which
 * find() reads the maximum of the window. Both add() overloads call begin() once, which settles
 * the group, the storage and the start of the window, and then push() for each point, which relies
 * on all three.
 */
#include "core/sweep/processor/ovslidingmaximum_p.h"

#include <cmath>
#include <limits>

namespace {
// Marks a position that has had no point yet. Being the largest number, it also makes find()
// answer Unknown there, as any real sequence number lies below it.
constexpr qint64 Never = std::numeric_limits<qint64>::max();
// Candidates kept per position. Levels that fall for longer than that are rare, and are scanned.
constexpr int MaximumCandidates = 8;
} // namespace

void OvSlidingMaximum::reset(int length)
{
    m_length = std::max(length, 1);
    m_capacity = std::min(m_length, MaximumCandidates);
    // A length of 6 gives a capacity of 6 and 8 slots, so that an index wraps with the mask 7.
    m_slots = 1;
    while (m_slots < m_capacity)
        m_slots *= 2;
    m_group = OvSweep::NoGroup;
    m_heldFrom = m_newest + 1;
    m_positions.clear();
    m_candidates.clear();
}

void OvSlidingMaximum::add(const OvSweep &sweep, qint64 sequence)
{
    begin(sweep.groupId(), sweep.size(), sequence);
    for (int i = 0; i < sweep.size(); ++i)
        push(i, sweep.at(i), sequence);
}

void OvSlidingMaximum::add(const OvMeasurementValue *points, int count, int group, qint64 sequence)
{
    begin(group, count, sequence);
    for (int i = 0; i < count; ++i)
        push(i, points[i], sequence);
}

void OvSlidingMaximum::begin(int group, int count, qint64 sequence)
{
    // A gap in the numbers counts like a change of group. m_newest is set before reset(), which
    // derives m_heldFrom from it: when 12 follows 10, m_newest becomes 11 and the window starts at
    // 12. The group comes after, because reset() clears it.
    if (group != m_group || sequence != m_newest + 1) {
        m_newest = sequence - 1;
        reset(m_length);
        m_group = group;
    }
    if (m_positions.size() < std::size_t(count)) {
        m_positions.resize(std::size_t(count), Position{OvFrequency(), Never});
        m_candidates.resize(m_positions.size() * std::size_t(m_slots));
    }

    m_newest = sequence;
    // With a length of 5, sweep 20 moves the start of the window to 16. It never moves back before
    // a reset.
    m_heldFrom = std::max(m_heldFrom, sequence - m_length + 1);
}

void OvSlidingMaximum::push(int position, const OvMeasurementValue &point, qint64 sequence)
{
    Position &here = m_positions[std::size_t(position)];
    if (here.uniformFrom == Never || point.frequency != here.frequency) {
        // The new Position also sets front and size to 0, which discards the candidates measured
        // at the old frequency.
        here = Position{point.frequency, sequence};
    }
    Candidate *const ring = m_candidates.data() + std::size_t(position) * std::size_t(m_slots);
    const int mask = m_slots - 1;
    int front = here.front;
    int size = here.size;
    while (size > 0 && ring[front & mask].sequence < m_heldFrom) {
        ++front;
        --size;
    }
    // A level that is not a number never beats another, and would break the falling order.
    if (!std::isnan(point.value)) {
        const double level = point.value;
        // Only strictly lower levels go, so the older of two equal ones stays ahead. Adding -40 to
        // -30, -40, -50 leaves -30, -40, -40.
        while (size > 0 && ring[(front + size - 1) & mask].level < level)
            --size;
        if (size == m_capacity) {
            // Without its highest candidate, the position answers again once that would have left the window.
            here.uniformFrom = std::max(here.uniformFrom, ring[front & mask].sequence + 1);
            ++front;
            --size;
        }
        ring[(front + size) & mask] = Candidate{sequence, level};
        ++size;
    }
    here.front = front & mask;
    here.size = size;
}
