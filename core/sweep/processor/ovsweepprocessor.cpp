// Construction, the profile, the triggers and the history limit.

#include "core/sweep/processor/ovsweepprocessor_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/ovcorelogging_p.h"
#include "core/sweep/profiles/ovprofile.h"
#include "core/sweep/suppression/ovpeaksuppressioncustom.h"
#include "core/sweep/suppression/ovpeaksuppressionfixedzl.h"
#include "core/values/calibration/ovlevelcalibrationdata.h"
#include "core/values/ovstoragelocation.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int BoundaryDelayMs = 250;

// The file is closed when this function returns, so the suppressor can use the pointer only within
// its constructor. It gets null when the file cannot be opened.
std::unique_ptr<OvPeakSuppressionCustom> loadCustomSuppressor(OvSweepProcessor *processor)
{
    QFile file(OvStorageLocation::dataFilename(QStringLiteral("peak_suppression.xml"), true));
    return std::make_unique<OvPeakSuppressionCustom>(processor, file.open(QIODevice::ReadOnly) ? &file : nullptr);
}

void announceProfileToServer(OvVorantixDevice *networkDevice, const QString &id)
{
    // The id comes from a file, and whatever followed a line end in it would be a further command.
    const auto lineEnd = std::find_if(id.begin(), id.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    const QString firstLine = id.left(int(lineEnd - id.begin()));
    qCDebug(lcOvCore, "setting network profile: %s", firstLine.toLatin1().constData());

    // By name, so that sweep processing does not depend on the network classes.
    const QString command = QStringLiteral("VORA:INFO:PROFILE %1\n").arg(firstLine);
    // The method is looked up by name and argument type at run time. Renaming it or changing its
    // parameter would still compile, and the command would no longer be sent.
    QMetaObject::invokeMethod(networkDevice, "write", Q_ARG(QString, command));
}

/// Sweeps and points travel by reference. A queued connection made by signature string looks the types up under
/// those names, and hands its receiver a reference to a copy.
void registerSignalTypes()
{
    qRegisterMetaType<OvSweep>("OvSweep&");
    qRegisterMetaType<OvMeasurementValue>("OvMeasurementValue&");
}

} // namespace

// Runs when the library is loaded, and so before any connection that needs these names can be
// made.
Q_CONSTRUCTOR_FUNCTION(registerSignalTypes)

OvSweepProcessorPrivate::OvSweepProcessorPrivate(OvSweepProcessor *processor)
    : QObject(processor)
    , q(processor)
    , boundaryTimer(new QTimer(this))
    , comb10MHz(std::make_unique<OvPeakSuppressionFixed>(processor, OvFrequency(10, OvFrequency::MHz)))
    , comb20MHz(std::make_unique<OvPeakSuppressionFixed>(processor, OvFrequency(20, OvFrequency::MHz)))
    , lowFrequencySuppressor(std::make_unique<OvPeakSuppressionFixedZL>(processor))
    , customSuppressor(loadCustomSuppressor(processor))
{
    // Starting a running timer again begins the interval anew, which turns a burst of changes into
    // one timeout after the last of them.
    boundaryTimer->setInterval(BoundaryDelayMs);
    boundaryTimer->setSingleShot(true);
}

OvSweepProcessorPrivate::~OvSweepProcessorPrivate() = default;

// The private object is also a QObject child of the processor. The unique_ptr deletes it before
// ~QObject() goes through the children, and its own destructor takes it off that list, so that it
// is deleted once.
OvSweepProcessor::OvSweepProcessor(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<OvSweepProcessorPrivate>(this))
{
    connect(d->boundaryTimer, &QTimer::timeout, this, &OvSweepProcessor::emitBoundaryChanged);
    // The lambda is needed because a connection by member pointer ignores default arguments, and
    // reset() has no bool to pass on.
    connect(this, &OvSweepProcessor::reset, this, [this] { advanceGroup(); });
    // Forwards the six signals in one place, so that a setter needs to emit only its own.
    for (const auto changed : {&OvSweepProcessor::antennaChanged, &OvSweepProcessor::attenuatorChanged,
                               &OvSweepProcessor::cableChanged, &OvSweepProcessor::manualCalibrationChanged,
                               &OvSweepProcessor::preamplifierChanged, &OvSweepProcessor::probeChanged})
        connect(this, changed, this, &OvSweepProcessor::calibrationChanged);
}

// A profile that is a child would otherwise be deleted by ~QObject(), when d is already gone. One
// with another parent, or with none, is left to its owner.
OvSweepProcessor::~OvSweepProcessor()
{
    if (d->profile && d->profile->parent() == this)
        delete d->profile;
}

// The settings are applied before the members change, so during applySettings() profile() and
// profileId() still return the previous values. A null profile clears the id, and a network device
// is then sent an empty one. The signal is emitted even if the profile is the same as before.
void OvSweepProcessor::setProfile(OvProfile *profile, bool apply)
{
    if (profile && apply)
        profile->applySettings(this);
    d->profileId = profile ? profile->id() : QString();
    d->profile = profile;

    if (device() && device()->isDeviceType(VorantixNetwork))
        announceProfileToServer(device(), d->profileId);
    Q_EMIT sweepProfileChanged();
}

