#include "core/network/server/ovrecordingcontroller.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/server/ovserversupport_p.h"
#include "core/network/server/ovtcpserver.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/recording/recorder/ovzdrrecorderbackend.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"

#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace OvServer;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds PartLength = 30min;

/// The content of a task file.
struct Batch
{
    QList<OvRecordingController::tasks> tasks;
    bool loop = false;
    QTime start; ///< Invalid for "at once".
};

Batch readBatch(QSettings &file)
{
    Batch batch;
    const QStringList groups = file.childGroups();
    for (const QString &group : groups) {
        file.beginGroup(group);
        if (group == QLatin1String("control")) {
            batch.loop = file.value(QStringLiteral("loop")).toBool();
            batch.start = QTime::fromString(settingText(&file, "start"), QStringLiteral("hh:mm"));
        } else {
            batch.tasks.append({group, settingText(&file, "Name"), settingText(&file, "file"),
                                Ov::saturatingCast<int>(settingText(&file, "Duration").toLongLong()),
                                settingText(&file, "unit")});
        }
        file.endGroup();
    }
    return batch;
}

bool takesTime(const Batch &batch)
{
    return std::any_of(batch.tasks.cbegin(), batch.tasks.cend(),
                       [](const OvRecordingController::tasks &task) { return task.durationValue > 0; });
}

/// Today at \a time, or tomorrow when that has passed.
QDateTime nextOccurrence(const QTime &time, const QDateTime &now)
{
    const QDateTime today(now.date(), time);
    return today < now ? QDateTime(now.date().addDays(1), time) : today;
}

QString currentTime(const QString &pattern)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), pattern);
}

} // namespace

class OvRecordingControllerPrivate
{
public:
    void beginSeries();
    void beginPart(const QString &fileName, QTimer &timer);
    bool settingsAreKnown();
    void restartPart();

    OvSweepRecorder recorder;
    QPointer<OvSweepProcessor> processor;
    QPointer<OvVorantixDevice> device;
    QPointer<OvTcpServer> server;
    QPointer<QSettings> settings;

    std::unique_ptr<QSettings> taskFile;
    Batch batch; ///< The first of its tasks is the running one.
    QDateTime startTime;
    int delay = 0;
    int loopCounter = 0;
    QString currentTaskName;

    OvRecordingController::REC_MODE mode = OvRecordingController::REC_NONE;
    QString timePrefix;
    int partCounter = 0;
    QString partPath;
    bool partHasFailed = false;
    QMetaObject::Connection pendingRestart;

    QTimer partTimer;
    QTimer batchPartTimer;
    QTimer durationTimer;
    QTimer delayTimer;
};

/// The part files from here on share a time prefix and are counted from 0.
void OvRecordingControllerPrivate::beginSeries()
{
    timePrefix = currentTime(QStringLiteral("hh-mm-ss_zzz"));
    partCounter = 0;
}

/// \a timer ends the part.
void OvRecordingControllerPrivate::beginPart(const QString &fileName, QTimer &timer)
{
    recorder.stop();
    QObject::disconnect(pendingRestart);
    if (device && !device->isSweeping())
        device->setSweeping(true);
    const bool complete = settingsAreKnown();
    // Any call of the device may end in a device error, upon which the server stops the recording.
    if (mode == OvRecordingController::REC_NONE)
        return;

    const QString folder = pathIn(settings, RecordingsFolder, currentTime(QStringLiteral("yyyy-MM-dd")));
    QDir().mkpath(folder);
    partPath = folder + QDir::separator() + fileName;
    partHasFailed = false;
    // A part whose end the disk refused stays as far as its last whole sweep, and its failure has been reported.
    recorder.setBackend(new OvZdrRecorderBackend(partPath));
    if (!recorder.isStopped())
        recorder.stop(); // the new back end has nothing open yet
    recorder.setProcessor(processor);
    timer.start(PartLength);
    recorder.start();
    if (!complete && processor) {
        pendingRestart =
            QObject::connect(processor, &OvSweepProcessor::rawSweepStarted, &recorder, [this] { restartPart(); });
    }
}

bool OvRecordingControllerPrivate::settingsAreKnown()
{
    // The first call asks for what is missing, and a device may answer at once.
    const auto known = [this] { return processor && processor->ensureCached(); };
    return known() || known();
}

/// A file begins with the device's settings, and lacks those that were written but not yet confirmed,
/// such as a task's profile. The processor starts no sweep without them, so now they can be had.
void OvRecordingControllerPrivate::restartPart()
{
    QObject::disconnect(pendingRestart);
    if (!recorder.isStarted())
        return;
    recorder.stop();
    recorder.start();
}

OvRecordingController::OvRecordingController(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<OvRecordingControllerPrivate>())
{
    const auto setUp = [this](QTimer &timer, void (OvRecordingController::*slot)()) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, slot);
    };
    setUp(d->partTimer, &OvRecordingController::partTimerTimeout);
    setUp(d->batchPartTimer, &OvRecordingController::batchPartTimerTimeout);
    setUp(d->durationTimer, &OvRecordingController::durationTimerTimeout);
    setUp(d->delayTimer, &OvRecordingController::delayTimerTimeout);

    connect(&d->recorder, &OvSweepRecorder::error, this, [this] {
        // A full disk refuses every sweep.
        if (!std::exchange(d->partHasFailed, true))
            Q_EMIT partFailed(d->partPath, d->recorder.errorString());
    });
}

OvRecordingController::~OvRecordingController()
{
    stopRecording();
}

