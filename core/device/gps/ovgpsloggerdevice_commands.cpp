#include "core/device/gps/ovgpsloggerdevice_p.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

QByteArray filled(const char *pattern, qint64 number)
{
    return QString::fromLatin1(pattern).arg(number).toLatin1();
}

} // namespace

void OvGpsLoggerDevice::writeSentence(const QByteArray &sentence)
{
    Q_EMIT sentenceTransmitted(sentence, false);

    QByteArray framed = sentence;
    if (!framed.endsWith(OvNmea::LineEnd))
        framed.append(OvNmea::LineEnd);
    if (!framed.startsWith(OvNmea::SentenceStart))
        framed.prepend(OvNmea::SentenceStart);
    d->write(framed);
}

OvGeoData OvGpsLoggerDevice::readCurrentPosition(int msTimeout, int maxAge)
{
    const QPointer<OvGpsLoggerDevice> alive(this);
    if (ioIsFile() && !d->thread.collectedSentences().sentences.isEmpty())
        setStreaming(true);
    if (alive && !d->streaming)
        d->write("$PQVX,MODE,READONE\r\n");

    const QDateTime oldestAccepted = QDateTime::currentDateTimeUtc().addSecs(-qint64(maxAge));
    const auto isFresh = [&] { return d->lastRecordReceived.isValid() && d->lastRecordReceived >= oldestAccepted; };
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(qMax(msTimeout, 0));
    while (alive && !isFresh() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return alive ? d->lastRecord : OvGeoData();
}

void OvGpsLoggerDevice::setParameter(OvGpsLoggerSetting key, int value)
{
    if (const char *name = OvNmea::keyword(key)) {
        const QByteArray text = value == QueryParameterValue ? QByteArray("?") : QByteArray::number(value);
        writeSentence(QByteArray("$PQVX,VAR,") + name + ',' + text + OvNmea::LineEnd);
    }
}

int OvGpsLoggerDevice::parameterValue(OvGpsLoggerSetting key) const
{
    return d->parameters.value(key, QueryParameterValue);
}

void OvGpsLoggerDevice::reset(bool hard)
{
    writeSentence("$PQVX,RESET,RUN\r\n");
    if (hard)
        writeSentence("$PQVX,RESET,FLASH\r\n");
}

void OvGpsLoggerDevice::stopLogging()
{
    writeSentence("$PQVX,FILE,STOP\r\n");
}

void OvGpsLoggerDevice::listFiles(int startId)
{
    if (ioIsFile())
        postSentence("$PQVX,FILELIST,,1,,,,,,,\r\n");
    else
        writeSentence(filled("$PQVX,FILE,LIST,%1\r\n", startId));
}

void OvGpsLoggerDevice::getFileStats(int fileId)
{
    if (ioIsFile()) {
        const QMutexLocker locker(&d->ioLock);
        postSentence(filled("$PQVX,FILE,STAT,1,%1,,\r\n", d->io->size()));
    } else {
        writeSentence(filled("PQVX,FILE,STAT,%1", fileId));
    }
}

void OvGpsLoggerDevice::loadFile(int fileId)
{
    setStreaming(false);
    if (!ioIsFile()) {
        writeSentence(filled("$PQVX,FILE,DUMP,%1\r\n", fileId));
        return;
    }

    d->thread.stopAndWait();
    if (d->io->isOpen())
        d->io->seek(0);
    init();
}

void OvGpsLoggerDevice::deleteFile(int fileId)
{
    writeSentence(filled("$PQVX,FILE,DEL,%1\r\n", fileId));
}
