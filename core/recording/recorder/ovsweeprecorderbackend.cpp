/*
 * Keeps what the recorder formats share: the choice of geo data and a borrowed pointer to the
 * recorder, to which errors are passed on.
 */
#include "core/recording/recorder/ovsweeprecorderbackend.h"

#include "core/recording/recorder/ovsweeprecorder.h"

OvSweepRecorderBackend::~OvSweepRecorderBackend() = default;

bool OvSweepRecorderBackend::pause(bool)
{
    return true;
}

void OvSweepRecorderBackend::setIncludeGpsData(bool include)
{
    m_includeGpsData = include;
}

bool OvSweepRecorderBackend::includeGpsData() const
{
    return m_includeGpsData;
}

void OvSweepRecorderBackend::setSweepRecorder(OvSweepRecorder *recorder)
{
    m_recorder = recorder;
}

OvSweepRecorder *OvSweepRecorderBackend::sweepRecorder() const
{
    return m_recorder;
}

void OvSweepRecorderBackend::setLastErrorString(const QString &text)
{
    // Without a recorder there is nowhere to keep the text, so it is dropped.
    if (!m_recorder)
        return;
    m_recorder->setLastErrorString(text);
    m_recorder->setLastErrorCode(OvSweepRecorder::BackendError);
}
