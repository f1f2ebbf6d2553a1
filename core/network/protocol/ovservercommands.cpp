#include "core/network/protocol/ovservercommands.h"

#include "core/device/tables/ovdevicevariables.h"
#include "core/network/protocol/ovtcpfields_p.h"

namespace {

using C = OvServerCommands;

constexpr int AbbreviationLength = 4;

enum Matching { Exact, Abbreviable };

struct Row
{
    C::CommandType type;
    int id;
    const char *name;
    const char *alias;
    Matching matching;
};

constexpr Row CommonRows[] = {
    {C::REQUIRED_CMDS, C::CommonIdentify, "*IDN", "", Exact},
    {C::REQUIRED_CMDS, C::CommonReset, "*RST", "", Exact},
    {C::REQUIRED_CMDS, C::CommonSelfTest, "*TST", "", Exact},
    {C::REQUIRED_CMDS, C::CommonOperationComplete, "*OPC", "", Exact},
    {C::REQUIRED_CMDS, C::CommonWait, "*WAI", "", Exact},
    {C::REQUIRED_CMDS, C::CommonClearStatus, "*CLS", "", Exact},
    {C::REQUIRED_CMDS, C::CommonEventStatusEnable, "*ESE", "", Exact},
    {C::REQUIRED_CMDS, C::CommonEventStatusRegister, "*ESR", "", Exact},
    {C::REQUIRED_CMDS, C::CommonServiceRequestEnable, "*SRE", "", Exact},
    {C::REQUIRED_CMDS, C::CommonStatusByte, "*STB", "", Exact},

    {C::SERVER, C::ServerShutdown, "SHUTDOWN", "SDN", Abbreviable},
    {C::SERVER, C::ServerRestart, "RESTART", "RST", Abbreviable},
    {C::SERVER, C::ServerConfig, "CONFIG", "CFG", Abbreviable},
    {C::SERVER, C::ServerClients, "CLIENTS", "CLT", Abbreviable},
    {C::SERVER, C::ServerReconnectVorantix, "RECONNECT_VORANTIX", "RECVORA", Abbreviable},
    {C::SERVER, C::ServerCommands, "COMMANDS", "CMD", Abbreviable},
    {C::SERVER, C::ServerDisconnectDevice, "DISCONNECT_DEVICE", "DCON_DEV", Abbreviable},
    {C::SERVER, C::ServerReloadUsers, "RELOAD_USERS", "RLD_USR", Abbreviable},

    {C::VORANTIX_INFO, C::InfoDescription, "DESCRIPTION", "DESC", Abbreviable},
    {C::VORANTIX_INFO, C::InfoSerial, "SERIAL", "SER", Abbreviable},
    {C::VORANTIX_INFO, C::InfoOptions, "OPTIONS", "", Abbreviable},
    {C::VORANTIX_INFO, C::InfoIdentify, "IDN", "", Exact},
    {C::VORANTIX_INFO, C::InfoSetup, "SETUP", "", Abbreviable},
    {C::VORANTIX_INFO, C::InfoFirmware, "FIRMWARE", "FMW", Abbreviable},
    {C::VORANTIX_INFO, C::InfoCalibrationDate, "CALIBRATIONDATE", "CALDATE", Abbreviable},
    {C::VORANTIX_INFO, C::InfoMaxHold, "MAXHOLD", "MAXH", Abbreviable},
    {C::VORANTIX_INFO, C::InfoResetMaxHold, "RESETMAXHOLD", "RSTMAXH", Abbreviable},
    {C::VORANTIX_INFO, C::InfoProfile, "PROFILE", "", Abbreviable},

    {C::VORANTIX_CONTROL, OvVar::UsbMeasurementData, "SWEEPING", "SWEEP", Exact},
    {C::VORANTIX_CONTROL, OvVar::StartFrequency, "STARTFRQ", "START", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::StopFrequency, "STOPFRQ", "STOP", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::CenterFrequency, "CENTFRQ", "CENT", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::SpanFrequency, "SPAN", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::ResolutionBandwidth, "RBW", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::VideoBandwidth, "VBW", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::SweepTime, "SWTIME", "SWT", Exact},
    {C::VORANTIX_CONTROL, OvVar::AttenuationFactor, "ATTEN", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::Beep, "BEEP", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::UsbResetSweep, "SWEEPRESET", "SWPRST", Exact},
    {C::VORANTIX_CONTROL, OvVar::DemodulatorMode, "DEMODULATOR_MODE", "DEMOD_MODE", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::SpeakerVolume, "SPKVOLUME", "", Abbreviable},
    {C::VORANTIX_CONTROL, C::ReadFile, "READ_FILE", "RFILE", Abbreviable},

    {C::VORANTIX_CALCULATION, C::CalcPeakSuppression, "PEAKSUPPRESSION", "PSUP", Abbreviable},
    {C::VORANTIX_CALCULATION, C::CalcRecord, "RECORD", "", Abbreviable},
    {C::VORANTIX_CALCULATION, C::CalcBatchRecord, "BATCH_RECORD", "BREC", Abbreviable},
    {C::VORANTIX_CALCULATION, C::CalcTraceCurrent, "TRACE_CURRENT", "TRACE_CUR", Exact},
    {C::VORANTIX_CALCULATION, C::CalcTraceMaximum, "TRACE_MAXIMUM", "TRACE_MAX", Exact},
    {C::VORANTIX_CALCULATION, C::CalcTraceMinimum, "TRACE_MINIMUM", "TRACE_MIN", Exact},
    {C::VORANTIX_CALCULATION, C::CalcTraceAverage, "TRACE_AVERAGE", "TRACE_AVG", Exact},
    {C::VORANTIX_CALCULATION, C::CalcTraceAverageBufferSize, "TRACE_AVERAGE_BUFFER_SIZE", "TRACE_AVG_BUF_SIZE", Exact},
    {C::VORANTIX_CALCULATION, C::CalcTraceResetMaximum, "TRACE_RESET_MAXIMUM", "TRACE_RST_MAX", Exact},
    {C::VORANTIX_CALCULATION, C::CalcTraceResetMinimum, "TRACE_RESET_MINIMUM", "TRACE_RST_MIN", Exact},
    {C::VORANTIX_CALCULATION, C::CalcTraceResetAverage, "TRACE_RESET_AVERAGE", "TRACE_RST_AVG", Exact},
    {C::VORANTIX_CALCULATION, C::CalcSweepProfile, "SWEEP_PROFILE", "SWP_PROF", Abbreviable},
    {C::VORANTIX_CALCULATION, C::CalcTriggerRefresh, "TRIGGER_REFRESH", "TRG_REF", Abbreviable},
};

constexpr Row ZLRows[] = {
    {C::VORANTIX_CONTROL, OvVar::Sensor, "SENSOR", "SENS", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::Dimension, "DIMENSION", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::SampleProcessing, "SAMPLE_PROCESSING", "SAMPPROC", Abbreviable},
};

constexpr Row ZUK4Rows[] = {
    {C::VORANTIX_CONTROL, OvVar::DetectorMode, "DETECTOR", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::AntennaType, "ANTENNATYPE", "ANTTYPE", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::SweepFrequencyPoints, "SWEEPFREQUENCYPOINTS", "SWP", Exact},
    {C::VORANTIX_CONTROL, OvVar::Preamplifier, "PREAMP", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::EnableCache, "ENABLE_CACHE", "CACHE", Exact},
    {C::VORANTIX_CONTROL, OvVar::ReceiverConfiguration, "RECEIVER", "", Abbreviable},
    {C::VORANTIX_CONTROL, OvVar::RBWFrequencySteps, "RBW_FREQUENCY_STEPS", "RBW_FRQ_STEPS", Exact},
    {C::VORANTIX_CONTROL, OvVar::LevelTone, "LEVELTONE", "", Abbreviable},
};

/// How the lines of each category begin.
constexpr struct
{
    const char *beginning;
    C::CommandType type;
} Categories[] = {
    {"AUTHENTICATION", C::AUTHENTICATION},
    {"SERV", C::SERVER},
    {"VORANTIX:INFO", C::VORANTIX_INFO},
    {"VORA:INFO", C::VORANTIX_INFO},
    {"VORANTIX:CTRL", C::VORANTIX_CONTROL},
    {"VORA:CTRL", C::VORANTIX_CONTROL},
    {"VORANTIX:CALC", C::VORANTIX_CALCULATION},
    {"VORA:CALC", C::VORANTIX_CALCULATION},
    {"*", C::REQUIRED_CMDS},
};

template<std::size_t Count>
void appendRows(QList<C::Command> &table, const Row (&rows)[Count])
{
    for (const Row &row : rows)
        table.append(
            {row.type, row.id, QLatin1String(row.name), QLatin1String(row.alias), row.matching == Abbreviable});
}

QString fullName(const C::Command &command)
{
    return C::commandString(command.type) + OvTcp::FieldSeparator + command.names.first();
}

QString usage(C::CommandType type)
{
    switch (type) {
    case C::VORANTIX_CONTROL:
        return QStringLiteral(" [?|value]");
    case C::VORANTIX_INFO:
        return QStringLiteral("(read only)");
    default:
        return QStringLiteral("(trigger)");
    }
}

} // namespace

