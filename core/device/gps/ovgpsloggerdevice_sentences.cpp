#include "core/device/gps/ovgpsloggerdevice_p.h"

#include "core/ovcorelogging_p.h"

namespace {

/// Binary noise ends the text at its first zero byte.
QString asText(const QByteArray &sentence)
{
    return QString::fromLatin1(sentence.constData());
}

bool isStandardGpsType(const QByteArray &type)
{
    constexpr int typeLength = 5;
    return type.size() == typeLength && type.startsWith("GP");
}

} // namespace

void OvGpsLoggerDevice::sentenceEvent(SentenceEvent *event)
{
    Q_EMIT sentenceTransmitted(event->sentence, true);
    if (d->passthrough)
        return;

    const QByteArray sentence = QByteArray(event->sentence).replace(' ', "");
    const QByteArray type = sentence.mid(1, sentence.indexOf(',') - 1);
    const bool isProprietary = type == "PQVX";
    int result = WrongPrefix;
    if (type == "GPRMC")
        result = parseSentenceRMC(sentence, &d->currentRecord);
    else if (type == "GPGGA")
        result = parseSentenceGGA(sentence, &d->currentRecord);
    else if (isProprietary)
        result = parseProprietarySentence(sentence);
    else if (!isStandardGpsType(type))
        qCDebug(lcOvCore, "unknown sentence type: %s", type.constData());

    if (result < 0) {
        qCDebug(lcOvCore, "error while parsing %s: %d", sentence.constData(), result);
        Q_EMIT error(tr("error while parsing %1: %2; discarding %3 bytes")
                         .arg(asText(sentence), QString::number(result), QString::number(event->sentence.size())));
        return;
    }

    d->dataReceived = true;
    if (!isProprietary)
        publishGpsRecord();
}

int OvGpsLoggerDevice::parseProprietarySentence(const QByteArray &sentence)
{
    const QByteArrayList fields = sentence.split(',');
    if (fields.size() < 3) {
        Q_EMIT error(tr("found PQVX sentence without subtype"));
        return WrongPrefix;
    }

    const QByteArray &subtype = fields.at(1);
    if (subtype == "DATA") {
        const int result = parseSentenceDATA(sentence, &d->currentRecord);
        Q_EMIT sensorDataUpdate(OvGeoData(d->currentRecord));
        return result;
    }
    if (subtype == "ID")
        return OvNmea::parseVersions(sentence, d->versions);
    if (subtype == "FILELIST")
        return parseSentenceFILELIST(sentence);
    if (subtype == "FILE")
        return parseSentenceFILESTAT(sentence);
    if (subtype == "VAR")
        return parseSentenceVAR(sentence);
    if (subtype == "ERROR")
        Q_EMIT error(asText(sentence));
    return WrongPrefix;
}

void OvGpsLoggerDevice::publishGpsRecord()
{
    // A receiver that runs the event loop lets the next sentences in, so finish this one first.
    const OvGeoData record = d->currentRecord;
    d->lastRecord = record;
    d->lastRecordReceived = QDateTime::currentDateTimeUtc();
    d->currentRecord.flags = 0;
    Q_EMIT gpsRecordRead(record);
}

bool OvGpsLoggerDevice::validateNMEAchecksum(const QByteArray &sentence)
{
    return OvNmea::hasValidChecksum(sentence);
}

int OvGpsLoggerDevice::parseSentenceRMC(const QByteArray &sentence, OvGeoData *record) const
{
    return OvNmea::parseRmc(sentence, *record);
}

int OvGpsLoggerDevice::parseSentenceGGA(const QByteArray &sentence, OvGeoData *record) const
{
    return OvNmea::parseGga(sentence, *record);
}

int OvGpsLoggerDevice::parseSentenceDATA(const QByteArray &sentence, OvGeoData *record) const
{
    return OvNmea::parseSensorData(sentence, *record);
}

int OvGpsLoggerDevice::parseSentenceID(const QByteArray &sentence, int *hardware, int *firmware, int *protocol) const
{
    OvNmea::Versions versions{*hardware, *firmware, *protocol};
    const int result = OvNmea::parseVersions(sentence, versions);
    *hardware = versions.hardware;
    *firmware = versions.firmware;
    *protocol = versions.protocol;
    return result;
}

int OvGpsLoggerDevice::parseSentenceFILESTAT(const QByteArray &sentence)
{
    OvNmea::FileStatus status;
    const int result = OvNmea::parseFileStatus(sentence, status);
    if (result >= 0)
        Q_EMIT fileInfo(status.id, status.size, status.date);
    return result;
}

int OvGpsLoggerDevice::parseSentenceFILELIST(const QByteArray &sentence)
{
    OvNmea::FileList list;
    const int result = OvNmea::parseFileList(sentence, list);
    if (result >= 0)
        Q_EMIT recordedFiles(list.ids, list.nextId);
    return result;
}

int OvGpsLoggerDevice::parseSentenceVAR(const QByteArray &sentence)
{
    std::optional<OvNmea::Setting> setting;
    const int result = OvNmea::parseSetting(sentence, setting);
    if (setting) {
        d->parameters.insert(setting->key, setting->value);
        Q_EMIT parameterRead(setting->key, setting->value);
    }
    return result;
}
