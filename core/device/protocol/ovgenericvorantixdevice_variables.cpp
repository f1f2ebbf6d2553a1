// Reading and writing the variables of a protocol device.

#include "core/device/protocol/ovgenericvorantixdevice_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/ovcorelogging_p.h"
#include "core/values/ovnumeric.h"

#include <QTimer>

namespace {

/// How long a write waits for the analyser to catch up, for each write that it has not answered yet.
constexpr int WaitPerPendingSetMs = 50;

bool isBandwidth(vid_t vid)
{
    return vid == OvVar::ResolutionBandwidth || vid == OvVar::VideoBandwidth;
}

/// Does not ask the analyser. A failed read is held too, but is no value.
bool holdsValue(const OvVorantixVariablesCache &cache, vid_t vid)
{
    return cache.hasValue(vid) && cache.value(vid) != OvVar::NoValue;
}

/// Single precision makes a high whole frequency come back a little off.
float withoutRoundingNoise(vid_t vid, float value)
{
    constexpr float AffectedAbove = 5000.0f;
    constexpr float Tolerance = 0.002f;

    // Only frequencies are corrected: 5800.0005 becomes 5800, while 5800.3 is kept. An unknown
    // variable has no row and stays as it is.
    const device_variable_desc *const row = find_vardesc(vid);
    const bool isFrequency = row && (row->flags & OvVarFlag::Frequency);
    const float whole = std::round(value);
    return isFrequency && value > AffectedAbove && std::abs(value - whole) <= Tolerance ? whole : value;
}

template<typename Awaited>
void waitFor(Awaited &awaited, int msecs, QEventLoop::ProcessEventsFlags flags)
{
    // The answer may have come from the cache, before the loop could run; waiting now would last
    // the whole time.
    if (awaited.done)
        return;
    // The loop is the timer's context, so a timer that is still running when the answer comes ends
    // with the loop. A negative time counts as zero.
    QTimer::singleShot(qMax(msecs, 0), Qt::PreciseTimer, &awaited.loop, &QEventLoop::quit);
    awaited.loop.exec(flags);
}

} // namespace

void OvGenericVorantixDevice::getVariable(quint16 vid)
{
    // A value in the cache, even that of a failed read, is reported from within this call.
    // Otherwise a variable is asked for once at a time, since one answer serves all who wait. It
    // is listed only after it was sent, because replies are paired by position.
    if (cache()->hasValue(vid))
        emitVariableRead(vid, cache()->value(vid));
    else if (!d->pendingGets.contains(vid) && d->link.send(OvProtocol::getVariableCommand(vid)))
        d->pendingGets.append(vid);
}

float OvGenericVorantixDevice::getVariable(quint16 vid, int msecs)
{
    if (cache()->hasValue(vid))
        return cache()->value(vid);
    // No answer can come, so the caller is spared the whole time-out.
    if (!d->link.exists() || d->link.isLost())
        return OvVar::NoValue;

    OvGenericVorantixDevicePrivate::GetVarWaitToken token;
    token.vid = vid;
    token.value = OvVar::NoValue;
    // The token must be listed before the request goes out, so that no answer can miss it.
    d->waitTokens.append(&token);
    getVariable(vid);

    // Events handled during the wait may delete the device, and d with it. After that only the
    // token on this stack may be touched.
    const QPointer<QObject> alive(this);
    waitFor(token, msecs, QEventLoop::ExcludeUserInputEvents);
    if (alive)
        d->waitTokens.removeOne(&token);
    return token.value;
}

void OvGenericVorantixDevice::setVariable(quint16 vid, float value)
{
    // The old value no longer holds from here on, whether or not the write succeeds, so the next
    // read asks the analyser.
    cache()->invalidate(vid);
    // From here on the value is the one for the analyser: limited to the range, or a bandwidth
    // number instead of a list index.
    value = d->valueToSend(vid, value);
    d->followSensor(vid, value);
    if (!d->link.exists())
        return;

    // Slows a quick series of writes: with three unanswered ones it waits up to 150 ms, or until
    // data arrives. No events are handled meanwhile, so the list does not shrink during the wait.
    if (!d->pendingSets.isEmpty())
        d->link.waitForAnswer(WaitPerPendingSetMs * d->pendingSets.size());
    if (!d->link.send(OvProtocol::setVariableCommand(vid, value))) {
        qCDebug(lcOvCore, "%s: failed write to USB", Q_FUNC_INFO);
        return;
    }
    // The emulator does not answer a sweep reset. An entry for it would stay in the list and take
    // the reply to the next write.
    const bool staysUnanswered = vid == OvVar::UsbResetSweep && d->link.isEmulated();
    if (!staysUnanswered)
        d->pendingSets.append({vid, value});
}

