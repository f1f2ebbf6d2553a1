#pragma once

#include "core/device/ftdi/ovthread.h"
#include "core/device/ftdi/ovvorantixchipinformation.h"

#include <QList>
#include <QMutex>

#include <atomic>

/// Asks the driver, in a thread of its own, for the attached chips. Each start() is one search.
class OVCORE_EXPORT OvFtdiChipListWorker : public OvThread
{
    Q_OBJECT

public:
    explicit OvFtdiChipListWorker(QObject *parent = nullptr);
    ~OvFtdiChipListWorker() override;

    /// The product ids of the next search. None means all of ovrenta_usb_pid_list.
    void setProductIds(const QList<unsigned int> &productIds);
    /// Starts a search; false when one is running.
    bool startSearch(Priority priority);
    /// Ends the running search before its next chip.
    void stopSearch();

Q_SIGNALS:
    /// Reports a driver status. The search goes on with the next chip or product id.
    void error(int status);
    /// Reports one unclassified chip or channel.
    void entry(const OvVorantixChipInformation &info);

protected:
    void run() override;

private:
    void runForPid(unsigned int pid);
    void reportChip(unsigned int index, unsigned int pid);
    bool check(unsigned int status);

    QMutex m_mutex;
    QList<unsigned int> m_productIds;
    std::atomic<bool> m_continue{true};
};
