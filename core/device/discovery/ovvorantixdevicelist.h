#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/ovcore_export.h"

#include <QList>
#include <QObject>

#include <memory>

class OvVorantixDeviceFilter;

/// Searches the USB in the background for analysers, preamplifiers and GPS loggers.
///
/// A fetch() emits started(), entry() for each chip that the filter accepts, and finished().
class OVCORE_EXPORT OvVorantixDeviceList : public QObject
{
    Q_OBJECT

public:
    /// Starts with a filter that accepts everything, and stops at the first match.
    explicit OvVorantixDeviceList(QObject *parent = nullptr);
    ~OvVorantixDeviceList() override;

    /// Takes ownership of \a filter and deletes the previous one. Null filters nothing.
    void setDeviceFilter(OvVorantixDeviceFilter *filter);
    /// Whether the first accepted chip ends the search. Chips found meanwhile are still reported.
    void setStopAtFirstMatch(bool stop);

    int count() const;
    const OvVorantixChipInformation &at(int i) const;
    OvVorantixChipInformation &operator[](int i);
    operator QList<OvVorantixChipInformation>() const;

    /// The driver status of the last error(); a new search does not reset it.
    int lastError() const;

public Q_SLOTS:
    /// Starts a search; false when one is running.
    bool fetch();
    /// Spends up to half of \a timeout (ms) on pending events and up to half on waiting for the
    /// search; true when that has ended. Its last signals may still be on their way.
    bool wait(int timeout = 5000);

Q_SIGNALS:
    void started();
    void finished();
    /// Reports a driver status. The search goes on.
    void error(int status);
    void entry(const OvVorantixChipInformation &info);

private Q_SLOTS:
    void onWorkerStarted();
    void onWorkerFinished();
    void onWorkerError(int status);
    void onWorkerEntry(OvVorantixChipInformation info);

private:
    struct Private;
    const std::unique_ptr<Private> d;
};
