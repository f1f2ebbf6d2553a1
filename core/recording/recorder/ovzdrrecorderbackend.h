#pragma once

#include "core/recording/recorder/ovsweeprecorderbackend.h"

#include <QCoreApplication>
#include <QMap>

#include <memory>

class OvRecordingFile;
class OvZdrDocument;

/// Records raw sweeps and the settings they were taken with as a zdr file, which can be replayed.
///
/// Each sweep is handed to the operating system before write() returns, so a process that is killed loses none. A sweep
/// that write() reports lost leaves no trace in the file, and a stop() that fails keeps the end of the file for the
/// next stop(); the recording takes no more sweeps meanwhile. Should the writer itself fail, the file ends on its last
/// whole sweep: every later write() fails, and so does the first stop().
class OVCORE_EXPORT OvZdrRecorderBackend : public OvSweepRecorderBackend
{
    Q_DECLARE_TR_FUNCTIONS(OvZdrRecorderBackend)

public:
    explicit OvZdrRecorderBackend(const QString &fileName);
    /// Completes a recording that is still running.
    ~OvZdrRecorderBackend() override;

    int recordingMode() const override;
    /// Truncates the file and writes the settings. Fails, leaving the file alone, unless the recorder has a processor
    /// with a device.
    bool start() override;
    /// Succeeds once the file is complete and closed.
    bool stop() override;
    bool write(const OvSweep &sweep) override;

    /// Adds or replaces a name/value pair, which every later start() writes into the file.
    void addMetadata(QString name, QString value);

private:
    bool commit();

    QMap<QString, QString> m_metadata;
    std::unique_ptr<OvRecordingFile> m_file;
    std::unique_ptr<OvZdrDocument> m_document;
    /// Whether the end of the document waits for the disk.
    bool m_closing = false;
};
