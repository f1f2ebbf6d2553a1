#pragma once

#include "core/recording/recorder/ovsweeprecorderbackend.h"

#include <memory>
#include <optional>

class OvRecordingFile;

/// Records processed sweeps as semicolon-separated text, in the recorder's measure unit.
///
/// Each sweep reaches the file whole before write() returns, or, when write() fails, not at all.
/// docs/recordings.md describes the columns.
class OVCORE_EXPORT OvCsvRecorderBackend : public OvSweepRecorderBackend
{
public:
    explicit OvCsvRecorderBackend(const QString &fileName);
    ~OvCsvRecorderBackend() override;

    int recordingMode() const override;
    /// Truncates the file.
    bool start() override;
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
};
