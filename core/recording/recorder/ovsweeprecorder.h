#pragma once

#include "core/ovcore_export.h"
#include "core/sweep/ovsweep.h"
#include "core/sweep/processor/ovsweepprocessorinterface.h"
#include "core/values/units/emconv.h"

#include <QObject>

#include <memory>

class OvSweepRecorderBackend;
class OvSweepRecorderPrivate;

/// Records the sweeps of one sweep processor through a back end, which decides the file format.
///
/// \code
/// recorder.setBackend(new OvZdrRecorderBackend(fileName));
/// recorder.setProcessor(processor);
/// recorder.start();
/// \endcode
/// Every failure emits error() and leaves the state as it was: after a failed write the next sweep is tried again.
class OVCORE_EXPORT OvSweepRecorder : public QObject, public OvSweepProcessorInterface
{
    Q_OBJECT

public:
    enum ErrorCode {
        NoError = 0,
        NoBackendError = 2,
        BackendError = 3,
    };

    explicit OvSweepRecorder(QObject *parent = nullptr);
    /// Deletes the back end, which completes its file. Emits nothing.
    ~OvSweepRecorder() override;

    /// Takes ownership of \a backend and deletes the previous one. Stop the recorder first.
    void setBackend(OvSweepRecorderBackend *backend);
    OvSweepRecorderBackend *backend() const;

    /// The unit for back ends that convert levels. It follows the processor's display unit, and is null when that is.
    const emu_entry *measureUnit() const;

    bool isStarted() const;
    bool isStopped() const;
    bool isPaused() const;

    /// The ErrorCode of the last failure.
    int errorCode() const;
    QString errorString() const;
    void setLastErrorCode(int code);
    void setLastErrorString(const QString &text);

    /// Hands \a sweep to the back end, whatever the state.
    void writeSweep(OvSweep &sweep);

public Q_SLOTS:
    void start();
    /// Completes the file. When the back end cannot, error() is emitted and the recorder stays as it was, so that a
    /// later stop() can try again.
    void stop();
    /// Pauses a started recorder, or resumes a paused one.
    void pause(bool enable);

    void setMeasureUnit(const emu_entry *unit);

    void sweepFinished(OvSweep &sweep);
    void rawSweepFinished(OvSweep &sweep);

Q_SIGNALS:
    /// Something failed; errorCode() and errorString() say what.
    void error();
    void started();
    /// The file is complete and closed.
    void stopped();
    void paused(bool enable);

protected:
    /// Stops the recording and follows the new processor.
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;

private:
    bool checkBackend();
    void record(OvSweep &sweep, int recordingMode);

    std::unique_ptr<OvSweepRecorderPrivate> d;
};
