/*
 * Keeps the last value of each device variable and asks the device for those it lacks. value()
 * returns at once with what is held; a missing value starts a query, and the answer arrives
 * through variableRead(), which stores it and emits variableChanged(). Written values take the
 * same path after the frequencies that depend on them have been dropped. A revision counter moves
 * whenever held values may have changed.
 */
#include "core/device/base/ovvorantixvariablescache.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/ovcorelogging_p.h"
#include "core/values/ovnumeric.h"

#include <cmath>

namespace {

// The variable holds a list index, not a bandwidth. An index outside the list gives a default
// frequency.
OvFrequency bandwidthAt(const QList<rbwsetup> &bandwidths, float value)
{
    const int index = Ov::saturatingCast<int>(value);
    return index >= 0 && index < bandwidths.size() ? bandwidths.at(index).frequency : OvFrequency();
}

} // namespace

OvVorantixVariablesCache::OvVorantixVariablesCache(QObject *parent)
    : QObject(parent)
{
}

OvVorantixVariablesCache::~OvVorantixVariablesCache() = default;

bool OvVorantixVariablesCache::hasValue(unsigned short vid) const
{
    return m_values.contains(vid);
}

float OvVorantixVariablesCache::value(unsigned short vid) const
{
    const auto held = m_values.constFind(vid);
    if (held != m_values.cend())
        return *held;

    // The mark in m_queried keeps repeated calls from sending the same query while one is pending.
    // It must be set before getVariable(): the device may answer inside that call, and
    // variableRead() then removes the mark. Set afterwards, it would stay and block the next query
    // once the value is invalidated.
    if (device() && !m_queried.contains(vid)) {
        m_queried.insert(vid);
        device()->getVariable(vid);
    }
    // The device may have answered at once.
    return m_values.value(vid, OvVar::NoValue);
}

int OvVorantixVariablesCache::intValue(unsigned short vid) const
{
    return Ov::saturatingCast<int>(value(vid));
}

OvFrequency OvVorantixVariablesCache::frequency(unsigned short vid) const
{
    const OvVorantixDevice *const current = device();
    if (!current) {
        qCDebug(lcOvCore, "%s ERROR: missing device", Q_FUNC_INFO);
        return {};
    }

    switch (vid) {
    case OvVar::ResolutionBandwidth:
        return bandwidthAt(current->resolutionBandwidths(), value(vid));
    case OvVar::VideoBandwidth:
        return bandwidthAt(current->videoBandwidths(), value(vid));
    default:
        // While no value is held, the device is given OvVar::NoValue to convert.
        return current->deviceToHz(value(vid));
    }
}

void OvVorantixVariablesCache::cancelQuery(vid_t vid)
{
    // Lets the next value() call ask again, for a query that will get no answer.
    m_queried.remove(vid);
}

void OvVorantixVariablesCache::clear()
{
    ++m_revision;
    m_values.clear();
    m_queried.clear();
}

void OvVorantixVariablesCache::invalidate(vid_t vid)
{
    // Emits no signal. The next value() call finds nothing held and queries the device, unless a
    // query is already pending.
    if (m_values.remove(vid) > 0)
        ++m_revision;
}

void OvVorantixVariablesCache::variableWritten(vid_t vid, float value)
{
    // Must come first, because it compares the written value with the old one, which
    // variableRead() overwrites.
    dropCoupledFrequencies(vid, value);
    variableRead(vid, value);
}

void OvVorantixVariablesCache::variableRead(vid_t vid, float value)
{
    const bool wasHeld = m_values.contains(vid);
    const float previous = m_values.value(vid, OvVar::NoValue);
    m_values.insert(vid, value);
    // A read that confirms the held value changes nothing that could be derived from it.
    if (!wasHeld || previous != value || std::signbit(previous) != std::signbit(value))
        ++m_revision;
    m_queried.remove(vid);
    // Emitted last, so a slot already finds the new value, the new revision and no pending mark.
    if (value != previous)
        Q_EMIT variableChanged(vid, previous, value);
}

void OvVorantixVariablesCache::deviceChanged(OvVorantixDevice *previous, OvVorantixDevice *current)
{
    // Values and pending marks belong to the previous device and must not answer for the new one.
    // A previous device that was destroyed arrives as null, and Qt has already removed its
    // connections.
    clear();
    if (previous) {
        disconnect(previous, &OvVorantixDevice::variableWritten, this, &OvVorantixVariablesCache::variableWritten);
        disconnect(previous, &OvVorantixDevice::variableRead, this, &OvVorantixVariablesCache::variableRead);
    }
    if (current) {
        connect(current, &OvVorantixDevice::variableWritten, this, &OvVorantixVariablesCache::variableWritten);
        connect(current, &OvVorantixDevice::variableRead, this, &OvVorantixVariablesCache::variableRead);
    }
}

// Start and stop describe the same range as centre and span, and an edge that crosses the other one moves it.
void OvVorantixVariablesCache::dropCoupledFrequencies(vid_t vid, float written)
{
    // Rewriting the held value moves nothing, so the coupled pair stays valid and no new queries
    // are needed.
    const bool changes = !hasValue(vid) || m_values.value(vid) != written;
    if (changes && (vid == OvVar::StartFrequency || vid == OvVar::StopFrequency)) {
        invalidate(OvVar::CenterFrequency);
        invalidate(OvVar::SpanFrequency);
    } else if (changes && (vid == OvVar::CenterFrequency || vid == OvVar::SpanFrequency)) {
        invalidate(OvVar::StartFrequency);
        invalidate(OvVar::StopFrequency);
    }

    // With start 700 and stop 800 held, writing start 900 drops centre and span above and the stop
    // here, since 900 >= 800. Writing 750 keeps the stop. Reading the other edge through value()
    // may itself query the device.
    if (vid == OvVar::StartFrequency && written >= value(OvVar::StopFrequency))
        invalidate(OvVar::StopFrequency);
    else if (vid == OvVar::StopFrequency && value(OvVar::StartFrequency) >= written)
        invalidate(OvVar::StartFrequency);
}

#include "moc_ovvorantixvariablescache.cpp"