OvServerCommands::Command::Command(CommandType type, int id, QString name, QString alias, bool abbreviable)
    : type(type)
    , id(id)
    , names(name.toUpper())
{
    if (!alias.isEmpty())
        names.append(alias.toUpper());
    if (abbreviable)
        names.append(name.left(AbbreviationLength).toUpper());
}

OvServerCommands::OvServerCommands(VorantixDeviceType deviceType)
{
    appendRows(m_commands, CommonRows);
    if (deviceType == VorantixZL)
        appendRows(m_commands, ZLRows);
    else if (deviceType == VorantixZUK4)
        appendRows(m_commands, ZUK4Rows);
}

OvServerCommands::~OvServerCommands() = default;

OvServerCommands::CommandType OvServerCommands::commandType(QString line)
{
    line = expandIdentification(line.toUpper());
    for (const auto &category : Categories) {
        if (line.startsWith(QLatin1String(category.beginning)))
            return category.type;
    }
    return UNKNOWN;
}

QString OvServerCommands::expandIdentification(const QString &line)
{
    return line.startsWith(QLatin1String("*IDN"), Qt::CaseInsensitive) ? QStringLiteral("VORANTIX:INFO:IDN ?") : line;
}

QString OvServerCommands::commandString(CommandType type)
{
    switch (type) {
    case SERVER:
        return QStringLiteral("SERVER");
    case VORANTIX_INFO:
        return QStringLiteral("VORANTIX:INFO");
    case VORANTIX_CONTROL:
        return QStringLiteral("VORANTIX:CTRL");
    case VORANTIX_CALCULATION:
        return QStringLiteral("VORANTIX:CALC");
    default:
        return {};
    }
}

