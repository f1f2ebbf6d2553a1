#pragma once

#include "core/device/tables/ovdevicetypes.h"
#include "core/ovcore_export.h"
#include "core/sweep/processor/ovsweepprocessor.h"

#include <QList>
#include <QObject>
#include <QStringList>

/// The commands that clients send to the network server, for one device line.
///
/// Ids are unique only within a category, and 0 stands for no command. The ids of device-control
/// commands are those of the device's variables (OvVar), and ReadFile.
class OVCORE_EXPORT OvServerCommands : private QObject
{
public:
    enum CommandType : int {
        UNKNOWN = 0,
        AUTHENTICATION = 1,
        SERVER = 2,
        VORANTIX_INFO = 3,
        VORANTIX_CONTROL = 4,
        VORANTIX_CALCULATION = 5,
        REQUIRED_CMDS = 6, ///< The common commands of IEEE 488.2.
    };

    static constexpr int NoCommand = 0;
    /// The id of READ_FILE. A file answer carries this plus the file's id.
    static constexpr int ReadFile = 2000;

    enum CommonCommand : int {
        CommonIdentify = 1,
        CommonReset = 2,
        CommonSelfTest = 3,
        CommonOperationComplete = 4,
        CommonWait = 5,
        CommonClearStatus = 6,
        CommonEventStatusEnable = 7,
        CommonEventStatusRegister = 8,
        CommonServiceRequestEnable = 9,
        CommonStatusByte = 10,
    };

    enum ServerCommand : int {
        ServerShutdown = 1,
        ServerRestart = 2,
        ServerConfig = 3,
        ServerClients = 4,
        ServerReconnectVorantix = 5,
        ServerCommands = 6,
        ServerDisconnectDevice = 9,
        ServerReloadUsers = 11,
    };

    enum InfoCommand : int {
        InfoDescription = 1,
        InfoSerial = 2,
        InfoOptions = 3,
        InfoIdentify = 4,
        InfoSetup = 5,
        InfoFirmware = 6,
        InfoCalibrationDate = 7,
        InfoMaxHold = 8,
        InfoResetMaxHold = 9,
        InfoProfile = 10,
    };

    enum CalculationCommand : int {
        CalcPeakSuppression = 1,
        CalcRecord = 2,
        CalcBatchRecord = 3,
        CalcTraceCurrent = 4,
        CalcTraceMaximum = 5,
        CalcTraceMinimum = 6,
        CalcTraceAverage = 7,
        CalcTraceAverageBufferSize = 8,
        CalcTraceResetMaximum = 9,
        CalcTraceResetMinimum = 10,
        CalcTraceResetAverage = 11,
        CalcSweepProfile = 12,
        CalcTriggerRefresh = 13,
    };

    /// One row of the table.
    struct OVCORE_EXPORT Command
    {
        Command(CommandType type, int id, QString name, QString alias, bool abbreviable);

        CommandType type;
        int id;
        /// In capitals: the name, the alias if there is one, and the first four letters if abbreviable.
        QStringList names;
    };

    /// VorantixZL and VorantixZUK4 add device-control commands of their own to the common ones.
    explicit OvServerCommands(VorantixDeviceType deviceType);
    ~OvServerCommands() override;

    /// The category that \a line begins with, in any case.
    static CommandType commandType(QString line);
    /// The query "VORANTIX:INFO:IDN ?" for a line that begins with "*IDN"; any other line unchanged.
    static QString expandIdentification(const QString &line);
    /// The prefix of a category, such as "VORANTIX:CTRL"; empty for those that have none.
    static QString commandString(CommandType type);

    /// The id of \a command, which carries no value and no "?". A word matches an abbreviable
    /// command by its first four letters.
    unsigned short variableIdByCommand(QString command) const;
    /// The full command, such as "VORANTIX:CTRL:STARTFRQ"; empty when the table has none.
    QString commandStringByIdAndType(unsigned short id, CommandType type) const;

    /// Every full command, in table order.
    QStringList commandList() const;
    /// The syntax and the commands as a help text of several lines.
    QString commandListFormatted() const;

    static int readFileOperation() { return ReadFile; }
    /// Empty for a value that is no mode.
    static QString peakSuppressionString(OvSweepProcessor::PeakSuppressionMode mode);

private:
    QList<Command> m_commands;
};
