#pragma once

#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ftdi/ovthread.h"
#include "platform/ftdi/ftdriver.h"
#include "platform/ftdi/ftevent.h"

#include <QDir>
#include <QFile>

#include <atomic>

/// The reader or the writer of a link. It runs while its flag in the link's private part is set.
class OvFtdiIoThread : public OvThread
{
    Q_OBJECT

public:
    /// The longest that a link thread sleeps in one go.
    static constexpr int SliceMs = 250;

    explicit OvFtdiIoThread(OvFtdiChipPrivate &link)
        : m_link(link)
    {
    }

Q_SIGNALS:
    void readyRead();
    void bytesWritten(qlonglong count);
    void error(int code);

protected:
    /// Reports that the USB failed a transfer, unless either thread has already done so since the link was opened.
    void fail(FT_STATUS status);

    OvFtdiChipPrivate &m_link;
};

/// The state that a link shares with its two threads.
///
/// Who needs several mutexes takes them in the order device, transmit, receive.
class OvFtdiChipPrivate : public QObject
{
    Q_OBJECT

public:
    OvFtdiChipPrivate(OvFtdiChip *owner, bool openByIndex, int index, const QString &serial, quint16 vid, quint16 pid);
    ~OvFtdiChipPrivate() override;

    /// Starts the given threads, or those that serve a real chip.
    void createIOThreads(std::unique_ptr<OvFtdiIoThread> newReader = {},
                         std::unique_ptr<OvFtdiIoThread> newWriter = {});
    void destroyIOThreads();
    void removeEmptyMirrors();

    FT_STATUS openHandle();
    /// Whether \a status is good; any other becomes the last error.
    bool check(FT_STATUS status);

    /// Calls \a function on the handle, under the device mutex, and checks its status.
    template<typename Function, typename... Arguments>
    bool callDriver(Function function, Arguments... arguments)
    {
        if (emulated)
            return true;
        QMutexLocker lock(&deviceMutex);
        const FT_STATUS status = function(handle, arguments...);
        lock.unlock(); // A receiver of error() may use the link.
        return check(status);
    }

    /// Adds \a bytes to the receive buffer and wakes those who wait for them.
    void appendReceived(const QByteArray &bytes);
    /// Wakes those who wait for a write. Needs the transmit mutex.
    void finishWrite();
    static void mirror(QFile *file, const QByteArray &bytes);

    static QDir debug_io_log_dir;

    OvFtdiChip *const owner;
    const bool openByIndex;
    int index;
    const QString serial;
    const quint16 vendorId;
    const quint16 productId;
    bool emulated = false;
    int lastError = OvFtdiChip::NoError;

    QMutex deviceMutex; ///< Serialises the driver calls on the handle.
    FT_HANDLE handle = nullptr;

    QMutex receiveMutex;
    QByteArray receiveBuffer;
    QWaitCondition bytesReceived;
    /// The USB has failed a transfer, and does not recover until the link is opened again: once the bytes received
    /// are taken, a read answers -1. Guarded by the receive mutex.
    bool failed = false;

    QMutex transmitMutex;
    QByteArray transmitBuffer;
    bool writeInProgress = false; ///< The writer holds bytes that the driver has not yet taken.
    QWaitCondition bytesQueued;
    QWaitCondition bytesSent;

    std::atomic<bool> readerRunning{false};
    std::atomic<bool> writerRunning{false};
    FtEvent readerEvent; ///< Wakes the reader: there are bytes, or it is to end.
    FtEvent stopEvent;   ///< Ends the reader's pause after a failure.

    bool mirrorReads = false;
    bool mirrorWrites = false;
    std::unique_ptr<QFile> readMirror;  ///< The reader's while the threads run.
    std::unique_ptr<QFile> writeMirror; ///< The writer's while the threads run.

    /// As setLastError(), with the driver's own words for the failure added to the error string.
    void failWith(int code, const QString &reason);

public Q_SLOTS:
    void readyRead();
    void bytesWritten(qint64 count);
    void setLastError(int code);

private:
    void prepareMirrors();
    void checkThread(const char *slot) const;

    const Qt::HANDLE m_ownerThread = QThread::currentThreadId();
    std::unique_ptr<OvFtdiIoThread> m_reader;
    std::unique_ptr<OvFtdiIoThread> m_writer;
};
