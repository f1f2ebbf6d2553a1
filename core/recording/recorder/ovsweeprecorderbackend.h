#pragma once

#include "core/ovcore_export.h"

#include <QString>

class OvSweep;
class OvSweepRecorder;

/// The file format of an OvSweepRecorder.
///
/// An operation that fails calls setLastErrorString() and returns false.
class OVCORE_EXPORT OvSweepRecorderBackend
{
public:
    enum RecordingMode {
        RawSweeps = 0,       ///< as the device delivered them
        ProcessedSweeps = 1, ///< corrected, as the plots show them
    };

    OvSweepRecorderBackend() = default;
    virtual ~OvSweepRecorderBackend();

    OvSweepRecorderBackend(const OvSweepRecorderBackend &) = delete;
    OvSweepRecorderBackend &operator=(const OvSweepRecorderBackend &) = delete;

    /// Which sweeps write() wants: a RecordingMode.
    virtual int recordingMode() const = 0;

    /// Opens the output.
    virtual bool start() = 0;
    /// Completes and closes the output. Succeeds when it is closed already.
    virtual bool stop() = 0;
    /// Told of a pause and of its end. Does nothing by default.
    virtual bool pause(bool enable);
    virtual bool write(const OvSweep &sweep) = 0;

    /// Whether sweeps are written with their geo record. On by default.
    virtual void setIncludeGpsData(bool include);
    virtual bool includeGpsData() const;

    /// Called by the recorder that takes this back end.
    virtual void setSweepRecorder(OvSweepRecorder *recorder);

    /// Makes \a text the recorder's last error, with the code
    /// OvSweepRecorder::BackendError.
    void setLastErrorString(const QString &text);

protected:
    /// Null until a recorder takes this back end.
    OvSweepRecorder *sweepRecorder() const;

private:
    OvSweepRecorder *m_recorder = nullptr;
    bool m_includeGpsData = true;
};