OvProfile *OvSweepProcessor::profile() const
{
    return d->profile;
}

QString OvSweepProcessor::profileId() const
{
    return d->profileId;
}

const QList<OvSweep> &OvSweepProcessor::sweeps() const
{
    return d->history;
}

const OvSweep &OvSweepProcessor::sweep(int index) const
{
    return d->history.at(index);
}

int OvSweepProcessor::maxSweepBufferSize() const
{
    return int(d->historyLimit / OvSweepProcessorPrivate::BytesPerMebibyte);
}

void OvSweepProcessor::setMaxSweepBufferSize(int mebibytes)
{
    d->historyLimit = std::max(mebibytes, 1) * OvSweepProcessorPrivate::BytesPerMebibyte;
    // Nothing is removed here; the flag makes the next trimHistory() measure the history against
    // the new limit.
    d->historyMayExceed = true;
}

void OvSweepProcessor::trimToSweepBufferSize(QList<OvSweep> &sweeps) const
{
    // The test for an empty list must come first, since exceedsHistoryLimit() reads an element. A
    // single sweep that is too large is removed as well, which can leave the list empty.
    while (!sweeps.isEmpty() && d->exceedsHistoryLimit(sweeps))
        sweeps.removeFirst();
}

bool OvSweepProcessorPrivate::exceedsHistoryLimit(const QList<OvSweep> &sweeps) const
{
    // Takes the sweep in the middle of the list as typical instead of adding up all of them: 400
    // sweeps with 1000 points in the middle one count as 400,000 points. The list must not be
    // empty.
    const qint64 estimatedBytes = BytesPerPoint * sweeps.at(sweeps.count() / 2).count() * sweeps.count();
    return estimatedBytes > historyLimit;
}

/// Like trimToSweepBufferSize(), and keeps the points of a sweep that nobody else shares for the next head.
void OvSweepProcessorPrivate::trimHistory()
{
    // Saves the estimate on calls where nothing has raised the flag since the last trimming.
    if (!historyMayExceed)
        return;
    historyMayExceed = false;
    while (!history.isEmpty() && exceedsHistoryLimit(history)) {
        // The number has to be worked out before takeFirst() shortens the list. With 120 sweeps
        // finished and 100 in the history it is 20; afterwards it would come out as 21.
        releaseFinishedLevels(finishedSweeps - history.count());
        const OvSweep oldest = history.takeFirst();
        if (oldest.isDetached())
            spareHead = oldest;
    }
}

void OvSweepProcessor::insertTrigger(OvTrigger trigger)
{
    if (trigger.label().isEmpty())
        trigger.setLabel(QString::number(d->triggers.count() + 1));
    d->triggers.append(trigger);
    Q_EMIT triggerChanged();
}

void OvSweepProcessor::removeTrigger(OvTrigger trigger)
{
    // Removes every trigger equal to the given one, and stays silent when there was none.
    if (d->triggers.removeAll(trigger) > 0)
        Q_EMIT triggerChanged();
}

void OvSweepProcessor::removeAllTrigger()
{
    d->triggers.clear();
    Q_EMIT triggerChanged();
}

QList<OvTrigger> OvSweepProcessor::triggers() const
{
    return d->triggers;
}

void OvSweepProcessor::setTriggersEnabled(bool enabled)
{
    d->triggersEnabled = enabled;
}

bool OvSweepProcessor::isTriggersEnabled() const
{
    return d->triggersEnabled;
}

void OvSweepProcessor::processTriggers(const OvMeasurementValue &value)
{
    if (d->triggers.isEmpty() || !d->triggersEnabled)
        return;
    // Copies, since a receiver may change the list and the traces.
    const QList<OvTrigger> candidates = d->triggers;
    const OvFrequency frequency = value.frequency;

    for (OvTrigger candidate : candidates) {
        // Checked again in each round, because a receiver of trigger() may have switched the
        // triggers off in the meantime.
        if (!d->triggersEnabled)
            return;
        // value() returns a default-constructed point when the trace is shorter than the head
        // position. The checks below skip empty points, and also those a trace still holds from
        // another frequency.
        const OvMeasurementValue point = d->trace(candidate.assignedTrace()).value(d->headPosition);
        if (point.isEmpty() || point.frequency != frequency)
            continue;
        if (!candidate.isEnabled() || d->firedTriggers.contains(candidate) || !candidate.matchValue(point))
            continue;

        // Only notes the request. The remaining triggers are still tested against this point.
        if (candidate.isDisableSweep())
            d->stopSweepingRequested = true;
        if (candidate.isSingleShot()) {
            candidate.setEnabled(false);
            Q_EMIT triggerChanged();
        } else {
            // Recorded before trigger() is emitted, so that a receiver that leads back into this
            // method does not fire it a second time.
            d->firedTriggers.append(candidate);
        }
        Q_EMIT trigger(candidate, point);
    }
}

#include "moc_ovsweepprocessor.cpp"
