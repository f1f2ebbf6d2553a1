#include "core/device/ftdi/ovftdichiplist.h"

#include "core/device/ftdi/ovftdichiplistworker.h"

OvFtdiChipList::OvFtdiChipList(QObject *parent)
    : QObject(parent)
    , m_worker(new OvFtdiChipListWorker(this))
{
    connect(m_worker, &QThread::started, this, &OvFtdiChipList::onWorkerStarted, Qt::QueuedConnection);
    connect(m_worker, &QThread::finished, this, &OvFtdiChipList::onWorkerFinished, Qt::QueuedConnection);
    connect(m_worker, &OvFtdiChipListWorker::error, this, &OvFtdiChipList::onWorkerError, Qt::QueuedConnection);
    connect(m_worker, &OvFtdiChipListWorker::entry, this, &OvFtdiChipList::onWorkerEntry, Qt::QueuedConnection);
}

int OvFtdiChipList::count() const
{
    return m_chips.size();
}

const OvVorantixChipInformation &OvFtdiChipList::at(int i) const
{
    return m_chips.at(i);
}

OvVorantixChipInformation &OvFtdiChipList::operator[](int i)
{
    return m_chips[i];
}

int OvFtdiChipList::lastError() const
{
    return m_lastError;
}

bool OvFtdiChipList::fetch()
{
    return m_worker->startSearch(QThread::HighPriority);
}

void OvFtdiChipList::onWorkerStarted()
{
    m_chips.clear();
    Q_EMIT started();
}

void OvFtdiChipList::onWorkerFinished()
{
    Q_EMIT finished();
}

void OvFtdiChipList::onWorkerError(int status)
{
    m_lastError = status;
    Q_EMIT error(status);
}

void OvFtdiChipList::onWorkerEntry(const OvVorantixChipInformation &info)
{
    m_chips.append(info);
    Q_EMIT entry(info);
}

#include "moc_ovftdichiplist.cpp"
