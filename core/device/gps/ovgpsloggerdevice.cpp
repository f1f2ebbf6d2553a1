#include "core/device/gps/ovgpsloggerdevice_p.h"

#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

namespace {

constexpr unsigned int BaudRate = 625000;
constexpr unsigned int UsbTransferSize = 1024;
constexpr int LastCommandTimeoutMs = 500;

OvVorantixChipInformation chipOfPlainDevice()
{
    return {OvVorantixChipInformation::OpenBySerial,
            QStringLiteral("00000"),
            QStringLiteral("GPS Logger"),
            OvUsb::VendorId,
            OvUsb::GpsLoggerPid,
            OvVorantixChipInformation::GpsLogger};
}

/// Attempts every step, even after one has failed.
bool configure(OvFtdiChip &chip, OvVorantixChipInformation *info)
{
    bool ok = chip.isOpen() || chip.open(QIODevice::ReadWrite);
    ok &= chip.setUSBParameters(UsbTransferSize, UsbTransferSize);
    ok &= chip.setDataCharacteristics(OvFtdiChip::EightDataBits, OvFtdiChip::TwoStopBits, OvFtdiChip::NoParity);
    ok &= chip.setFlowControl(OvFtdiChip::NoFlowControl, 0, 0);
    ok &= chip.getDeviceInfo(info);
    ok &= chip.setBaudRate(BaudRate);
    return ok;
}

/// A queued connection made by signature string looks its argument types up by name.
void registerSignalTypes()
{
    qRegisterMetaType<OvGpsLoggerSetting>();
    qRegisterMetaType<QList<int>>();
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerSignalTypes)

void OvGpsLoggerDevicePrivate::write(const QByteArray &bytes)
{
    const QMutexLocker locker(&ioLock);
    if (io && io->isWritable())
        io->write(bytes);
}

OvGpsLoggerDevice::OvGpsLoggerDevice(const OvVorantixChipInformation &chip, QObject *parent)
    : OvGpsLoggerDevice(parent, new OvFtdiChip(chip))
{
    d->chip = chip;
}

OvGpsLoggerDevice::OvGpsLoggerDevice(QObject *parent, QIODevice *io)
    : QObject(parent)
    , d(std::make_unique<OvGpsLoggerDevicePrivate>(this, io ? io : new QBuffer, chipOfPlainDevice()))
{
    if (!d->io->parent())
        d->io->setParent(this);
}

OvGpsLoggerDevice::~OvGpsLoggerDevice()
{
    d->thread.stopReading();
    setStreaming(false);
    d->thread.wait();

    // Closing drops what has not been sent, and the logger would go on streaming.
    auto *chip = qobject_cast<OvFtdiChip *>(d->io);
    if (chip && chip->isOpen())
        chip->waitForAllBytesWritten(LastCommandTimeoutMs);
    if (d->io)
        d->io->close();
}

bool OvGpsLoggerDevice::init()
{
    if (ioIsFtdi())
        return initUsbLink();

    d->thread.stopAndWait();
    if (!d->io)
        return false;
    const bool open = d->io->isOpen() || d->io->open(QIODevice::ReadOnly);
    if (open && ioIsFile() && d->io->atEnd())
        d->io->seek(0);
    d->thread.startReading(QThread::LowPriority);
    return open;
}

bool OvGpsLoggerDevice::initUsbLink()
{
    d->thread.stopAndWait();
    if (!configure(*static_cast<OvFtdiChip *>(d->io.data()), &d->chip)) {
        Q_EMIT error(tr("initialization error"));
        return false;
    }

    stopLogging();
    setStreaming(false);
    d->thread.startReading(QThread::HighPriority);
    writeSentence("$PQVX,ID\r\n");
    readCurrentPosition();
    return d->dataReceived;
}

bool OvGpsLoggerDevice::ioIsFile() const
{
    return qobject_cast<QFile *>(d->io);
}

bool OvGpsLoggerDevice::ioIsFtdi() const
{
    return qobject_cast<OvFtdiChip *>(d->io);
}

bool OvGpsLoggerDevice::isStreaming() const
{
    return d->streaming;
}

bool OvGpsLoggerDevice::passthroughMode() const
{
    return d->passthrough;
}

void OvGpsLoggerDevice::setPassthroughMode(bool enabled)
{
    d->passthrough = enabled;
}

void OvGpsLoggerDevice::setReplayDelay(int delay)
{
    d->replayDelay = delay;
}

OvVorantixChipInformation OvGpsLoggerDevice::chipinfo() const
{
    return d->chip;
}

int OvGpsLoggerDevice::hardwareVersion() const
{
    return d->versions.hardware;
}

int OvGpsLoggerDevice::firmwareVersion() const
{
    return d->versions.firmware;
}

int OvGpsLoggerDevice::protocolVersion() const
{
    return d->versions.protocol;
}

OvGeoData OvGpsLoggerDevice::lastRecord() const
{
    return d->lastRecord;
}

bool OvGpsLoggerDevice::setStreaming(bool enabled)
{
    if (enabled == d->streaming)
        return enabled;

    if (!ioIsFile())
        writeSentence(enabled ? "$PQVX,MODE,START\r\n" : "$PQVX,MODE,STOP\r\n");
    else if (enabled)
        return replayFile();
    else
        d->thread.stopReading();
    d->streaming = enabled;
    return enabled;
}

bool OvGpsLoggerDevice::replayFile()
{
    d->streaming = d->thread.isReading() || init();
    const auto [sentences, unframed] = d->thread.collectedSentences();
    if (!unframed.isEmpty())
        reportUnframed(unframed);
    if (sentences.isEmpty())
        return d->streaming;

    // A receiver may stop the replay or, during a pause, delete the logger.
    const QPointer<OvGpsLoggerDevice> alive(this);
    for (const QByteArray &sentence : sentences) {
        SentenceEvent event(sentence);
        sentenceEvent(&event);
        if (d->replayDelay > 0) {
            QThread::usleep(ulong(d->replayDelay));
            QCoreApplication::processEvents();
        }
        if (!alive || !d->streaming)
            return false;
    }
    d->streaming = false;
    return false;
}

void OvGpsLoggerDevice::playGeoData(const OvGeoData &record)
{
    d->thread.stopReading();
    const QList<QStringList> sentences = OvNmea::sentencesFor(record);
    for (const QStringList &fields : sentences)
        playSentence(fields);
}

void OvGpsLoggerDevice::playSentence(const QStringList &fields)
{
    postSentence(OvNmea::frame(fields));
}

void OvGpsLoggerDevice::postSentence(const QByteArray &sentence)
{
    QCoreApplication::postEvent(this, new SentenceEvent(sentence));
}

bool OvGpsLoggerDevice::event(QEvent *event)
{
    if (event->type() == SentenceEvent::EventType)
        sentenceEvent(static_cast<SentenceEvent *>(event));
    else if (event->type() == ErrorEvent::EventType)
        reportUnframed(static_cast<ErrorEvent *>(event)->bytes);
    else
        return QObject::event(event);
    return true;
}

void OvGpsLoggerDevice::reportUnframed(const QByteArray &bytes)
{
    Q_EMIT error(QStringLiteral("ERROR: %1").arg(QLatin1String(bytes.constData())));
}

#include "moc_ovgpsloggerdevice.cpp"
