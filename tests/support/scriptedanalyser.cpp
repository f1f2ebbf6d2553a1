/*
 * Plays the device side of the byte protocol. The host's bytes arrive through a fake channel, a
 * TCP socket or a file descriptor and go to answer(), which cuts them into whole commands, logs
 * them and joins the replies that execute() makes from the variable and file maps. attachTo(),
 * listen() and serve() each set m_send, the way out for unasked bytes and released answers, so one
 * of them must come before send(). m_mutex guards the maps, switches and buffers, because listen()
 * and serve() call answer() from their own thread.
 */
#include "tests/support/scriptedanalyser.h"

#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/device/tables/ovdevicefiles.h"
#include "tests/support/fakeftdidriver.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <utility>

#include <poll.h>
#include <unistd.h>

using namespace OvProtocol;

namespace {

QByteArray statusReply(Reply code, bool ok)
{
    return pack(code, qint8(ok ? StatusOk : ScriptedAnalyser::Refused));
}

// Reads the opcode from the first byte, so bytes must not be empty. A write chunk tells its length
// only in its fourth byte; until that is there the result is 4, more than has arrived, and
// answer() waits. An unknown opcode counts as one byte, so it is dropped alone.
int commandLength(const QByteArray &bytes)
{
    switch (quint8(bytes.at(0))) {
    case Identify:
    case ReadChunk:
        return 5;
    case WriteChunk:
        return bytes.size() < 4 ? 4 : 4 + WordSize * quint8(bytes.at(3));
    case DeleteFile:
    case GetVariable:
        return 3;
    case SetVariable:
        return 7;
    default:
        return 1;
    }
}

// Bounds how long the idle thread of serve() takes to notice that hangUp() has cleared m_serving.
constexpr int PollSliceMs = 50;

// One write may take only part of the bytes, so it goes on from there. An interrupted or refused
// attempt returns -1, which counts as 0 so that the position never moves back; any other error
// drops the rest.
void writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno != EINTR && errno != EAGAIN)
            return;
        done += qMax<ssize_t>(count, 0);
    }
}

bool isFileCommand(quint8 code)
{
    return code == QueryChunkSize || code == ReadChunk || code == WriteChunk || code == DeleteFile;
}

} // namespace

ScriptedAnalyser::ScriptedAnalyser(VorantixDeviceType line)
{
    // The table ends where get_vardesc() returns null. deviceTypes is a bit mask, so one row can
    // serve several lines.
    for (int index = 0; const device_variable_desc *const row = get_vardesc(index); ++index) {
        if (row->deviceTypes & quint32(line))
            m_variables.insert(row->id, 0.0f);
    }
    // Whatever the table says, a real ZL analyser refuses it. That is how the line is told.
    if (line == VorantixZL)
        m_variables.remove(OvVar::AntennaGain);

    m_files = {
        {OvDeviceFile::SignalFactor, QByteArray::fromHex("00007b00")},
        {OvDeviceFile::Calibration, QByteArray(80, '\1')},
        {OvDeviceFile::DeviceInformation, informationFile(FeaturePreamplifier, "7481;;27;-;1.2;today;04711")},
        {OvDeviceFile::CalibrationDate, QByteArray::fromHex("05171520")},
    };
}

ScriptedAnalyser::~ScriptedAnalyser()
{
    // The channel's callback captures this object, so it must go before the members do.
    if (m_channel)
        m_channel->setPeer({});
    hangUp();
}

void ScriptedAnalyser::attachTo(FakeFtdiChannel &channel)
{
    m_channel = &channel;
    m_send = [&channel](const QByteArray &bytes) { channel.send(bytes); };
    channel.setPeer([this](const QByteArray &written) { return answer(written); });
}

