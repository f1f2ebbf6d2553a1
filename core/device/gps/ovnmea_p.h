#pragma once

// The sentences of the GPS and sensor logger: framing, parsing and generation.

#include "core/device/gps/ovgpsloggerdevice.h"

#include <QStringList>

#include <optional>

namespace OvNmea {

inline constexpr char SentenceStart = '$';
inline constexpr char LineEnd[] = "\r\n";

/// Cuts a byte stream into sentences. A sentence begins at the last "$" before its line end and ends
/// with the line end. Bytes from an earlier "$" of that line on are noise; they come out as one piece
/// without a line end, whose parse fails.
class SentenceCutter
{
public:
    struct Result
    {
        QByteArrayList sentences; ///< each from its "$" to its line end, or a piece of noise
        QByteArray unframed;      ///< set when there were whole lines, but no sentence began in them
    };

    /// Returns what \a bytes completes. An unfinished line waits for the next call.
    Result feed(const QByteArray &bytes);

private:
    QByteArray m_pending;
};

/// Cuts the content of a stored file into sentences. Such files are written by all kinds of tools, so a
/// CR, an LF or both end a line there, and each sentence comes out with the CR LF that the parsers take;
/// the checksum covers neither. Within a line the pieces are those of a stream. A last line without a
/// line end is a sentence only when its checksum shows it whole, and noise otherwise. Lines without a
/// "$" are dropped; \a unframed holds the content when it has no "$" but is not blank.
SentenceCutter::Result cutStoredSentences(const QByteArray &content);

struct Versions
{
    int hardware = -1;
    int firmware = -1;
    int protocol = -1;
};

struct FileStatus
{
    uint id = 0;
    int size = -1;
    QDateTime date;
};

struct FileList
{
    QList<int> ids;
    int nextId = 0;
};

struct Setting
{
    OvGpsLoggerSetting key;
    int value;
};

/// \a body is a sentence without its "$" and line end.
bool hasValidChecksum(const QByteArray &body);

// Each parser takes a whole sentence and returns its length, or an OvGpsLoggerDevice::ParseError
// before it has written anything.
int parseRmc(const QByteArray &sentence, OvGeoData &record);
int parseGga(const QByteArray &sentence, OvGeoData &record);
int parseSensorData(const QByteArray &sentence, OvGeoData &record);
int parseVersions(const QByteArray &sentence, Versions &versions);
int parseFileStatus(const QByteArray &sentence, FileStatus &status);
int parseFileList(const QByteArray &sentence, FileList &list);
/// Leaves \a setting alone for an unknown name or an unreadable value.
int parseSetting(const QByteArray &sentence, std::optional<Setting> &setting);

/// The name of \a key in sentences; null for a number that is no setting.
const char *keyword(OvGpsLoggerSetting key);

/// A whole sentence, with checksum.
QByteArray frame(const QStringList &fields);
/// The fields of the sentences in which a logger would send \a record.
QList<QStringList> sentencesFor(const OvGeoData &record);

} // namespace OvNmea