void OvGenericVorantixDevice::emitVariableRead(quint16 vid, float value)
{
    if (d->advanceTypeCheck(vid, value))
        return;
    d->followSensor(vid, value);
    OvVorantixDevice::emitVariableRead(vid, value);
}

void OvGenericVorantixDevice::emitVariableWritten(quint16 vid, float value)
{
    // Expects the value as it was sent and translates it here, whereas emitVariableRead() receives
    // values that answerGet() has already translated.
    OvVorantixDevice::emitVariableWritten(vid, d->valueToReport(vid, value));
}

int OvGenericVorantixDevice::checkTypeByVariables(int msecs)
{
    OvGenericVorantixDevicePrivate::Awaited<VorantixDeviceType> check;
    // An event handled during the wait may start another check. The inner one takes over and puts
    // the outer one back when it ends.
    auto *const outerCheck = std::exchange(d->typeCheck, &check);

    const QPointer<QObject> alive(this);
    // Only the first question is asked here; advanceTypeCheck() asks the second when the answer
    // arrives.
    getVariable(OvVar::AntennaGain);
    waitFor(check, msecs, QEventLoop::AllEvents);
    if (alive)
        d->typeCheck = outerCheck;
    return check.value;
}

/// Only the ZU lines have an antenna gain, and of those only ZUK4 has a preamplifier. Returns true for an answer that
/// is not to be reported.
bool OvGenericVorantixDevicePrivate::advanceTypeCheck(vid_t vid, float value)
{
    if (!typeCheck || typeCheck->done)
        return false;

    // A negative value counts as a missing variable. A gain of -1 gives ZL; a gain of 0 leads on
    // to the preamplifier, where 0 gives ZUK4 and -1 gives ZU.
    const bool present = value >= 0.0f;
    if (vid == OvVar::AntennaGain && present) {
        // This answer is held back, so its query is cancelled in the cache, as for requests that
        // are dropped.
        q->cache()->cancelQuery(vid);
        q->getVariable(OvVar::Preamplifier);
        return true;
    }
    if (vid == OvVar::AntennaGain)
        typeCheck->finish(VorantixZL);
    else if (vid == OvVar::Preamplifier)
        typeCheck->finish(present ? VorantixZUK4 : VorantixZU);
    return false;
}

float OvGenericVorantixDevicePrivate::valueToSend(vid_t vid, float value) const
{
    // On a ZL of the model family the sensor is Analog, whatever was asked for.
    if (isZL() && vid == OvVar::Sensor)
        return q->isDeviceType(VorantixModelFamily) ? float(OvSensor::Analog) : value;
    if (isBandwidth(vid) && hasSpecialFilters())
        return float(OvBandwidth::toDeviceIndex(Ov::saturatingCast<int>(value)));
    // An index past the end of the list becomes the last row.
    if (isBandwidth(vid) && line == VorantixZU)
        return float(qMin(Ov::saturatingCast<int>(value), bandwidths.size() - 1));

    switch (vid) {
    case OvVar::StartFrequency:
        return qMax(value, q->hzToDevice(q->minimumDeviceFrequency()));
    case OvVar::StopFrequency:
        return qMin(value, q->hzToDevice(q->maximumDeviceFrequency()));
    case OvVar::CenterFrequency:
        return centerWithinRange(value);
    case OvVar::SpanFrequency:
        return spanWithinRange(value);
    default:
        return value;
    }
}

float OvGenericVorantixDevicePrivate::centerWithinRange(float center) const
{
    // Without a known span there is nothing to keep clear of the edges, so the center goes out as
    // it is.
    if (!holdsValue(*q->cache(), OvVar::SpanFrequency))
        return center;

    // With a range of 10 to 6000 MHz and a span of 200, a center of 50 becomes 110 and one of 5950
    // becomes 5900. A center that fits is returned itself, free of conversion rounding.
    const OvFrequency halfSpan = q->cache()->frequency(OvVar::SpanFrequency) / 2.0;
    const OvFrequency lowest = q->minimumDeviceFrequency() + halfSpan;
    const OvFrequency highest = q->maximumDeviceFrequency() - halfSpan;
    const OvFrequency wanted = q->deviceToHz(center);
    if (wanted < lowest)
        return q->hzToDevice(lowest);
    return wanted > highest ? q->hzToDevice(highest) : center;
}

