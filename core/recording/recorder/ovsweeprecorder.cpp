/*
 * Runs a back end through three states and feeds it the sweeps that the current processor signals.
 * The back end is asked first; the state changes only when it agrees, and the matching signal
 * follows the change. Raw and processed sweeps both arrive here, and record() passes on the kind
 * that the back end wants. The last error stays stored until another one overwrites it, as a
 * success does not clear it.
 */
#include "core/recording/recorder/ovsweeprecorder.h"

#include "core/recording/recorder/ovsweeprecorderbackend.h"
#include "core/sweep/processor/ovsweepprocessor.h"

class OvSweepRecorderPrivate
{
public:
    enum State { Started, Stopped, Paused };

    std::unique_ptr<OvSweepRecorderBackend> backend;
    QString errorString = OvSweepRecorder::tr("Unknown Error");
    int errorCode = OvSweepRecorder::NoError;
    State state = Stopped;
    // Holds until a processor brings its display unit.
    const emu_entry *measureUnit = emu_find(EMU_DBM);
    QList<QMetaObject::Connection> processorConnections;
};

OvSweepRecorder::OvSweepRecorder(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<OvSweepRecorderPrivate>())
{
}

OvSweepRecorder::~OvSweepRecorder()
{
    // First, because a back end may report an error while it closes.
    d->backend.reset();
}

void OvSweepRecorder::setBackend(OvSweepRecorderBackend *backend)
{
    // Without this test, reset() would delete the back end that it is told to keep.
    if (backend == d->backend.get())
        return;
    d->backend.reset(backend);
    if (backend)
        backend->setSweepRecorder(this);
}

OvSweepRecorderBackend *OvSweepRecorder::backend() const
{
    return d->backend.get();
}

const emu_entry *OvSweepRecorder::measureUnit() const
{
    return d->measureUnit;
}

void OvSweepRecorder::setMeasureUnit(const emu_entry *unit)
{
    d->measureUnit = unit;
}

bool OvSweepRecorder::isStarted() const
{
    return d->state == OvSweepRecorderPrivate::Started;
}

bool OvSweepRecorder::isStopped() const
{
    return d->state == OvSweepRecorderPrivate::Stopped;
}

bool OvSweepRecorder::isPaused() const
{
    return d->state == OvSweepRecorderPrivate::Paused;
}

int OvSweepRecorder::errorCode() const
{
    return d->errorCode;
}

QString OvSweepRecorder::errorString() const
{
    return d->errorString;
}

void OvSweepRecorder::setLastErrorCode(int code)
{
    d->errorCode = code;
}

void OvSweepRecorder::setLastErrorString(const QString &text)
{
    d->errorString = text;
}

void OvSweepRecorder::start()
{
    if (isStarted() || !checkBackend())
        return;
    if (!d->backend->start()) {
        Q_EMIT error();
        return;
    }
    d->state = OvSweepRecorderPrivate::Started;
    Q_EMIT started();
}

void OvSweepRecorder::stop()
{
    if (isStopped() || !checkBackend())
        return;
    if (!d->backend->stop()) {
        Q_EMIT error();
        return;
    }
    d->state = OvSweepRecorderPrivate::Stopped;
    Q_EMIT stopped();
}

void OvSweepRecorder::pause(bool enable)
{
    // A second pause(true), or a pause of a stopped recorder, ends here without a signal.
    const bool applies = enable ? isStarted() : isPaused();
    if (!applies || !checkBackend())
        return;
    if (!d->backend->pause(enable)) {
        Q_EMIT error();
        return;
    }
    d->state = enable ? OvSweepRecorderPrivate::Paused : OvSweepRecorderPrivate::Started;
    Q_EMIT paused(enable);
}

void OvSweepRecorder::sweepFinished(OvSweep &sweep)
{
    record(sweep, OvSweepRecorderBackend::ProcessedSweeps);
}

void OvSweepRecorder::rawSweepFinished(OvSweep &sweep)
{
    record(sweep, OvSweepRecorderBackend::RawSweeps);
}

void OvSweepRecorder::record(OvSweep &sweep, int recordingMode)
{
    // The state comes first, because checkBackend() emits error(): a stopped recorder without a
    // back end would otherwise report a failure for each sweep.
    if (isStarted() && checkBackend() && d->backend->recordingMode() == recordingMode)
        writeSweep(sweep);
}

void OvSweepRecorder::writeSweep(OvSweep &sweep)
{
    if (checkBackend() && !d->backend->write(sweep))
        Q_EMIT error();
}

bool OvSweepRecorder::checkBackend()
{
    if (d->backend)
        return true;
    // Reports the failure itself, so callers just return.
    setLastErrorCode(NoBackendError);
    setLastErrorString(tr("No Data Format assigned"));
    Q_EMIT error();
    return false;
}

void OvSweepRecorder::processorChanged(OvSweepProcessor *, OvSweepProcessor *current)
{
    // Ends the old recording, a paused one included, while its measure unit is still set.
    stop();

    // Through the handles, since the previous processor may be gone already.
    for (const QMetaObject::Connection &connection : qAsConst(d->processorConnections))
        disconnect(connection);
    d->processorConnections.clear();

    // Without a processor the last unit stays in place.
    if (!current)
        return;
    setMeasureUnit(current->displayUnit());
    // Both kinds of sweep are connected whatever the back end wants, so a new back end needs no
    // new connections.
    d->processorConnections = {
        connect(current, &OvSweepProcessor::rawSweepFinished, this, &OvSweepRecorder::rawSweepFinished),
        connect(current, &OvSweepProcessor::sweepFinished, this, &OvSweepRecorder::sweepFinished),
        connect(current, &OvSweepProcessor::displayUnitChanged, this, &OvSweepRecorder::setMeasureUnit),
    };
}

#include "moc_ovsweeprecorder.cpp"
