#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/ovcore_export.h"
#include "core/values/ovgeodata.h"

#include <QList>
#include <QObject>

#include <memory>

class OvGpsLoggerDevicePrivate;
class QIODevice;

/// The settings of the logger. Their names are also their keywords on the link.
enum OvGpsLoggerSetting : int { DATARATE = 0, FILTERFREQ = 1, FILTERDIV = 2, ACCRANGE = 3 };
Q_DECLARE_METATYPE(OvGpsLoggerSetting)

/// The GPS and sensor logger: reads NMEA and PQVX sentences from a USB link, a file or any other
/// I/O device, and turns them into geo records.
///
/// A thread of its own reads the I/O device; all operations and signals belong to the object's thread.
/// A file behaves like a logger that stores one recording, with the id 1. Its lines may end in CR LF,
/// LF or CR, and its last line may lack a line end if its checksum shows it whole; a link must send
/// CR LF.
class OVCORE_EXPORT OvGpsLoggerDevice : public QObject
{
    Q_OBJECT

public:
    /// Given to setParameter(), it asks for the setting; from parameterValue(), it means "not reported yet".
    static constexpr int QueryParameterValue = -999;

    /// The failures of the sentence parsers.
    enum ParseError : int {
        WrongPrefix = -1,
        NoLineEnd = -2,
        SentenceTooLong = -3,
        TooFewFields = -4,
        TooManyFields = -5,
        UnreadableField = -6 ///< a field that the others depend on, such as the time of a fix
    };

    /// The logger on a USB chip.
    explicit OvGpsLoggerDevice(const OvVorantixChipInformation &chip, QObject *parent = nullptr);
    /// A logger that reads \a io, and adopts it if it has no parent; any other must outlive the logger.
    /// Without \a io it only delivers what is played.
    explicit OvGpsLoggerDevice(QObject *parent = nullptr, QIODevice *io = nullptr);
    ~OvGpsLoggerDevice() override;

    /// Opens the link and starts reading. A USB logger is asked for its versions and a position, and the
    /// result says whether it answered within 500 ms; for any other it says whether the I/O device is open.
    bool init();

    bool ioIsFile() const;
    bool ioIsFtdi() const;
    bool isStreaming() const;
    bool passthroughMode() const;
    OvVorantixChipInformation chipinfo() const;

    // Each is -1 until the logger has identified itself.
    int hardwareVersion() const;
    int firmwareVersion() const;
    int protocolVersion() const;

    /// The record as it stood after the last GPS sentence.
    OvGeoData lastRecord() const;

    /// Sends a setting, or asks for it. The answer comes as parameterRead().
    void setParameter(OvGpsLoggerSetting key, int value);
    /// The value that the logger last reported.
    int parameterValue(OvGpsLoggerSetting key) const;

    /// Frames \a fields as a sentence and queues it as if it had been received.
    void playSentence(const QStringList &fields);

    /// Tests the checksum of a sentence given without its "$" and line end.
    static bool validateNMEAchecksum(const QByteArray &sentence);

    // Each parser takes a whole sentence, from "$" to the line end, and returns its length or a ParseError.
    int parseSentenceRMC(const QByteArray &sentence, OvGeoData *record) const;
    int parseSentenceGGA(const QByteArray &sentence, OvGeoData *record) const;
    int parseSentenceDATA(const QByteArray &sentence, OvGeoData *record) const;
    /// Leaves the versions unchanged when the checksum is wrong.
    int parseSentenceID(const QByteArray &sentence, int *hardware, int *firmware, int *protocol) const;
    /// Emits fileInfo().
    int parseSentenceFILESTAT(const QByteArray &sentence);
    /// Emits recordedFiles().
    int parseSentenceFILELIST(const QByteArray &sentence);
    /// Stores the setting and emits parameterRead().
    int parseSentenceVAR(const QByteArray &sentence);

    bool event(QEvent *event) override;

public Q_SLOTS:
    /// Starts or stops the logger's stream and returns isStreaming(). A file is replayed inside this call.
    bool setStreaming(bool enabled = true);
    /// The pause after each sentence of a file, in microseconds. Events are handled during a pause.
    void setReplayDelay(int delay = 0);
    /// In passthrough mode received sentences are only reported, not parsed.
    void setPassthroughMode(bool enabled);

    /// Writes \a sentence, adding "$" and the line end where they are missing, but no checksum.
    void writeSentence(const QByteArray &sentence);

    /// Handles events for up to \a msTimeout milliseconds, until a record no older than \a maxAge seconds
    /// is at hand. Returns lastRecord() either way.
    OvGeoData readCurrentPosition(int msTimeout = 500, int maxAge = 2000);

    void reset(bool hard = false);
    void stopLogging();
    /// The answer comes as recordedFiles().
    void listFiles(int startId = 0);
    /// The answer comes as fileInfo().
    void getFileStats(int fileId);
    /// Stops streaming and has the logger send a stored recording, which arrives like live data.
    void loadFile(int fileId);
    void deleteFile(int fileId);

    /// Queues \a record as the sentences a logger would send. The I/O device is no longer read until init().
    void playGeoData(const OvGeoData &record);

Q_SIGNALS:
    void sentenceTransmitted(const QByteArray &sentence, bool fromDevice);
    /// After each RMC and each GGA sentence, so twice for each fix.
    void gpsRecordRead(const OvGeoData &record);
    void sensorDataUpdate(const OvGeoData &record);
    /// \a nextId continues the listing; it is 0 after the last file.
    void recordedFiles(const QList<int> &files, int nextId);
    void fileInfo(uint fileId, int size, const QDateTime &date);
    void parameterRead(OvGpsLoggerSetting key, int value);
    void error(const QString &message);

private:
    class ErrorEvent;
    class IOThread;
    class SentenceEvent;
    friend class OvGpsLoggerDevicePrivate;

    bool initUsbLink();
    bool replayFile();
    void postSentence(const QByteArray &sentence);
    void sentenceEvent(SentenceEvent *event);
    /// Reports \a bytes that hold whole lines but no sentence.
    void reportUnframed(const QByteArray &bytes);
    int parseProprietarySentence(const QByteArray &sentence);
    void publishGpsRecord();

    const std::unique_ptr<OvGpsLoggerDevicePrivate> d;
};