unsigned short OvServerCommands::variableIdByCommand(QString command) const
{
    command = command.toUpper();
    const int lastSeparator = command.lastIndexOf(OvTcp::FieldSeparator);
    const CommandType category = lastSeparator < 0 ? UNKNOWN : commandType(command.left(lastSeparator));
    const QString word = command.mid(lastSeparator + 1);
    const QString abbreviation = word.left(AbbreviationLength);

    const auto matches = [&](const Command &row) {
        if (row.type == REQUIRED_CMDS)
            return row.names.first() == command;
        return row.type == category && (row.names.contains(word) || row.names.contains(abbreviation));
    };
    const auto row = std::find_if(m_commands.begin(), m_commands.end(), matches);
    return row == m_commands.end() ? NoCommand : row->id;
}

QString OvServerCommands::commandStringByIdAndType(unsigned short id, CommandType type) const
{
    for (const Command &row : m_commands) {
        if (row.type == type && row.id == id)
            return fullName(row);
    }
    return {};
}

QStringList OvServerCommands::commandList() const
{
    QStringList list;
    for (const Command &row : m_commands)
        list.append(fullName(row));
    return list;
}

QString OvServerCommands::commandListFormatted() const
{
    QString text = QStringLiteral("Server commands:\n"
                                  "Syntax read/write: \tCATEGORY:SUBCATEGORY:COMMAND_[?|value]\n"
                                  "\t\t\t?: read value\n"
                                  "\t\t\tvalue: write value\n\n"
                                  "Syntax read only/trigger: \tCATEGORY:SUBCATEGORY:COMMAND\n"
                                  "Command list:\n");
    for (const Command &row : m_commands)
        text += QStringLiteral("\t%1\t\t%2\n").arg(fullName(row), usage(row.type));
    return text;
}

QString OvServerCommands::peakSuppressionString(OvSweepProcessor::PeakSuppressionMode mode)
{
    switch (mode) {
    case OvSweepProcessor::Suppress10MHzPeaks:
        return QStringLiteral("Suppress10MHzPeaks");
    case OvSweepProcessor::Suppress20MHzPeaks:
        return QStringLiteral("Suppress20MHzPeaks");
    case OvSweepProcessor::SuppressZLPeaks:
        return QStringLiteral("SuppressZLPeaks");
    case OvSweepProcessor::SuppressCustomPeaks:
        return QStringLiteral("SuppressCustomPeaks");
    case OvSweepProcessor::SuppressionDisabled:
        return QStringLiteral("SuppressionDisabled");
    }
    return {};
}
