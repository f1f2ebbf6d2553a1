#include "data/geo/ovgeodataprocessor_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/values/ovsettings.h"
#include "core/values/ovstoragelocation.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>

#include <algorithm>

namespace {

constexpr int NoStoredFile = -1;

OvGeoData inDecimalDegrees(OvGeoData record)
{
    record.latitude = float(OvGeoData::convertNmeaLatLonToDecimal(record.latitude));
    record.longitude = float(OvGeoData::convertNmeaLatLonToDecimal(record.longitude));
    return record;
}

OvGeoData withDescription(OvGeoData record)
{
    if (record.description.isEmpty()) {
        record.description =
            OvPlacemarkTable::begin(record, 'g')
            + OvPlacemarkTable::row(QStringLiteral("Altitude"), QStringLiteral("%1 m").arg(record.elevation))
            + OvPlacemarkTable::end();
    }
    return record;
}

/// \a text as one line of a length that a message can show: the logger quotes what it could not read, which may be
/// a whole file, and a sentence with its line end.
QString shortened(const QString &text)
{
    constexpr int longest = 200;
    const QString line = text.simplified();
    return line.size() <= longest ? line : line.left(longest) + QChar(0x2026);
}

/// Only the logger measures the air pressure, so it tells the logger's records from plain positions.
bool hasSensorData(const OvGeoData &record)
{
    return record.barometer != 0.0f;
}

OvSweepProcessor::PeakSuppressionMode configuredSuppression(const OvVorantixDevice &device)
{
    const bool lowFrequencyLine = device.isDeviceType(VorantixZL);
    const struct
    {
        const char *key;
        bool applies;
        OvSweepProcessor::PeakSuppressionMode mode;
    } choices[] = {
        {"SweepProcessor/PeakSuppressionCustom", true, OvSweepProcessor::SuppressCustomPeaks},
        {"SweepProcessor/PeakSuppressionZL", lowFrequencyLine, OvSweepProcessor::SuppressZLPeaks},
        {"SweepProcessor/PeakSuppression20", !lowFrequencyLine, OvSweepProcessor::Suppress20MHzPeaks},
        {"SweepProcessor/PeakSuppression10", !lowFrequencyLine, OvSweepProcessor::Suppress10MHzPeaks},
    };
    for (const auto &choice : choices) {
        if (choice.applies && OvSettings::value(QLatin1String(choice.key), false).toBool())
            return choice.mode;
    }
    return OvSweepProcessor::SuppressionDisabled;
}

void applySuppressionSettings(OvReplayProcessor &replay)
{
    const QString name = OvSettings::value(QStringLiteral("SweepProcessor/PeakSuppressionFile")).toString();
    if (!name.isEmpty()) {
        const QString path = OvStorageLocation::dataFilename(name, true);
        if (QFile::exists(path))
            replay.setPeakSuppression(path, true);
    }
    replay.setPeakSuppression(configuredSuppression(*replay.device()));
}

} // namespace

void OvGeoDataProcessorPrivate::addWaypoint(OvGeoData record)
{
    waypoints.insert(withDescription(std::move(record)));
}

OvGeoDataProcessor::OvGeoDataProcessor(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<OvGeoDataProcessorPrivate>())
{
    // As a child the timer follows the processor into another thread.
    d->streamTimer.setParent(this);
    d->streamTimer.setSingleShot(true);
    connect(&d->streamTimer, &QTimer::timeout, this, &OvGeoDataProcessor::finishNmeaProcessing);
}

OvGeoDataProcessor::~OvGeoDataProcessor() = default;

bool OvGeoDataProcessor::loadStoredNmeaContent(const QString &path, int timeoutMs)
{
    const QPointer<QFile> file(new QFile(path));
    if (loadStoredNmeaContent(new OvGpsLoggerDevice(this, file), NoStoredFile, timeoutMs))
        return true;
    if (file && file->error() != QFileDevice::NoError)
        d->nmeaError = QStringLiteral("%1: %2").arg(path, file->errorString());
    return false;
}

