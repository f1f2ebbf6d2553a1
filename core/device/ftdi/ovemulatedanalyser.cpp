/*
 * Plays the analyser's side of the byte protocol from memory. processInput() takes one command off
 * the front of the input and returns the number of bytes used, the answer and, on failure, a
 * status. Settings and files live in two maps; a written setting also moves the frequencies that
 * depend on it and renews the number of sweep points. sweep() builds noise packets from these
 * settings when it is called, and isStreaming() and sweepIntervalMs() tell whether and how often
 * that is due.
 */
#include "core/device/ftdi/ovemulatedanalyser_p.h"

#include "core/device/ftdi/ovftdichip.h"
#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/device/tables/ovbandwidths.h"
#include "core/device/tables/ovdevicefiles.h"
#include "core/ovcorelogging_p.h"
#include "core/values/ovnumeric.h"

#include <QRandomGenerator>
#include <QTime>
#include <QtEndian>

using namespace OvProtocol;

namespace {

constexpr int FewestPoints = 51;
constexpr int MostPointsByBandwidth = 1000;
constexpr int MostPointsOnRequest = 65535;
constexpr int DefaultSweepMs = 100;
constexpr int ShortestSweepMs = 50;
constexpr float PacketUnitsPerMHz = 100000;
constexpr double LowestNoiseDbm = -82;
constexpr double NoiseRangeDb = 4;

constexpr quint8 ChunkWords = 96;
constexpr int CalibrationPoints = 100;
constexpr qint16 CalibrationValue = -5000;

// Where the fields of a command lie. Variable and file ids follow the code.
constexpr int IdOffset = 1;
// One code byte and a two-byte id come before it. In a WriteChunk command the byte here counts the
// words that follow.
constexpr int ArgumentOffset = 3;
constexpr int ChunkOffset = 4;

template<typename Field>
Field fieldAt(const QByteArray &command, int offset)
{
    // Reads at unaligned offsets too. The command has to be complete, which processInput() ensures
    // before it calls a handler.
    return qFromLittleEndian<Field>(command.constData() + offset);
}

QByteArray fileStatus(bool ok)
{
    return pack(UPK_FILESTAT, quint8(ok ? StatusOk : StatusNoSuchFile));
}

/// The length of the command at \a data, as far as its first bytes tell. An unknown one takes a byte.
int commandLength(const char *data, int size)
{
    // Needs at least one byte of input.
    switch (quint8(data[0])) {
    case DeleteFile:
    case GetVariable:
        return ArgumentOffset;
    case Identify:
        return identificationRequest().size();
    case ReadChunk:
        return ArgumentOffset + int(sizeof(quint16));
    case SetVariable:
        return ArgumentOffset + int(sizeof(float));
    case WriteChunk:
        // While the count byte is missing the result is 4, so an input of 3 bytes is still found
        // too short.
        return ChunkOffset + (size > ArgumentOffset ? WordSize * quint8(data[ArgumentOffset]) : 0);
    default:
        return 1;
    }
}

OvEmulatedAnalyser::Outcome invalidVariable(const QByteArray &command, vid_t vid)
{
    qCWarning(lcOvCore, "invalid vid: %02x", vid);
    return {command.size(), {}, OvFtdiChip::InvalidParameter};
}

} // namespace

// The start values agree with each other: 100 to 500 has its centre at 300 and a span of 400.
// Later writes only shift them by differences, so they have to agree from the beginning.
OvEmulatedAnalyser::OvEmulatedAnalyser()
    : m_variables{{OvVar::StartFrequency, 100.0f}, {OvVar::StopFrequency, 500.0f},     {OvVar::CenterFrequency, 300.0f},
                  {OvVar::SpanFrequency, 400.0f},  {OvVar::ResolutionBandwidth, 1.0f}, {OvVar::VideoBandwidth, 1.0f}}
    , m_sweepPoints(FewestPoints)
{
    m_files[OvDeviceFile::Calibration] = pack(CalibrationValue).repeated(CalibrationPoints);
    const QByteArray noFeatures(WordSize, '\0');
    m_files[OvDeviceFile::DeviceInformation] = noFeatures + "EMULATOR;1;1;-;0.1;18.06.2013;00001;;;";
}