void OvRecordingController::setProcessor(OvSweepProcessor *processor)
{
    d->processor = processor;
    d->recorder.setProcessor(processor);
}

void OvRecordingController::setDevice(OvVorantixDevice *device)
{
    d->device = device;
}

void OvRecordingController::setSettings(QSettings *settings)
{
    d->settings = settings;
}

void OvRecordingController::setServer(OvTcpServer *server)
{
    d->server = server;
}

bool OvRecordingController::startRecording(REC_MODE mode)
{
    if (mode == REC_BATCH)
        return startBatch();
    if (mode == REC_SINGLE) {
        stopRecording();
        d->mode = REC_SINGLE;
        d->beginSeries();
        initSingleModeRecording();
    }
    return true;
}

void OvRecordingController::stopRecording()
{
    // No part begins after a stop, whether or not the last one can be completed.
    for (QTimer *timer : {&d->delayTimer, &d->durationTimer, &d->batchPartTimer, &d->partTimer})
        timer->stop();
    d->recorder.stop();
    // A part whose end the disk refused keeps the recording in its mode until a later stop completes it.
    if (d->recorder.isStarted())
        return;
    d->mode = REC_NONE;
    d->batch = {};
    d->delay = 0;
    d->partCounter = 0;
    d->loopCounter = 0;
}

bool OvRecordingController::isStarted() const
{
    return d->recorder.isStarted();
}

OvRecordingController::REC_MODE OvRecordingController::mode() const
{
    return d->mode;
}

int OvRecordingController::delay() const
{
    return d->delay;
}

QDateTime OvRecordingController::startTime() const
{
    return d->startTime;
}

QString OvRecordingController::currentTaskName() const
{
    return d->currentTaskName;
}

int OvRecordingController::duration_To_msec(int duration, QString unit)
{
    std::chrono::milliseconds unitLength = 1min;
    if (unit == QLatin1String("seconds"))
        unitLength = 1s;
    else if (unit == QLatin1String("hours"))
        unitLength = 1h;
    else if (unit == QLatin1String("days"))
        unitLength = 24h;
    return Ov::saturatingMultiply(std::max(duration, 0), int(unitLength.count()));
}

void OvRecordingController::initSingleModeRecording()
{
    d->beginPart(QStringLiteral("%1-recording_part_%2.zdr").arg(d->timePrefix, QString::number(d->partCounter)),
                 d->partTimer);
}

void OvRecordingController::partTimerTimeout()
{
    if (d->mode != REC_SINGLE)
        return;
    ++d->partCounter;
    initSingleModeRecording();
}

bool OvRecordingController::startBatch()
{
    auto file = std::make_unique<QSettings>(pathIn(d->settings, TasksFolder, QStringLiteral("recording-tasks.ini")),
                                            QSettings::IniFormat);
    const Batch batch = readBatch(*file);
    const int completedPasses = d->loopCounter;
    // Repeating a batch that takes no time would fill the disk with empty files.
    if (batch.tasks.isEmpty() || (completedPasses > 0 && !takesTime(batch)))
        return false;

    stopRecording();
    d->mode = REC_BATCH;
    d->loopCounter = completedPasses;
    d->taskFile = std::move(file);
    d->batch = batch;
    if (batch.start.isValid() && completedPasses == 0) {
        const QDateTime now = QDateTime::currentDateTime();
        d->startTime = nextOccurrence(batch.start, now);
        d->delay = int(now.msecsTo(d->startTime));
    }

    if (d->delay > 0)
        d->delayTimer.start(d->delay);
    else
        initBatchModeRecording();
    return true;
}

void OvRecordingController::delayTimerTimeout()
{
    d->delayTimer.stop();
    d->delay = 0;
    initBatchModeRecording();
}

/// Begins the first of the pending tasks.
void OvRecordingController::initBatchModeRecording()
{
    if (d->batch.tasks.isEmpty())
        return;
    const tasks task = d->batch.tasks.constFirst();
    d->beginSeries();

    if (task.taskName != QLatin1String("Idle")) {
        if (d->processor)
            adoptProfile(*d->processor, OvProfile::fromFile(pathIn(d->settings, ProfilesFolder, task.profileFile)));
        initRecorderForBatchMode(task.taskName);
    }
    if (d->mode == REC_BATCH)
        d->durationTimer.start(duration_To_msec(task.durationValue, task.durationUnit));
}

void OvRecordingController::initRecorderForBatchMode(QString name)
{
    d->currentTaskName = name;
    if (d->server)
        d->server->resetMaxValues();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    d->beginPart(
        QStringLiteral("%1-%2-recording_part_%3.zdr").arg(d->timePrefix, name, QString::number(d->partCounter)),
        d->batchPartTimer);
}

void OvRecordingController::batchPartTimerTimeout()
{
    if (d->mode != REC_BATCH)
        return;
    ++d->partCounter;
    initRecorderForBatchMode(d->currentTaskName);
}

void OvRecordingController::durationTimerTimeout()
{
    if (d->batch.tasks.isEmpty())
        return;
    d->recorder.stop();
    d->batchPartTimer.stop();

    const tasks finished = d->batch.tasks.takeFirst();
    if (!d->batch.loop) {
        d->taskFile->remove(finished.groupName);
        d->taskFile->sync();
    }

    if (!d->batch.tasks.isEmpty()) {
        initBatchModeRecording();
        return;
    }
    ++d->loopCounter;
    if (!d->batch.loop || !startBatch())
        stopRecording();
}

#include "moc_ovrecordingcontroller.cpp"