quint16 ScriptedAnalyser::listen()
{
    auto *const server = new QTcpServer;
    // Without a port given, the system picks a free one. Listening starts before the thread does,
    // so a client may connect as soon as the port is returned.
    server->listen(QHostAddress::LocalHost);
    const quint16 port = server->serverPort();

    QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
        QTcpSocket *const client = server->nextPendingConnection();
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(client, &QTcpSocket::readyRead, client,
                         [this, client] { client->write(answer(client->readAll())); });
    });
    // A socket may be used only in its own thread, so the write is passed on to the server's
    // thread with a copy of the bytes. A client must be connected by then.
    m_send = [server](const QByteArray &bytes) {
        QMetaObject::invokeMethod(server, [server, bytes] { server->findChild<QTcpSocket *>()->write(bytes); });
    };

    m_serverThread = std::make_unique<QThread>();
    // Deletes the server, and its sockets as its children, in their own thread while that
    // finishes.
    QObject::connect(m_serverThread.get(), &QThread::finished, server, &QObject::deleteLater);
    server->moveToThread(m_serverThread.get());
    m_serverThread->start();
    return port;
}

void ScriptedAnalyser::serve(int fd)
{
    m_fd = fd;
    m_serving = true;
    // Keeps unasked bytes out of the middle of a reply. It cannot be m_mutex, which setHolding()
    // already holds when it calls m_send.
    auto writeLock = std::make_shared<QMutex>();
    m_send = [fd, writeLock](const QByteArray &bytes) {
        const QMutexLocker lock(writeLock.get());
        writeAll(fd, bytes);
    };
    m_serverThread.reset(QThread::create([this, fd, writeLock] {
        while (m_serving) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, PollSliceMs) <= 0)
                continue;
            char bytes[4096];
            const ssize_t count = ::read(fd, bytes, sizeof bytes);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return; // The host has closed its end.
            // The answer is made before the write lock is taken. setHolding() takes m_mutex first
            // and the write lock second, so the opposite order here could deadlock.
            const QByteArray replies = answer(QByteArray(bytes, int(count)));
            const QMutexLocker lock(writeLock.get());
            writeAll(fd, replies);
        }
    }));
    m_serverThread->start();
}

