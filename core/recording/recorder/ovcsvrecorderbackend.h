#pragma once

#include "core/recording/recorder/ovsweeprecorderbackend.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

class OvRecordingFile;

/// Records processed sweeps as semicolon-separated text, in the recorder's measure unit.
///
/// Each sweep reaches the file whole before write() returns, or, when write() fails, not at all.
/// docs/recordings.md describes the columns.
class OVCORE_EXPORT OvCsvRecorderBackend : public OvSweepRecorderBackend
{
    Q_DECLARE_TR_FUNCTIONS(OvCsvRecorderBackend)

public:
    explicit OvCsvRecorderBackend(const QString &fileName);
    ~OvCsvRecorderBackend() override;

    int recordingMode() const override;
    /// Truncates the file.
    bool start() override;
    /// Closes the file. Fails once, with the number of sweeps lost, when a write() since start()
    /// failed; the next call succeeds, and write() refuses sweeps until then.
    bool stop() override;
    bool write(const OvSweep &sweep) override;

private:
    /// The rows under one header.
    struct Block
    {
        int groupId;
        bool hasGeoColumns;
    };

    bool failWithFileError();

    std::unique_ptr<OvRecordingFile> m_file;
    std::optional<Block> m_block;
    /// Sweeps that write() could not put into the file since start().
    int m_lostSweeps = 0;
    /// Whether the file is closed, but the stop that closed it failed.
    bool m_closing = false;
};
