#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/ovcore_export.h"

#include <QList>

class OvVorantixDevice;
class QHostAddress;
class QObject;

/// Opens analysers.
///
/// Every open blocks while it identifies the analyser, handling events meanwhile, and returns null when it fails. The
/// device has no parent and is the caller's to delete; it goes on to initialise itself and reports the end of that by
/// signal. Use the factory from one thread only.
class OVCORE_EXPORT OvVorantixFactory
{
public:
    /// Opens a USB analyser, or returns the device that has this chip open already. With \a mirrorIo the link's bytes
    /// are copied to the debug directory. \a receiver gets an OvVorantixConnectEvent at each stage.
    static OvVorantixDevice *openDevice(OvVorantixChipInformation info, bool mirrorIo = false,
                                        QObject *receiver = nullptr);
    /// Opens the USB analyser with this serial number.
    static OvVorantixDevice *openDevice(const QString &serial);
    /// Opens the USB analyser with this driver index.
    static OvVorantixDevice *openDevice(int index);
    /// Opens an analyser whose byte protocol is served over TCP.
    static OvVorantixDevice *openDevice(const QHostAddress &host, quint16 port);
    /// Opens the first USB analyser found.
    static OvVorantixDevice *openFirstVorantix(QObject *receiver = nullptr, bool mirrorIo = false);

    /// The devices that were opened here and still exist.
    static QList<OvVorantixDevice *> &openDevices();
    /// Takes \a device off openDevices(). Every device calls this when it is destroyed.
    static void deviceDestroyed(OvVorantixDevice *device);

    /// Whether \a a and \a b describe one chip in all fields. An unclassified chip matches any class, and a text with a
    /// channel letter matches the same text without it.
    static bool isSameChip(const OvVorantixChipInformation &a, const OvVorantixChipInformation &b);
    /// Whether a request to open \a requested means the open chip \a chip: it is the same chip, or the request names
    /// just its serial number or index.
    static bool matchesRequest(const OvVorantixChipInformation &chip, const OvVorantixChipInformation &requested);

    /// Sets the directory for the mirror files of chips that are opened from now on.
    static void setFtdiIoDebugDirectory(const QString &dir);
    /// Delivers an OvVorantixConnectEvent to \a receiver, if there is one, before it returns.
    static void sendProgressEvent(QObject *receiver, int state);

private:
    static bool eventTypeRegistered;
};
