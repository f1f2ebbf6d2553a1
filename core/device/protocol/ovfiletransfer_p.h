#pragma once

#include "core/device/protocol/ovvorantixprotocol.h"

#include <QQueue>
#include <QTimer>

#include <functional>

class OvProtocolLink;
class OvVorantixDevice;

/// Reads, writes and deletes device files in chunks, and emits the device's file signals.
/// Each of the three works on one file at a time and queues the rest. On a lost link each ends at once with
/// OvDeviceError::IoBackend. When the analyser leaves a file command unanswered for AnswerDeadlineMs, every transfer
/// ends: reads with OvDeviceError::IoRead, writes with IoWrite and deletes with DeleteFileFailed.
class OvFileTransfer
{
public:
    /// The analyser answers a file command within a chunk's reading time, and is given 10 s for the whole of the files
    /// that initialise the device. An answer that has not come after twice that will not come.
    static constexpr int AnswerDeadlineMs = 20000;

    /// Sees every finished read first, and returns whether fileReadFinished() is to report it.
    using ReadHook = std::function<bool(quint16 fileId, const QByteArray &data, int status)>;

    OvFileTransfer(OvVorantixDevice *device, OvProtocolLink &link, ReadHook hook);

    void read(quint16 fileId);
    void write(quint16 fileId, QByteArray data);
    void remove(quint16 fileId);

    void handleChunkSize(int words);
    void handleData(const QByteArray &chunk);
    void handleStatus(int status);
    /// Ends every transfer, the queued ones too, with OvDeviceError::IoBackend: nothing sent will be answered.
    void handleLostLink();

private:
    struct Write
    {
        quint16 fileId;
        QByteArray unsent;
    };

    void requestChunk();
    void finishRead(int status);
    /// Returns false when a receiver has deleted the device.
    bool reportRead(quint16 fileId, const QByteArray &data, int status);
    void sendChunk();
    void finishWrite(int status);
    void sendDelete();
    void finishDelete(int status);
    void queryChunkSize();
    void sendAwaitingStatus(const QByteArray &command);
    /// Gives the analyser AnswerDeadlineMs from now for its next answer. Without a transfer, the deadline passes
    /// unseen.
    void awaitAnswer();
    void handleSilence();
    /// Ends every transfer, the queued ones too, with these statuses, without sending anything.
    void endAll(int readStatus, int writeStatus, int deleteStatus);

    OvVorantixDevice *const m_device;
    OvProtocolLink &m_link;
    const ReadHook m_readHook;

    int m_chunkSize = 0; ///< In bytes; 0 until the analyser has told it.
    bool m_readAwaitsChunkSize = false;
    bool m_writeAwaitsChunkSize = false;
    /// A status reply does not name its command, so they are paired in order.
    QQueue<OvProtocol::Command> m_awaitingStatus;

    // The head of each queue is the transfer in progress.
    QQueue<quint16> m_reads;
    QQueue<Write> m_writes;
    QQueue<quint16> m_deletes;
    QByteArray m_received;
    QTimer m_deadline;
};
