#pragma once

#include "core/device/protocol/ovreplydispatcher_p.h"
#include "core/device/protocol/ovreplyframer_p.h"

#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class OvFtdiChip;
class QIODevice;
class QTcpSocket;

/// The conversation with an analyser at the level of bytes: it sends commands and, once the analyser is identified,
/// runs a reader thread that posts every reply to the device as an event.
///
/// A socket is not thread-safe, so it lives in the reader thread while that runs, and commands are handed over to it.
/// Any other io is shared between the two threads under the device mutex.
/// All public operations belong to the device's thread.
///
/// The link is lost, on any io, when a read or a write fails, when the stream ends (a read answers -1, a socket's
/// peer hangs up) and when the io is closed. The device is then sent one OvVorantixErrorEvent of
/// OvDeviceError::IoBackend, and nothing more is sent until an io other than a socket is opened again.
/// An io whose waitForReadyRead() returns at once without saying it is ready, as QIODevice's own does, is read
/// without a count at every round of the reader in which it counts nothing, so that its end is seen too. Such a read
/// may block until something comes, as a blocking socket's does: it is not made under the device mutex, so that
/// commands go out meanwhile, and the reader is waited for at most 1500 ms at the end. A reader still in a read then
/// is left to end with it, and keeps the io until then when the device owns it.
class OvProtocolLink
{
public:
    /// Without an \a io every operation does nothing.
    OvProtocolLink(QIODevice *io, QObject *device);
    /// Gives the commands sent so far a short time to leave, and ends the reader thread.
    ~OvProtocolLink();

    bool exists() const { return !m_io.isNull(); }
    /// An io that was closed and is open again is taken up again with the next command.
    bool isLost() const { return m_lost && !isReopened(); }
    /// Each is null for another kind of io.
    OvFtdiChip *chip() const;
    QTcpSocket *socket() const;
    bool isEmulated() const;
    /// Changes each time the io is closed, and with each identification. What the analyser owed to the commands of an
    /// earlier session may have been lost or cut there, and does not follow the answers to later commands in order.
    int session() const { return m_session; }
    /// The session in which the reply that the device is handling was read.
    int replySession() const { return m_dispatcher.session(); }

    /// Silences an analyser that is still sending for an earlier user, and discards what it sent.
    void drain();
    /// Asks for the identification answer for up to three seconds, or until a socket's peer hangs up, which makes
    /// the link lost. On success the answer is posted like any other reply and the reader thread runs; on failure it
    /// does not.
    bool identify();

    /// Returns whether the whole command was taken; never on a lost link.
    bool send(const QByteArray &command);
    /// Keeps the link idle for \a msecs, so that the analyser has time for the last command.
    void hold(int msecs);
    /// Lets \a msecs pass while replies are being read. Returns at once when the reader thread does not run.
    void pause(int msecs);
    /// Waits at most \a msecs until something has arrived since the last command.
    void waitForAnswer(int msecs);
    void purge(bool receive, bool transmit);
    /// Hands the device the replies that have been read, without waiting for the event loop.
    void flushReplies() { m_dispatcher.flush(); }

private:
    class ReaderThread;
    /// What a wait for data has found.
    enum class Arrival {
        Bytes,     ///< The io counts bytes.
        Uncounted, ///< Its wait said it is ready, or cannot say so: a read tells.
        Nothing,
    };

    QByteArray requestIdentification();
    void startReader();
    void stopReader();
    void releaseReader();
    bool isReaderInRead();
    void suspendReader();
    void resumeReader();
    bool isReopened() const;

    void pollIo(ReaderThread &reader);
    QByteArray readAvailable();
    bool readUncounted(ReaderThread &reader);
    Arrival waitForBytes();
    void deliver(const QByteArray &bytes);
    /// Whether the io is a socket whose connection has ended.
    bool hasLostPeer() const;
    void loseLink();

    const QPointer<QIODevice> m_io;
    OvReplyDispatcher m_dispatcher;
    std::unique_ptr<ReaderThread> m_reader; ///< Let go at the end while it is still in a read.
    std::atomic<bool> m_reading{false};
    int m_readerRun = 0;                  ///< Counts the starts of the reader, under its link mutex.
    std::atomic<bool> m_connected{false}; ///< Whether the socket in the reader thread still has its peer.
    std::atomic<bool> m_lost{false};
    bool m_suspended = false; ///< The reader was stopped only because the io was closed.
    std::atomic<int> m_session{0};
    QMutex m_deviceMutex;
    OvReplyFramer m_framer; ///< The reader thread's while that runs.

    QMutex m_answerMutex;
    QWaitCondition m_answerCondition;
    bool m_answered = false;
};
