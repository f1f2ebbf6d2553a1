#pragma once

#include "core/ovcore_export.h"
#include "core/sweep/ovsweep.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovgeodata.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

class OvZdrDocumentPrivate;
class QDomNode;
class QIODevice;

/// One zdr recording: the raw sweeps of a measurement run and the settings needed to replay them.
///
/// The constructor decides what a document is for. A default-constructed one writes:
/// \code
/// OvZdrDocument document;
/// document.setOutputDevice(&file);
/// document.addSettings(processor);
/// document.startWriter();
/// document.writeSweep(sweep); // for every raw sweep
/// document.closeWriter();
/// \endcode
/// One that comes from fromXml() reads, and ignores the writing operations. A document never owns or closes its
/// device, and is used from one thread. docs/recordings.md describes the format.
class OVCORE_EXPORT OvZdrDocument
{
public:
    /// Creates a document for writing.
    OvZdrDocument();
    /// Reads everything below \a node into memory. Whatever is missing reads as empty or 0.
    explicit OvZdrDocument(const QDomNode &node);
    /// Reads the settings from \a device and counts its sweeps, which sweepAt() then reads on demand; the device must
    /// outlive the document. A sequential device is read whole at once. Reading ends silently where the input is
    /// damaged or cut off, and keeps the sweeps whole before.
    explicit OvZdrDocument(QIODevice *device);
    /// Completes a document that is still being written.
    ~OvZdrDocument();

    OvZdrDocument(const OvZdrDocument &) = delete;
    OvZdrDocument &operator=(const OvZdrDocument &) = delete;

    // Opening

    /// Opens the recording on \a device. The caller owns the result; on failure it is null and lastError() says why.
    ///
    /// Files above 10 MiB and sequential devices are read as a stream, so keep \a device alive and open as long as the
    /// document. With \a tolerant set the input is always read into memory, and its root may be any element, such as a
    /// single "Sweep". A recording that was cut off, as a killed recorder or a full disk leaves it, or that is damaged
    /// after its settings, opens with every sweep whole before the damage, and lastError() then says where and why it
    /// stops. A sweep whose lists disagree with their "count" is left out, and so are those that take its lists;
    /// lastError() says how many. Damage before the first sweep fails.
    static OvZdrDocument *fromXml(QIODevice *device, bool tolerant = false);
    /// Reads the recording in \a data into memory, whatever its size.
    static OvZdrDocument *fromXml(QByteArray *data, bool tolerant = false);
    /// Why the last fromXml() of this process failed, or what of the recording it opened could not be read; empty for
    /// a whole recording.
    static QString lastError();

    /// A recording names its calibration curves only by label. Readers look them up in these lists, keyed by kind:
    /// "antenna", "cable", "preamp", "attenuator". Kinds not given keep their list.
    static void setCalibrationDatabases(QMap<QString, QList<OvCalibrationData>> databases);

    // Reading

    int sweepCount() const;
    /// Returns sweep \a index, or an empty sweep when there is none. On a stream, ascending indices are cheap; going
    /// back beyond the cached sweeps reads again from the start.
    OvSweep sweepAt(int index);

    QDateTime recordingStartDate() const;
    /// Invalid for a recording that was never closed.
    QDateTime recordingStopDate() const;
    /// The free name/value pairs; once read, also "RecordingStarted" and "RecordingStopped".
    QMap<QString, QString> recordingMetadata() const;

    /// The device's identity: "Class", "Model", "Serial", "Options", "CalibratedFrequencyMax".
    QMap<QString, QString> settings() const;
    QStringList deviceInformation() const;
    /// The values of the device variables, by long name.
    QMap<QString, double> variables() const;

    /// The curve of the given \a kind; empty when none was recorded or its label is unknown.
    OvCalibrationData calibration(QString kind) const;
    /// The labels of the recorded curves that were unknown when the recording was read.
    QStringList missingCalibrations() const;
    /// The id of the profile that was active.
    QString profile() const;
    /// In dB.
    double manualCalibrationOffset() const;
    OvSweepProcessor::PeakSuppressionMode suppressionMode() const;

    /// Forgets the settings and the sweeps held in memory, and empties the calibration databases of the whole process.
    void clear();

    // Moving the reader of a stream document by hand; sweepAt() does this as
    // needed

    /// Rewinds to the first sweep.
    void resetStream();
    /// Reads and keeps the sweep at whose start tag the reader stands, if it stands at one.
    void addCurrentStreamSweep();
    /// Reads the geo record at whose start tag the reader stands; empty if it stands elsewhere.
    OvGeoData readGeoData();

    // Writing

    /// Directs the output to \a device, which is opened and truncated unless it is writable already. Returns false when
    /// it is null or cannot be opened. Write errors show on the device and in hasWriteError(). Text that XML cannot
    /// carry, such as a lone surrogate or a control character, is written as U+FFFD.
    bool setOutputDevice(QIODevice *device);
    /// Adds \a metadata, replacing entries of the same name. Call it before startWriter().
    void addMetadata(QMap<QString, QString> metadata);
    /// Takes the settings of \a processor and of its device. Call it before startWriter().
    void addSettings(OvSweepProcessor *processor);

    /// Writes the head of the recording. Without it the sweeps are written as bare elements.
    void startWriter();
    /// Writes \a sweep, with its frequencies and antenna gains only if they differ from the last.
    void writeSweep(const OvSweep &sweep);
    /// Writes \a sweep with the lists that the caller chooses.
    void writeSweep(const OvSweep &sweep, bool writeFrequencies, bool writeAntennaGain);
    /// Writes the last sweeps given to writeSweep(sweep), at most 11, again. Returns their number.
    int writeSweeps();
    /// Writes the stop time, ends the document and lets go of the device.
    void closeWriter();
    /// Whether writing has failed since the document was made: the device refused bytes, or the writer could not
    /// encode a text. What the writer gives after a failure is no sound XML, so the recording must end before it.
    bool hasWriteError() const;

private:
    friend class OvZdrRecorderBackend;

    /// The device refused the last sweep given to writeSweep(sweep), so the next one carries its lists again.
    void forgetUnwrittenSweep();

    /// fromXml() for a document that is read into memory.
    static OvZdrDocument *readInMemory(QIODevice *device, bool tolerant);

    static QMap<QString, QList<OvCalibrationData>> calibrationDatabases;
    static QString errorMsg;

    std::unique_ptr<OvZdrDocumentPrivate> d;
};
