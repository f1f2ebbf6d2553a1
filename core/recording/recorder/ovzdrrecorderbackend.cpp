#include "core/recording/recorder/ovzdrrecorderbackend.h"

#include "core/recording/recorder/ovrecordingfile_p.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/recording/zdr/ovzdrdocument.h"

#include <utility>

OvZdrRecorderBackend::OvZdrRecorderBackend(const QString &fileName)
    : m_file(std::make_unique<OvRecordingFile>(fileName))
{
}

OvZdrRecorderBackend::~OvZdrRecorderBackend()
{
    OvZdrRecorderBackend::stop();
}

int OvZdrRecorderBackend::recordingMode() const
{
    return RawSweeps;
}

void OvZdrRecorderBackend::addMetadata(QString name, QString value)
{
    m_metadata.insert(name, value);
}

bool OvZdrRecorderBackend::start()
{
    if (!sweepRecorder() || !sweepRecorder()->isProcessorReady()) {
        setLastErrorString(tr("There is no device to record"));
        return false;
    }
    if (!m_file->create()) {
        setLastErrorString(m_file->errorString());
        return false;
    }

    m_document = std::make_unique<OvZdrDocument>();
    m_document->addMetadata(m_metadata);
    m_document->setOutputDevice(m_file.get());
    m_document->addSettings(sweepRecorder()->processor());
    m_document->startWriter();
    if (commit())
        return true;

    m_document.reset();
    m_file->close();
    return false;
}

bool OvZdrRecorderBackend::write(const OvSweep &sweep)
{
    if (sweep.isEmpty())
        return true;
    if (!m_document) {
        // A started recorder whose back end was replaced must not believe that it records.
        if (!sweepRecorder() || !sweepRecorder()->isStarted())
            return true;
        setLastErrorString(tr("The file is not open"));
        return false;
    }
    if (m_closing) {
        setLastErrorString(tr("The recording is being closed"));
        return false;
    }

    OvSweep stored = sweep;
    if (!includeGpsData())
        stored.setGeoData(OvGeoData());
    m_document->writeSweep(stored);
    if (commit())
        return true;
    // A sweep that is reported lost must not turn up later.
    m_file->discard();
    m_document->forgetUnwrittenSweep();
    return false;
}

bool OvZdrRecorderBackend::stop()
{
    if (!m_document)
        return true;
    if (!std::exchange(m_closing, true))
        m_document->closeWriter();
    // What the disk refuses waits for the next stop(), and the file ends on its last whole sweep meanwhile. A writer
    // that failed can never end the file, which then stays so: the stop fails once, and the next one succeeds.
    const bool completed = commit();
    if (!completed && !m_document->hasWriteError())
        return false;
    m_closing = false;
    m_document.reset();
    m_file->close();
    return completed;
}

bool OvZdrRecorderBackend::commit()
{
    if (m_document->hasWriteError()) {
        m_file->discard();
        setLastErrorString(tr("The recording could not be written"));
        return false;
    }
    if (m_file->commit())
        return true;
    setLastErrorString(m_file->errorString());
    return false;
}