bool OvGeoDataProcessor::loadStoredNmeaContent(OvGpsLoggerDevice *device, int file, int timeoutMs)
{
    d->nmeaError.clear();
    if (!device) {
        d->nmeaError = tr("No logger was given");
        return false;
    }

    connect(device, &OvGpsLoggerDevice::gpsRecordRead, this, &OvGeoDataProcessor::addNmeaRecord, Qt::UniqueConnection);
    if (!device->init()) {
        d->nmeaError = tr("The logger could not be initialised");
        if (device->parent() == this)
            device->deleteLater();
        return false;
    }

    // What the logger reports of this load goes to the caller, who may not know the logger.
    QObject load;
    int positions = 0;
    int sentences = 0;
    QString firstError;
    // A receiver without a fix sends void ones, which are stored but give no position.
    connect(device, &OvGpsLoggerDevice::gpsRecordRead, &load,
            [&](const OvGeoData &record) { positions += record.hasPosition() ? 1 : 0; });
    connect(device, &OvGpsLoggerDevice::sentenceTransmitted, &load,
            [&](const QByteArray &, bool fromDevice) { sentences += fromDevice ? 1 : 0; });
    connect(device, &OvGpsLoggerDevice::error, &load, [&](const QString &message) {
        if (firstError.isEmpty())
            firstError = message;
    });

    // Not before init(): a USB logger handles events there, and the load could end before it has begun.
    d->streamTimer.start(std::max(timeoutMs, 0));
    const QPointer<OvGeoDataProcessor> alive(this);
    const bool fromFile = device->ioIsFile();
    if (file > 0)
        device->loadFile(file);
    if (fromFile)
        device->setStreaming(true);
    if (alive && d->streamTimer.isActive()) {
        QEventLoop loop;
        connect(this, &OvGeoDataProcessor::nmeaProcessingFinished, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // A file that gives nothing is either empty or could not be read, which a live logger's silence
    // does not tell.
    if (!alive || !fromFile || positions > 0 || (sentences == 0 && firstError.isEmpty()))
        return true;
    d->nmeaError = firstError.isEmpty() ? tr("The log holds no position")
                                        : tr("No position could be read from the log: %1").arg(shortened(firstError));
    return false;
}

QString OvGeoDataProcessor::nmeaErrorString() const
{
    return d->nmeaError;
}

void OvGeoDataProcessor::addNmeaRecord(OvGeoData record)
{
    if (d->streamTimer.isActive())
        d->streamTimer.start();
    d->addWaypoint(inDecimalDegrees(std::move(record)));
    Q_EMIT nmeaRecordProcessed();
}

void OvGeoDataProcessor::finishNmeaProcessing()
{
    d->streamTimer.stop();
    const QList<OvGpsLoggerDevice *> loggers = findChildren<OvGpsLoggerDevice *>();
    for (OvGpsLoggerDevice *logger : loggers)
        logger->deleteLater();
    Q_EMIT nmeaProcessingFinished();
}

bool OvGeoDataProcessor::processZdrData(OvZdrDocument *document)
{
    if (!document || document->sweepCount() < 1)
        return false;

    auto *replay = new OvReplayProcessor(document, this, true);
    applySuppressionSettings(*replay);
    connect(replay, &OvSweepProcessor::gpsData, this, &OvGeoDataProcessor::addNmeaRecord);
    connect(replay, &OvSweepProcessor::sweepFinished, this, &OvGeoDataProcessor::addSweep);
    connect(replay, &OvReplayProcessor::playbackStopped, this, &OvGeoDataProcessor::zdrFinished);
    replay->startPlayback();
    d->zdrRunning = true;
    return true;
}

void OvGeoDataProcessor::addSweep(OvSweep &sweep)
{
    const OvGeoData position = sweep.geoData();
    if (!position.isEmpty())
        sweep.setGeoData(withDescription(inDecimalDegrees(position)));
    Q_EMIT sweepLoaded(sweep);
    d->sweeps.append(sweep);
}

void OvGeoDataProcessor::zdrFinished(bool status)
{
    d->zdrRunning = false;
    Q_EMIT zdrProcessingFinished(status);
}

bool OvGeoDataProcessor::hasGeoData() const
{
    return !d->waypoints.isEmpty();
}

OvGeoData *OvGeoDataProcessor::findWaypoint(const QDateTime &start, const QDateTime &stop, int toleranceMs) const
{
    return d->waypoints.find(start, stop, toleranceMs);
}

int OvGeoDataProcessor::assignWaypoints(int toleranceMs)
{
    int positioned = 0;
    // By index: a progress dialog handles events, which may bring further sweeps.
    for (int i = 0; i < d->sweeps.size(); ++i) {
        Q_EMIT assigningSweepWaypoint(i, d->sweeps.size());

        OvSweep &sweep = d->sweeps[i];
        const OvGeoData own = sweep.geoData();
        if (own.isEmpty() || !hasSensorData(own)) {
            // The void fixes of a receiver are stored as waypoints too, but place nothing.
            const OvGeoData *waypoint = findWaypoint(sweep.startTime(), sweep.stopTime(), toleranceMs);
            if (waypoint && waypoint->hasPosition() && (own.isEmpty() || hasSensorData(*waypoint)))
                sweep.setGeoData(*waypoint);
        }
        if (!sweep.geoData().isEmpty())
            ++positioned;
    }
    return positioned;
}

#include "moc_ovgeodataprocessor.cpp"
