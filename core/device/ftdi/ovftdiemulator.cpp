#include "core/device/ftdi/ovftdiemulator.h"

#include "core/device/ftdi/ovemulatedanalyser_p.h"
#include "core/device/ftdi/ovftdichip_p.h"

#include <QElapsedTimer>

namespace {

/// Keeps reminding the host of replies that it has not read.
class OvFtdiEmulatorReader : public OvFtdiIoThread
{
public:
    using OvFtdiIoThread::OvFtdiIoThread;

private:
    static constexpr int ReminderMs = 100;

    void run() override
    {
        while (m_link.readerRunning) {
            announceReplies();
            m_link.readerEvent.wait(ReminderMs);
        }
    }

    void announceReplies()
    {
        const QMutexLocker lock(&m_link.receiveMutex);
        if (m_link.receiveBuffer.isEmpty())
            return;
        m_link.bytesReceived.wakeAll();
        Q_EMIT readyRead();
    }
};

/// Runs the emulated analyser: answers the host's commands and sweeps.
class OvFtdiEmulatorWriter : public OvFtdiIoThread
{
public:
    using OvFtdiIoThread::OvFtdiIoThread;

private:
    void run() override
    {
        m_sinceSweep.start();
        const QMutexLocker lock(&m_link.transmitMutex);
        while (m_link.writerRunning) {
            if (!m_link.transmitBuffer.isEmpty())
                answerCommands();
            if (msUntilSweep() <= 0) {
                m_sinceSweep.restart();
                reply(m_analyser.sweep());
            }
            m_link.bytesQueued.wait(&m_link.transmitMutex, QDeadlineTimer(qBound<qint64>(1, msUntilSweep(), SliceMs)));
        }
        m_link.finishWrite();
    }

    qint64 msUntilSweep() const
    {
        return m_analyser.isStreaming() ? m_analyser.sweepIntervalMs() - m_sinceSweep.elapsed() : SliceMs;
    }

    void answerCommands()
    {
        QByteArray &input = m_link.transmitBuffer;
        int consumed = 0;
        while (consumed < input.size()) {
            const auto outcome = m_analyser.processInput(input.constData() + consumed, input.size() - consumed);
            reply(outcome.reply);
            if (outcome.error != OvFtdiChip::NoError)
                Q_EMIT error(outcome.error);
            if (outcome.consumed == 0)
                break;
            consumed += outcome.consumed;
        }
        OvFtdiChipPrivate::mirror(m_link.writeMirror.get(), input.left(consumed));
        input.remove(0, consumed);
        m_link.finishWrite();
        Q_EMIT bytesWritten(consumed);
    }

    void reply(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        m_link.appendReceived(bytes);
        m_link.readerEvent.set();
    }

    OvEmulatedAnalyser m_analyser;
    QElapsedTimer m_sinceSweep;
};

} // namespace

OvFtdiEmulator::OvFtdiEmulator(const OvVorantixChipInformation &info, QObject *parent)
    : OvFtdiChip(info.serial, info.vendorId, info.productId, parent)
{
    d->index = info.index;
    d->emulated = true;
}

OvFtdiEmulator::~OvFtdiEmulator()
{
    OvFtdiEmulator::close();
}

bool OvFtdiEmulator::open(OpenMode mode)
{
    if (isOpen())
        return false;
    OvFtdiEmulator::purge(true, true);
    d->createIOThreads(std::make_unique<OvFtdiEmulatorReader>(*d), std::make_unique<OvFtdiEmulatorWriter>(*d));
    return QIODevice::open(mode | Unbuffered);
}

void OvFtdiEmulator::close()
{
    QIODevice::close();
    d->destroyIOThreads();
    d->removeEmptyMirrors();
}

bool OvFtdiEmulator::getDeviceInfo(OvVorantixChipInformation *info)
{
    *info = {d->index,    d->serial,    QStringLiteral("EMULATOR"),
             d->vendorId, d->productId, OvVorantixChipInformation::Analyser};
    return true;
}

bool OvFtdiEmulator::purge(bool transmit, bool receive)
{
    if (transmit) {
        const QMutexLocker lock(&d->transmitMutex);
        d->transmitBuffer.clear();
    }
    if (receive) {
        const QMutexLocker lock(&d->receiveMutex);
        d->receiveBuffer.clear();
    }
    return true;
}

#include "moc_ovftdiemulator.cpp"
