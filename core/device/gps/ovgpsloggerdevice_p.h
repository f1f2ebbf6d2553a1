#pragma once

#include "core/device/ftdi/ovthread.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/gps/ovnmea_p.h"

#include <QEvent>
#include <QIODevice>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

#include <atomic>

/// Carries one whole sentence into the logger's thread.
class OvGpsLoggerDevice::SentenceEvent : public QEvent
{
public:
    static const Type EventType;

    explicit SentenceEvent(const QByteArray &sentence)
        : QEvent(EventType)
        , sentence(sentence)
    {
    }

    const QByteArray sentence;
};

/// Carries bytes that belong to no sentence into the logger's thread.
class OvGpsLoggerDevice::ErrorEvent : public QEvent
{
public:
    static const Type EventType;

    explicit ErrorEvent(const QByteArray &bytes)
        : QEvent(EventType)
        , bytes(bytes)
    {
    }

    const QByteArray bytes;
};

/// Reads the logger's I/O device. It posts the sentences of a stream as they come; those of a file it
/// collects, and then ends.
class OvGpsLoggerDevice::IOThread : public OvThread
{
public:
    IOThread(OvGpsLoggerDevice *logger, QIODevice *io, QMutex *ioLock);
    ~IOThread() override;

    /// The thread must have ended.
    void startReading(Priority priority);
    /// Makes the thread end soon, without waiting for it.
    void stopReading();
    void stopAndWait();
    bool isReading() const { return m_running; }

    /// Waits until the file has been read, and returns its sentences.
    OvNmea::SentenceCutter::Result collectedSentences();

protected:
    void run() override;

private:
    void collectFile();
    void followStream();
    QByteArray readAvailable();
    void rest(const QDeadlineTimer &deadline);

    OvGpsLoggerDevice *const m_logger;
    QIODevice *const m_io;
    QMutex *const m_ioLock;
    std::atomic_bool m_running = false;
    QMutex m_restLock;
    QWaitCondition m_stopRequested;
    OvNmea::SentenceCutter::Result m_collected;
};

class OvGpsLoggerDevicePrivate
{
public:
    OvGpsLoggerDevicePrivate(OvGpsLoggerDevice *logger, QIODevice *device, const OvVorantixChipInformation &chip)
        : io(device)
        , thread(logger, device, &ioLock)
        , chip(chip)
    {
    }

    /// Does nothing when the I/O device is not writable.
    void write(const QByteArray &bytes);

    const QPointer<QIODevice> io;
    QMutex ioLock; ///< keeps writes and the thread's reads apart
    OvGpsLoggerDevice::IOThread thread;
    OvVorantixChipInformation chip;

    bool streaming = false;
    bool passthrough = false;
    bool dataReceived = false;
    int replayDelay = 0; ///< microseconds

    OvNmea::Versions versions;
    QMap<OvGpsLoggerSetting, int> parameters;
    OvGeoData currentRecord; ///< every sentence overwrites the fields it carries
    OvGeoData lastRecord;
    QDateTime lastRecordReceived;
};
