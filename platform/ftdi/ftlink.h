#pragma once

#include "platform/ftdi/ftbackend.h"
#include "platform/ftdi/ftdriver.h"

#include <QMutex>
#include <QWaitCondition>

#include <functional>

class FtEvent;
class QThread;

/// What an FT_HANDLE points to: an open channel, and the receive queue that libftdi lacks.
///
/// A pump thread fills the queue from construction until the USB fails or the link is closed.
class FtLink
{
public:
    /// \a listed is the channel as the device list showed it when it was opened.
    FtLink(std::unique_ptr<FtChannel> channel, const FtChip &chip, FtDeviceInfo listed);
    ~FtLink();

    FtChannel &channel() { return *m_channel; }
    FtChipType chipType() const { return m_listed.type; }
    const FtDeviceInfo &listed() const { return m_listed; }
    quint16 vendorId() const { return m_vendorId; }
    quint16 productId() const { return m_productId; }

    void setEvent(FtEvent *event);
    void setReadTimeout(unsigned int ms);
    FT_STATUS queued(unsigned int *count);
    FT_STATUS read(unsigned int count, QByteArray *bytes);
    FT_STATUS write(const QByteArray &bytes, unsigned int *written);
    FT_STATUS purge(bool receive, bool transmit);
    FT_STATUS close();

    /// Runs \a operation while the pump stands still.
    FT_STATUS exclusively(const std::function<FT_STATUS()> &operation);

private:
    void pump();
    void stopPump();
    void notify();

    const std::unique_ptr<FtChannel> m_channel;
    const FtDeviceInfo m_listed;
    const quint16 m_vendorId;
    const quint16 m_productId;
    std::unique_ptr<QThread> m_pump;

    QMutex m_mutex; // Guards the rest; never held during a USB transfer.
    QWaitCondition m_changed;
    QByteArray m_queue;
    FtEvent *m_event = nullptr;
    unsigned int m_readTimeoutMs = 0;
    bool m_reading = false;
    bool m_paused = false;
    bool m_stopped = false;
    bool m_failed = false;
};
