#pragma once

#include "core/ovcore_export.h"

#include <QDateTime>
#include <QObject>

#include <memory>

class OvRecordingControllerPrivate;
class OvSweepProcessor;
class OvTcpServer;
class OvVorantixDevice;
class QSettings;

/// Records the network server's device into zdr files on the server's disk, a new one every 30 minutes.
///
/// A single recording runs until it is stopped. A batch works through the timed tasks of the file
/// "recording-tasks.ini", each with a profile of its own; docs/server.md describes the files. A part
/// file that cannot be opened or written is reported and stops nothing: the next one is tried when
/// its time has come.
class OVCORE_EXPORT OvRecordingController : public QObject
{
    Q_OBJECT

public:
    enum REC_MODE : int { REC_NONE = 0, REC_SINGLE = 1, REC_BATCH = 2 };

    /// One task of a batch.
    struct tasks
    {
        QString groupName;
        QString taskName;    ///< Goes into the file names; "Idle" only waits.
        QString profileFile; ///< Relative to the profiles folder.
        int durationValue = 0;
        QString durationUnit; ///< See duration_To_msec().
    };

    explicit OvRecordingController(QObject *parent = nullptr);
    /// Completes the open part file.
    ~OvRecordingController() override;

    // None of these is owned, and each may be null.
    void setProcessor(OvSweepProcessor *processor);
    void setDevice(OvVorantixDevice *device);
    void setSettings(QSettings *settings);
    /// The maximum hold of \a server restarts with every part file of a batch.
    void setServer(OvTcpServer *server);

    /// Starts a recording, or schedules a batch that has a start time. False, and nothing changes,
    /// for a batch without a task file or without a task.
    bool startRecording(OvRecordingController::REC_MODE mode);
    /// Ends the recording and its timers. When the part file cannot be completed, as on a full disk, the recording
    /// stays started and in its mode, takes no more sweeps, and a later call tries again.
    void stopRecording();
    /// Whether a part file is open. That is not so while a batch waits or idles.
    bool isStarted() const;

    REC_MODE mode() const;
    /// The milliseconds for which a waiting batch was put off; 0 when none waits.
    int delay() const;
    QDateTime startTime() const;
    /// The name of the batch task that recorded last.
    QString currentTaskName() const;

    /// \a unit is "seconds", "minutes", "hours" or "days"; anything else means minutes. The result
    /// is held to what a timer takes: from 0 to about 24.8 days.
    static int duration_To_msec(int duration, QString unit);

public Q_SLOTS:
    /// Begins the next part file of a single recording.
    void partTimerTimeout();
    /// Begins the next part file of a batch task.
    void batchPartTimerTimeout();
    /// Ends the running batch task and goes on to the next.
    void durationTimerTimeout();
    /// Begins the batch that waits.
    void delayTimerTimeout();

Q_SIGNALS:
    /// The part file at \a path cannot be opened or written, so sweeps are lost. Once for each file.
    void partFailed(const QString &path, const QString &reason);

private:
    bool startBatch();
    void initSingleModeRecording();
    void initBatchModeRecording();
    void initRecorderForBatchMode(QString name);

    const std::unique_ptr<OvRecordingControllerPrivate> d;
};
