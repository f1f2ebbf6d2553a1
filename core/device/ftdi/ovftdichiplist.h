#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/ovcore_export.h"

#include <QList>
#include <QObject>

class OvFtdiChipListWorker;

/// Searches the USB in the background and keeps every chip of our product ids, unclassified.
///
/// To find devices rather than chips, use OvVorantixDeviceList.
class OVCORE_EXPORT OvFtdiChipList : public QObject
{
    Q_OBJECT

public:
    explicit OvFtdiChipList(QObject *parent = nullptr);

    int count() const;
    const OvVorantixChipInformation &at(int i) const;
    OvVorantixChipInformation &operator[](int i);

    /// The driver status of the last error(); a new search does not reset it.
    int lastError() const;

public Q_SLOTS:
    /// Starts a search; false when one is running.
    bool fetch();

Q_SIGNALS:
    /// The list has been emptied for a new search.
    void started();
    void finished();
    /// Reports a driver status. The search goes on.
    void error(int status);
    void entry(const OvVorantixChipInformation &info);

private Q_SLOTS:
    void onWorkerStarted();
    void onWorkerFinished();
    void onWorkerError(int status);
    void onWorkerEntry(const OvVorantixChipInformation &info);

private:
    OvFtdiChipListWorker *const m_worker;
    QList<OvVorantixChipInformation> m_chips;
    int m_lastError = 0;
};
