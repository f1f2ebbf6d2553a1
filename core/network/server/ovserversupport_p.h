#pragma once

#include "core/device/tables/ovdevicetypes.h"

#include <QString>

class OvProfile;
class OvSweepProcessor;
class OvVorantixDevice;
class QSettings;

/// What the server, its sessions and the recording controller have in common.
namespace OvServer {

// The keys of the configuration file. Existing files spell them so.
constexpr char DefaultLogFolder[] = "pathes/defaultLog";
constexpr char DefaultLogFile[] = "files/defaultlog_file";
constexpr char ErrorLogFolder[] = "pathes/errorLog";
constexpr char ErrorLogFile[] = "files/errorlog_file";
constexpr char ConfigFolder[] = "pathes/configPath";
constexpr char TriggerFile[] = "files/trigger_file";
constexpr char CalibrationFolder[] = "pathes/calibrationDataPath";
constexpr char PeakSuppressionFile[] = "files/peak_supression_file";
constexpr char ProfilesFolder[] = "pathes/profiles";
constexpr char RecordingsFolder[] = "pathes/recordings";
constexpr char TasksFolder[] = "pathes/tmpPath";

/// The value of \a key as text, also when it holds commas, which QSettings takes for a list.
/// \a settings may be null.
QString settingText(const QSettings *settings, const char *key, const QString &fallback = QString());
/// The path of \a name in the folder that \a folderKey gives.
QString pathIn(const QSettings *settings, const char *folderKey, const QString &name);

/// UTF-8 up to the first NUL, or Latin-1 when the bytes are not valid UTF-8.
QString decodeText(const QByteArray &bytes);
/// \a text with everything that could end a log line, start one or act on a terminal written as an
/// escape: control characters ("\r", "\x1b", "\u0085"), the line and paragraph separators, and the
/// bidirectional embeddings, overrides and isolates ("\u2028", "\u202e"). Other text stays as it is.
QString oneLogLine(const QString &text);
/// A client's \a text as it may stand in a log line: oneLogLine(), and a backslash before each
/// backslash, quote and "#", so that the text forges no escape, no end of a quoted name and no debug mark.
QString clientTextForLog(const QString &text);
/// The number in \a text; 0 unless it is one that a float can hold.
double finiteNumber(const QString &text);

/// The line whose command table serves \a device.
VorantixDeviceType commandTableLine(const OvVorantixDevice &device);

/// Sets and applies \a profile, which may be null. It lives until the next one replaces it, or
/// as long as the processor.
void adoptProfile(OvSweepProcessor &processor, OvProfile *profile);

} // namespace OvServer