OvEmulatedAnalyser::Outcome OvEmulatedAnalyser::processInput(const char *data, int size)
{
    const int length = commandLength(data, size);
    // Using 0 bytes marks a command cut short, as distinct from a bad one, which is consumed along
    // with its error.
    if (size < length)
        return {0, {}, OvFtdiChip::InvalidArguments};

    const QByteArray command(data, length);
    switch (quint8(data[0])) {
    case NoOperation:
    case Logout:
        return {length, {}};
    case Identify:
        return identify(command);
    case GetVariable:
        return getVariable(command);
    case SetVariable:
        return setVariable(command);
    case QueryChunkSize:
        return {length, pack(UPK_FTMAXSIZE, ChunkWords)};
    case ReadChunk:
        return {length, readChunk(fieldAt<quint16>(command, IdOffset), fieldAt<quint16>(command, ArgumentOffset))};
    case WriteChunk:
        qCDebug(lcOvCore, "file write");
        // Appends, and creates the file if there is none; replacing a file takes a DeleteFile
        // first.
        m_files[fieldAt<quint16>(command, IdOffset)] += command.mid(ChunkOffset);
        return {length, fileStatus(true)};
    case DeleteFile:
        qCDebug(lcOvCore, "file delete");
        return {length, fileStatus(m_files.remove(fieldAt<quint16>(command, IdOffset)) > 0)};
    default:
        return {length, {}, OvFtdiChip::OtherError};
    }
}

bool OvEmulatedAnalyser::isStreaming() const
{
    return m_variables.value(OvVar::UsbMeasurementData) > 0;
}

int OvEmulatedAnalyser::sweepIntervalMs() const
{
    // Without a sweep time the interval is 100 ms; a sweep time of 20 is raised to 50.
    return qMax(ShortestSweepMs, Ov::saturatingCast<int>(m_variables.value(OvVar::SweepTime, DefaultSweepMs)));
}

QByteArray OvEmulatedAnalyser::sweep() const
{
    // Signed 64-bit values keep the difference from wrapping when stop lies below start. With 100
    // to 500 MHz and 51 points the step is 40000000 / 50 = 800000 units, or 8 MHz. The divisor
    // cannot be zero, as there are at least 51 points.
    const qint64 start = Ov::saturatingCast<quint32>(PacketUnitsPerMHz * m_variables.value(OvVar::StartFrequency));
    const qint64 stop = Ov::saturatingCast<quint32>(PacketUnitsPerMHz * m_variables.value(OvVar::StopFrequency));
    const qint64 step = (stop - start) / (m_sweepPoints - 1);
    const quint32 time = quint32(QTime::currentTime().msecsSinceStartOfDay());

    QByteArray packets;
    for (int i = 0; i < m_sweepPoints; ++i) {
        // Gives levels from -82 up to just below -78.
        const float level = float(LowestNoiseDbm + QRandomGenerator::global()->bounded(NoiseRangeDb));
        packets += pack(UPK_AMPFREQDAT, time, quint32(start + i * step), level, level);
    }
    return packets;
}

OvEmulatedAnalyser::Outcome OvEmulatedAnalyser::identify(const QByteArray &command) const
{
    if (command != identificationRequest())
        return {command.size(), {}, OvFtdiChip::InvalidArguments};
    return {command.size(), identificationAnswer()};
}