void ScriptedAnalyser::hangUp()
{
    if (!m_serverThread)
        return;
    // The flag ends the loop of serve(), and quit() the event loop of listen(). The descriptor is
    // closed only after the wait, so the thread cannot poll a closed or reused one.
    m_serving = false;
    m_serverThread->quit();
    m_serverThread->wait();
    m_serverThread.reset();
    m_send = {};
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

float ScriptedAnalyser::variable(vid_t vid) const
{
    const QMutexLocker lock(&m_mutex);
    return m_variables.value(vid, OvVar::NoValue);
}

// Also adds a variable that the line lacks, which a command from the host cannot do.
void ScriptedAnalyser::setVariable(vid_t vid, float value)
{
    const QMutexLocker lock(&m_mutex);
    m_variables.insert(vid, value);
}

QByteArray ScriptedAnalyser::file(quint16 id) const
{
    const QMutexLocker lock(&m_mutex);
    return m_files.value(id);
}

void ScriptedAnalyser::setFile(quint16 id, const QByteArray &content)
{
    const QMutexLocker lock(&m_mutex);
    m_files.insert(id, content);
}

void ScriptedAnalyser::removeFile(quint16 id)
{
    const QMutexLocker lock(&m_mutex);
    m_files.remove(id);
}

// Replies carry this count in one byte, so it must stay within 255.
void ScriptedAnalyser::setChunkWords(int words)
{
    const QMutexLocker lock(&m_mutex);
    m_chunkWords = words;
}

void ScriptedAnalyser::setMute(bool mute)
{
    const QMutexLocker lock(&m_mutex);
    m_mute = mute;
}

void ScriptedAnalyser::setSilentAboutFiles(bool silent)
{
    const QMutexLocker lock(&m_mutex);
    m_silentAboutFiles = silent;
}

void ScriptedAnalyser::setHolding(bool holding)
{
    // Sent under the lock, so that no answer to a later command can overtake the kept ones.
    const QMutexLocker lock(&m_mutex);
    m_holding = holding;
    if (!holding && !m_held.isEmpty())
        m_send(std::exchange(m_held, {}));
}

QByteArray ScriptedAnalyser::takeHeld()
{
    const QMutexLocker lock(&m_mutex);
    return std::exchange(m_held, {});
}

QList<QByteArray> ScriptedAnalyser::commands() const
{
    const QMutexLocker lock(&m_mutex);
    return m_commands;
}

void ScriptedAnalyser::send(const QByteArray &bytes)
{
    m_send(bytes);
}

QByteArray ScriptedAnalyser::levelPacket(quint32 time, quint32 tensOfHertz, float noiseFloor, float level)
{
    return pack(UPK_AMPFREQDAT, time, tensOfHertz, noiseFloor, level);
}

QByteArray ScriptedAnalyser::sensorPacket(quint32 time, quint16 sensor, quint32 decihertz, float noiseFloor,
                                          float value)
{
    return pack(UPK_PHYFREQDAT, time, sensor, decihertz, noiseFloor, value);
}

// Appends 1 to WordSize zeros, so the text ends in a zero even if its length is already a multiple
// of WordSize.
QByteArray ScriptedAnalyser::informationFile(quint16 features, const QByteArray &fields)
{
    return pack(features) + swappedWords(fields + QByteArray(WordSize - fields.size() % WordSize, '\0'));
}

// Input may be split anywhere. If the 7 bytes of SetVariable come as 3 and 4, the first call keeps
// 3 and returns nothing, and the second executes the command.
QByteArray ScriptedAnalyser::answer(const QByteArray &written)
{
    const QMutexLocker lock(&m_mutex);
    m_unfinished += written;
    QByteArray replies;
    while (!m_unfinished.isEmpty() && m_unfinished.size() >= commandLength(m_unfinished)) {
        const QByteArray command = m_unfinished.left(commandLength(m_unfinished));
        m_unfinished.remove(0, command.size());
        m_commands.append(command);
        replies += execute(command);
    }
    // Checked after execution, so a mute analyser still logs and obeys. Its replies are lost, even
    // while holding.
    if (m_mute)
        return {};
    if (m_holding)
        m_held += std::exchange(replies, {});
    return replies;
}

QByteArray ScriptedAnalyser::execute(const QByteArray &command)
{
    const char *const bytes = command.constData();
    const quint16 id = command.size() >= 3 ? qFromLittleEndian<quint16>(bytes + 1) : 0;
    // Returns before the switch, so a write or delete has no effect here, though it is logged.
    if (m_silentAboutFiles && isFileCommand(quint8(bytes[0])))
        return {};

    switch (quint8(bytes[0])) {
    case Identify:
        return command == identificationRequest() ? identificationAnswer() : QByteArray();
    case GetVariable:
        // The value follows even a refusal, then as 0.
        return statusReply(UPK_GETSTPRES, m_variables.contains(id)) + pack(m_variables.value(id));
    case SetVariable:
        if (m_variables.contains(id))
            m_variables.insert(id, qFromLittleEndian<float>(bytes + 3));
        return statusReply(UPK_SETSTPRES, m_variables.contains(id));
    case QueryChunkSize:
        return pack(UPK_FTMAXSIZE, quint8(m_chunkWords));
    case ReadChunk: {
        // The host counts offsets in words: 128 means byte 128 * WordSize. Offset 0 of an empty
        // file succeeds with no words, but a later offset at or past the end is refused like a
        // missing file.
        const int offset = qFromLittleEndian<quint16>(bytes + 3) * WordSize;
        const QByteArray chunk = m_files.value(id).mid(offset, m_chunkWords * WordSize);
        if (!m_files.contains(id) || (offset > 0 && chunk.isEmpty()))
            return statusReply(UPK_FILESTAT, false);
        return statusReply(UPK_FILESTAT, true) + pack(UPK_FTREADDAT, quint8(chunk.size() / WordSize)) + chunk;
    }
    case WriteChunk:
        // Appends after the opcode, id and count, and creates the file if needed. Replacing
        // content therefore takes a DeleteFile first.
        m_files[id] += command.mid(4);
        return statusReply(UPK_FILESTAT, true);
    case DeleteFile:
        return statusReply(UPK_FILESTAT, m_files.remove(id) > 0);
    default:
        return {};
    }
}
