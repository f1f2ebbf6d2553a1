/*
 * Runs the chip search in a worker thread and republishes its findings in the list's own thread.
 * The worker's signals arrive queued, so the event loop has to run before results appear. Each
 * chip is classified, then filtered, then stored and reported; the handling of the worker's start
 * empties the list of the search before.
 */
#include "core/device/discovery/ovvorantixdevicelist.h"

#include "core/device/discovery/ovvorantixdevicefilter.h"
#include "core/device/ftdi/ovftdichiplistworker.h"
#include "core/device/ovhardwareids.h"

#include <QCoreApplication>

namespace {

using Chip = OvVorantixChipInformation;

Chip::ChipClass classify(const Chip &chip)
{
    const QString &description = chip.description;
    const bool channelA = description.endsWith(QLatin1String(" A"));
    const bool preamp = description.startsWith(QLatin1String("Preamp"));

    // The product id is tried first. A case that breaks goes on to the description test after the
    // switch: AnalyserPid without "vorantix" but with "K5" in the text still becomes K5Analyser.
    switch (chip.productId) {
    case OvUsb::GpsLoggerPid:
        if (channelA && description.contains(QLatin1String("GPS")))
            return Chip::GpsLogger;
        break;
    case OvUsb::DualChannelPreampPid:
        if (preamp && channelA)
            return Chip::Preamplifier;
        break;
    case OvUsb::SingleChannelPreampPid:
        if (preamp)
            return Chip::Preamplifier;
        break;
    case OvUsb::K5Pid:
        return Chip::K5Analyser;
    case OvUsb::AnalyserPid:
    case OvUsb::Zuk4Pid:
        if (description.contains(QLatin1String("vorantix"), Qt::CaseInsensitive))
            return Chip::Analyser;
        break;
    }
    return description.contains(QLatin1String("K5")) ? Chip::K5Analyser : Chip::Unclassified;
}

bool isUnusedSecondChannel(const Chip &chip)
{
    // A B channel that did get a class, as one with K5Pid does, is kept.
    return chip.chipClass == Chip::Unclassified && chip.description.endsWith(QLatin1String(" B"));
}

} // namespace

struct OvVorantixDeviceList::Private
{
    OvFtdiChipListWorker worker;
    QList<Chip> chips;
    std::unique_ptr<OvVorantixDeviceFilter> filter = std::make_unique<OvVorantixDeviceFilter>(true, true, true, false);
    bool stopAtFirstMatch = true;
    int lastError = 0;
};

OvVorantixDeviceList::OvVorantixDeviceList(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    const OvFtdiChipListWorker *worker = &d->worker;
    // QThread emits started() and finished() from the new thread; queueing runs the slots in this
    // object's thread instead.
    connect(worker, &QThread::started, this, &OvVorantixDeviceList::onWorkerStarted, Qt::QueuedConnection);
    connect(worker, &QThread::finished, this, &OvVorantixDeviceList::onWorkerFinished, Qt::QueuedConnection);
    connect(worker, &OvFtdiChipListWorker::error, this, &OvVorantixDeviceList::onWorkerError, Qt::QueuedConnection);
    connect(worker, &OvFtdiChipListWorker::entry, this, &OvVorantixDeviceList::onWorkerEntry, Qt::QueuedConnection);
}

OvVorantixDeviceList::~OvVorantixDeviceList() = default;

void OvVorantixDeviceList::setDeviceFilter(OvVorantixDeviceFilter *filter)
{
    // Resetting to the pointer already held would delete the filter that is to be kept.
    if (filter != d->filter.get())
        d->filter.reset(filter);
    d->worker.setProductIds(filter ? filter->productIds() : QList<unsigned int>());
}

void OvVorantixDeviceList::setStopAtFirstMatch(bool stop)
{
    d->stopAtFirstMatch = stop;
}

int OvVorantixDeviceList::count() const
{
    return d->chips.size();
}

const OvVorantixChipInformation &OvVorantixDeviceList::at(int i) const
{
    return d->chips.at(i);
}

OvVorantixChipInformation &OvVorantixDeviceList::operator[](int i)
{
    return d->chips[i];
}

int OvVorantixDeviceList::lastError() const
{
    return d->lastError;
}

OvVorantixDeviceList::operator QList<OvVorantixChipInformation>() const
{
    return d->chips;
}

bool OvVorantixDeviceList::fetch()
{
    return d->worker.startSearch(QThread::LowPriority);
}

bool OvVorantixDeviceList::wait(int timeout)
{
    // The default of 5000 gives 2500 ms to each half. Without the floor a timeout of -2 would give
    // -1, which QDeadlineTimer takes as no limit.
    const int half = qMax(0, timeout / 2);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, half);
    return d->worker.wait(QDeadlineTimer(half));
}

void OvVorantixDeviceList::onWorkerStarted()
{
    d->chips.clear();
    Q_EMIT started();
}

void OvVorantixDeviceList::onWorkerFinished()
{
    Q_EMIT finished();
}

void OvVorantixDeviceList::onWorkerError(int status)
{
    d->lastError = status;
    Q_EMIT error(status);
}

void OvVorantixDeviceList::onWorkerEntry(OvVorantixChipInformation info)
{
    // The class has to be set first, as both the second-channel test and receivers of entry() read
    // it.
    info.chipClass = classify(info);
    if (isUnusedSecondChannel(info) || (d->filter && !d->filter->checkDevice(info)))
        return;

    d->chips.append(info);
    // The stop is requested before entry() is emitted, so slow receivers do not delay it.
    if (d->stopAtFirstMatch)
        d->worker.stopSearch();
    Q_EMIT entry(info);
}

#include "moc_ovvorantixdevicelist.cpp"