OvEmulatedAnalyser::Outcome OvEmulatedAnalyser::getVariable(const QByteArray &command) const
{
    const auto vid = fieldAt<vid_t>(command, IdOffset);
    if (vid == OvVar::None)
        return invalidVariable(command, vid);
    // A variable that was never set is answered with StatusOk and OvVar::NoValue.
    return {command.size(), pack(EMUL_GETVAR, quint8(StatusOk), vid, m_variables.value(vid, OvVar::NoValue))};
}

OvEmulatedAnalyser::Outcome OvEmulatedAnalyser::setVariable(const QByteArray &command)
{
    const auto vid = fieldAt<vid_t>(command, IdOffset);
    const auto value = fieldAt<float>(command, ArgumentOffset);
    if (vid == OvVar::None)
        return invalidVariable(command, vid);
    // Consumed without an answer, and not stored.
    if (vid == OvVar::UsbResetSweep)
        return {command.size(), {}};

    // Has to run before the new value is stored, or the difference would be 0. Raising start from
    // 100 to 200 gives a difference of 100, which moves the centre from 300 to 350 and the span
    // from 400 to 300.
    moveDependentFrequencies(vid, value - m_variables.value(vid));
    m_variables[vid] = value;
    m_sweepPoints = sweepPointsForSettings();
    return {command.size(), pack(EMUL_SETVAR, quint8(StatusOk), vid, value)};
}

QByteArray OvEmulatedAnalyser::readChunk(quint16 fileId, int wordOffset) const
{
    const QByteArray file = m_files.value(fileId);
    // An empty file counts as missing.
    if (file.isEmpty())
        return fileStatus(false);
    // The last chunk may be shorter, and an offset past the end gives a chunk of 0 words with a
    // good status.
    const QByteArray chunk = file.mid(WordSize * wordOffset, WordSize * ChunkWords);
    return fileStatus(true) + pack(UPK_FTREADDAT, quint8(chunk.size() / WordSize)) + swappedWords(chunk);
}

void OvEmulatedAnalyser::moveDependentFrequencies(vid_t vid, float delta)
{
    switch (vid) {
    case OvVar::StartFrequency:
        m_variables[OvVar::CenterFrequency] += delta / 2;
        m_variables[OvVar::SpanFrequency] -= delta;
        break;
    case OvVar::StopFrequency:
        m_variables[OvVar::CenterFrequency] += delta / 2;
        m_variables[OvVar::SpanFrequency] += delta;
        break;
    case OvVar::CenterFrequency:
        m_variables[OvVar::StartFrequency] += delta;
        m_variables[OvVar::StopFrequency] += delta;
        break;
    // Half the difference goes to each side, so the centre stays in place.
    case OvVar::SpanFrequency:
        m_variables[OvVar::StartFrequency] -= delta / 2;
        m_variables[OvVar::StopFrequency] += delta / 2;
        break;
    }
}

int OvEmulatedAnalyser::sweepPointsForSettings() const
{
    const QList<rbwsetup> &bandwidths = OvBandwidth::zuTable();
    const int row = OvBandwidth::toListIndex(Ov::saturatingCast<int>(m_variables.value(OvVar::ResolutionBandwidth)));

    int points = FewestPoints;
    // A bandwidth outside the table leaves the fewest points.
    if (row >= 0 && row < bandwidths.size()) {
        const double bandwidth = bandwidths.at(row).frequency.absFloatValue(OvFrequency::MHz);
        // A span of 400 MHz at a bandwidth of 0.1 MHz makes 4000 steps, which the bound cuts to
        // 1000.
        const double steps = m_variables.value(OvVar::SpanFrequency) / bandwidth;
        points = qBound(FewestPoints, Ov::saturatingCast<int>(steps), MostPointsByBandwidth);
    }
    // A requested number can raise the result but not lower it: with 400 points by bandwidth, a
    // request for 101 still gives 400 and one for 2000 gives 2000. An unset request reads as 0 and
    // changes nothing.
    return qBound(points, Ov::saturatingCast<int>(m_variables.value(OvVar::SweepFrequencyPoints)), MostPointsOnRequest);
}
