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
///
/// File answers name no command, so they are paired with the commands in order. Once a command has ended without its
/// answer, by the deadline, a lost link or a closed io, what the analyser still sends for it would be taken for the
/// answer to the next one. So before the next file command the analyser is asked for its identification answer,
/// which comes after all it owes, and the file answers that come before it are dropped. The transfers wait for it as
/// for any answer.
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
    /// Takes the analyser's answer to an identification request. Returns false for one that was not asked for here.
    bool handleIdentificationAnswer();
    /// Ends every transfer, the queued ones too, with OvDeviceError::IoBackend: nothing sent will be answered.
    void handleLostLink();
    /// Ends the transfers begun before the io was last closed, which a lost link has not ended because the io was
    /// open again by then. Returns false when a receiver has deleted the device.
    bool leaveClosedSession();
    /// The identification exchange has dropped whatever the analyser sent before its answer, so the transfers that
    /// wait for an answer end, and the answers that follow are in step with the commands.
    void restartAfterIdentification();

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
    /// Returns whether the file commands may be sent. Otherwise the analyser is asked to catch up first, and the
    /// transfers wait.
    bool isInStep();
    /// Returns whether a file answer belongs to the commands awaited. One that does not is dropped.
    bool takesAnswer(const char *name);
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

    /// Whether the file answers that come follow the file commands in order.
    enum class Step {
        InStep,
        OutOfStep,       ///< Answers may still come for commands that have ended.
        Resynchronising, ///< The identification answer that ends them has been asked for.
    };
    Step m_step = Step::InStep;
    int m_session = 0; ///< The link's session of the commands awaited.
    /// Identification requests sent to catch up that the analyser has not answered. It may never answer some.
    int m_identificationsOwed = 0;

    // The head of each queue is the transfer in progress.
    QQueue<quint16> m_reads;
    QQueue<Write> m_writes;
    QQueue<quint16> m_deletes;
    QByteArray m_received;
    QTimer m_deadline;
};