float OvGenericVorantixDevicePrivate::spanWithinRange(float span) const
{
    if (!holdsValue(*q->cache(), OvVar::CenterFrequency))
        return span;

    const OvFrequency center = q->cache()->frequency(OvVar::CenterFrequency);
    const OvFrequency halfSpan = q->deviceToHz(span) / 2.0;
    for (const OvFrequency &room : {center - q->minimumDeviceFrequency(), q->maximumDeviceFrequency() - center}) {
        // With a lowest frequency of 10 MHz and a center of 110, a span of 400 becomes 200. A
        // center outside the range leaves negative room, which gives a span of 0.
        if (halfSpan > room)
            return qMax(2 * q->hzToDevice(room), 0.0f);
    }
    return span;
}

/// Turns the analyser's bandwidth numbers into list indices; one that belongs to no row becomes the first.
float OvGenericVorantixDevicePrivate::valueToReport(vid_t vid, float value) const
{
    // NoValue marks a failure and must pass untranslated, or it would be reported as the first
    // bandwidth.
    if (!isBandwidth(vid) || !hasSpecialFilters() || value == OvVar::NoValue)
        return value;
    const int number = Ov::saturatingCast<int>(value);
    const int index = OvBandwidth::toListIndex(number);
    return index >= 0 && OvBandwidth::toDeviceIndex(index) == number ? float(index) : 0.0f;
}

// Called for reads and for writes, so the unit changes as soon as a sensor is requested, before
// the analyser confirms it.
void OvGenericVorantixDevicePrivate::followSensor(vid_t vid, float value)
{
    if (isZL() && vid == OvVar::Sensor)
        measureUnit = OvGenericVorantixDevice::ZLsensorIndex2MeasureUnit(Ov::saturatingCast<int>(value));
}

void OvGenericVorantixDevicePrivate::handleGetReply(OvReplyFields fields)
{
    if (pendingGets.isEmpty()) {
        q->raiseError(OvDeviceError::UnexpectedReply);
        return;
    }
    const vid_t vid = pendingGets.takeFirst();
    const bool ok = fields.take<quint8>() == OvProtocol::StatusOk;
    // The value is read only after a good status. A failure is still answered, so that waiting
    // callers return before their time-out.
    answerGet(vid, ok ? withoutRoundingNoise(vid, fields.take<float>()) : OvVar::NoValue);
}

void OvGenericVorantixDevicePrivate::handleSetReply(OvReplyFields fields)
{
    if (pendingSets.isEmpty()) {
        q->raiseError(OvDeviceError::UnexpectedReply);
        return;
    }
    const PendingSet set = pendingSets.takeFirst();
    // A good status for a variable that the line does not have is reported as a failure too.
    const bool ok = fields.take<quint8>() == OvProtocol::StatusOk && q->hasVariable(set.vid);
    q->emitVariableWritten(set.vid, ok ? set.value : OvVar::NoValue);
}

void OvGenericVorantixDevicePrivate::handleGetEcho(OvReplyFields fields)
{
    fields.take<quint8>(); // The status; the echoed value tells a failure.
    const auto vid = fields.take<vid_t>();
    // An echo names its variable, so it is matched by that and not by position. One that nobody
    // asked for is ignored.
    if (pendingGets.removeOne(vid))
        answerGet(vid, fields.take<float>());
}

void OvGenericVorantixDevicePrivate::handleSetEcho(OvReplyFields fields)
{
    fields.take<quint8>(); // The status, as above.
    const auto vid = fields.take<vid_t>();
    const auto value = fields.take<float>();
    // Several writes of one variable may be open, so the value must match as well: with 1 and 2
    // pending, an echo of 2 removes the second. The exact comparison works because the entry holds
    // the value as it was sent.
    const auto answered = std::find_if(pendingSets.begin(), pendingSets.end(),
                                       [&](const PendingSet &set) { return set.vid == vid && set.value == value; });
    if (answered == pendingSets.end())
        return;
    pendingSets.erase(answered);
    q->emitVariableWritten(vid, value);
}

void OvGenericVorantixDevicePrivate::answerGet(vid_t vid, float value)
{
    // Translated once, so that waiting callers and the signal get the same list index.
    value = valueToReport(vid, value);
    for (GetVarWaitToken *const token : qAsConst(waitTokens)) {
        // finish() only ends the token's loop; the waiting call goes on after this function has
        // returned, and so after the value was reported.
        if (token->vid == vid)
            token->finish(value);
    }
    q->emitVariableRead(vid, value);
}

void OvGenericVorantixDevicePrivate::dropPendingRequests()
{
    // The cache must learn that these answers will not be reported.
    for (const vid_t vid : qAsConst(pendingGets))
        q->cache()->cancelQuery(vid);
    pendingGets.clear();
    pendingSets.clear();
}
