/*
 * Turns a chip description or a network address into an identified device. A USB open first looks
 * for a matching open device, then opens the chip, moves to the K5 channel where needed,
 * configures the link and silences the analyser. Both USB and TCP opens end in commission(), which
 * settles the line from two checks, lists the device and asks for its files. Until then unique
 * pointers hold the chip or device, so an early return of null cleans up. The shared device list
 * is what later opens search.
 */
#include "core/device/discovery/ovvorantixfactory.h"

#include "core/device/discovery/ovvorantixconnectevent.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/ovcorelogging_p.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr unsigned char LatencyMs = 1;
constexpr unsigned int UsbTransferSize = 8192;
constexpr unsigned int BaudRate = 921600;
constexpr int K5AnalyserInterface = 1;
constexpr int SilenceTimeoutMs = 1000;
constexpr int TypeCheckTimeoutMs = 1000;
constexpr int ConnectTimeoutMs = 3000;

using DevicePointer = std::unique_ptr<OvGenericVorantixDevice>;
using ChipPointer = std::unique_ptr<OvFtdiChip>;

// A zero leaves that id open, since matchesRequest() skips the comparison for it.
struct UsbPid
{
    quint16 vendorId = 0;
    quint16 productId = 0;
};

// Holds plain pointers and owns none of them; deviceDestroyed() takes an entry out when its device
// goes.
Q_GLOBAL_STATIC(QList<OvVorantixDevice *>, deviceList)

OvVorantixChipInformation analyserAt(int index, UsbPid ids = {})
{
    OvVorantixChipInformation info;
    info.index = index;
    info.vendorId = ids.vendorId;
    info.productId = ids.productId;
    info.chipClass = OvVorantixChipInformation::Analyser;
    return info;
}

/// Whether two texts are equal, or one is the other with \a separator and a channel letter added.
bool matchesUpToChannel(const QString &a, const QString &b, QLatin1String separator)
{
    const auto namesChannel = [](const QString &text) {
        return text.endsWith(QLatin1Char('A')) || text.endsWith(QLatin1Char('B'));
    };
    // When both texts or neither end in A or B, they have to be equal. Otherwise the letter is cut
    // off and the rest compared: with a space as separator, "X A" becomes "X ", which equals "X"
    // plus the separator.
    if (namesChannel(a) == namesChannel(b))
        return a == b;
    return namesChannel(a) ? a.chopped(1) == b + separator : b.chopped(1) == a + separator;
}

OvVorantixDevice *findOpenDevice(const OvVorantixChipInformation &requested)
{
    for (OvVorantixDevice *const device : qAsConst(*deviceList)) {
        // The chip information of a TCP device is made up, and looks like that of the first USB chip.
        if (!device->isDeviceType(VorantixTcpLink) && OvVorantixFactory::matchesRequest(device->chipinfo(), requested))
            return device;
    }
    return nullptr;
}

bool openChip(OvFtdiChip &chip, bool mirrorIo)
{
    chip.setIoMirroring(mirrorIo, mirrorIo);
    return chip.open(QIODevice::ReadWrite);
}

/// Opens \a chip, or the channel of it on which the analyser listens. Null when that fails or the chip is a foreign
/// one.
ChipPointer openAnalyserChannel(ChipPointer chip, bool mirrorIo)
{
    if (!openChip(*chip, mirrorIo))
        return nullptr;

    OvVorantixChipInformation reported;
    // A chip that opens but gives no information is used as it is, without the two tests below.
    if (!chip->getDeviceInfo(&reported))
        return chip;
    // This is a lower bound: an id below the smallest listed one is refused.
    if (reported.productId < *std::min_element(std::begin(ovrenta_usb_pid_list), std::end(ovrenta_usb_pid_list)))
        return nullptr;
    if (reported.index != 0 || !reported.description.contains(QLatin1String("K5")))
        return chip;

    // The assignment deletes the first chip object before the new one is opened, so the two
    // channels are not held open together by this function.
    chip = std::make_unique<OvFtdiChip>(K5AnalyserInterface, reported.vendorId, reported.productId);
    return openChip(*chip, mirrorIo) ? std::move(chip) : nullptr;
}

void configureLink(OvFtdiChip &chip)
{
    // The latency timer makes the chip pass on a partly filled buffer after this time, so short
    // answers do not wait for more data.
    chip.setLatencyTime(LatencyMs);
    chip.setChars(0, 0, 0, 0);
    chip.setUSBParameters(UsbTransferSize, UsbTransferSize);
    chip.setBaudRate(BaudRate);
}

/// Stops an analyser that is still measuring for an earlier user.
void silence(OvFtdiChip &chip)
{
    using namespace OvProtocol;
    // The order matters: the commands have to be written out before the purge, and the purge has
    // to come before identification, which could otherwise meet leftover measurement data.
    chip.write(setVariableCommand(OvVar::UsbMeasurementData, 0.0f) + command(NoOperation) + command(Logout));
    chip.waitForAllBytesWritten(SilenceTimeoutMs);
    chip.purge(true, true);
}

/// The line that the two checks allow, or none when they contradict each other.
VorantixDeviceType settledLine(VorantixDeviceType byVariables, VorantixDeviceType byChip, bool overUsb)
{
    // Relies on the enum order: a type names a line when it is greater than VorantixAny.
    const auto namesLine = [](VorantixDeviceType type) { return type > VorantixAny; };
    // Over TCP the chip information is made up, so there the variables decide.
    if (byChip == VorantixK5)
        return overUsb ? VorantixK5 : byVariables;
    if (!namesLine(byChip) || byChip == byVariables)
        return byVariables;
    if (!namesLine(byVariables))
        return byChip;
    // Two different named lines are accepted for one pair alone: ZUK4 by chip with ZU by variables
    // gives ZU. ZU by chip with ZL by variables gives VorantixNone, and commission() then deletes
    // the device.
    return byChip == VorantixZUK4 && byVariables == VorantixZU ? VorantixZU : VorantixNone;
}

/// Gives \a device its line, starts its initialisation and lists it. Deletes a device that does not tell what it is.
OvVorantixDevice *commission(DevicePointer device, QObject *receiver)
{
    if (!device->isVerified())
        return nullptr;

    const auto byVariables = VorantixDeviceType(device->checkTypeByVariables(TypeCheckTimeoutMs));
    const VorantixDeviceType byChip = device->checkTypeByChipinfo();
    OvVorantixFactory::sendProgressEvent(receiver, OvVorantixConnectEvent::LineChecked);

    const VorantixDeviceType line = settledLine(byVariables, byChip, device->isDeviceType(VorantixUsbLink));
    qCDebug(lcOvCore, "vorantix ID: var=%d, info=%d, final=%d", byVariables, byChip, line);
    if (line == VorantixNone)
        return nullptr;
    device->setType(line);
    // Nothing below returns early, so a listed device is always released to the caller and not
    // deleted here.
    deviceList->append(device.get());

    if (device->isInitialized()) {
        OvVorantixFactory::sendProgressEvent(receiver, OvVorantixConnectEvent::Initialized);
    } else {
        device->readFile(OvDeviceFile::SignalFactor);
        device->readFile(OvDeviceFile::DeviceInformation);
        device->readFile(OvDeviceFile::Calibration);
    }
    // Wanted in both cases, also when the device was initialised already.
    device->readFile(OvDeviceFile::CalibrationDate);
    return device.release();
}

} // namespace

bool OvVorantixFactory::eventTypeRegistered = false;

OvVorantixDevice *OvVorantixFactory::openDevice(OvVorantixChipInformation info, bool mirrorIo, QObject *receiver)
{
    // Has to happen before the first progress event, because the event's constructor reads
    // eventType.
    if (!eventTypeRegistered) {
        OvVorantixConnectEvent::eventType = QEvent::registerEventType();
        eventTypeRegistered = true;
    }
    sendProgressEvent(receiver, OvVorantixConnectEvent::OpenRequested);
    // A device that is open already comes back after the OpenRequested event alone, and mirrorIo
    // has no effect on it.
    if (OvVorantixDevice *const device = findOpenDevice(info))
        return device;

    auto chip = std::make_unique<OvFtdiChip>(info);
    sendProgressEvent(receiver, OvVorantixConnectEvent::ChipCreated);

    chip = openAnalyserChannel(std::move(chip), mirrorIo);
    if (!chip)
        return nullptr;
    sendProgressEvent(receiver, OvVorantixConnectEvent::ChipOpened);

    configureLink(*chip);
    silence(*chip);
    sendProgressEvent(receiver, OvVorantixConnectEvent::LinkConfigured);

    auto device = std::make_unique<OvGenericVorantixDevice>(chip.release(), nullptr, VorantixNone, false);
    sendProgressEvent(receiver, OvVorantixConnectEvent::DeviceCreated);
    return commission(std::move(device), receiver);
}

OvVorantixDevice *OvVorantixFactory::openDevice(const QString &serial)
{
    OvVorantixChipInformation info = analyserAt(OvVorantixChipInformation::OpenBySerial);
    info.serial = serial;
    return openDevice(info);
}

OvVorantixDevice *OvVorantixFactory::openDevice(int index)
{
    return openDevice(analyserAt(index));
}

OvVorantixDevice *OvVorantixFactory::openDevice(const QHostAddress &host, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, port);
    // Blocks for up to three seconds; on failure the unique pointer deletes the socket.
    if (!socket->waitForConnected(ConnectTimeoutMs)) {
        qCWarning(lcOvCore, "failed to connect socket!");
        return nullptr;
    }
    // Turns off the collecting of small packets, so that short commands leave at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The null receiver means that a TCP open sends no progress events.
    return commission(std::make_unique<OvGenericVorantixDevice>(socket.release(), nullptr, VorantixNone, false),
                      nullptr);
}

OvVorantixDevice *OvVorantixFactory::openFirstVorantix(QObject *receiver, bool mirrorIo)
{
    // Each product id is tried at index 0 and the first success ends the search. A failed open
    // gives null, which the cast passes on, so the loop continues. An analyser opened earlier can
    // be returned again, as openDevice() finds it in the list.
    for (const quint16 productId : {OvUsb::AnalyserPid, OvUsb::K5Pid, OvUsb::Zuk4Pid}) {
        OvVorantixDevice *const device = openDevice(analyserAt(0, {OvUsb::VendorId, productId}), mirrorIo, receiver);
        if (qobject_cast<OvGenericVorantixDevice *>(device))
            return device;
    }
    return nullptr;
}

QList<OvVorantixDevice *> &OvVorantixFactory::openDevices()
{
    return *deviceList;
}

void OvVorantixFactory::deviceDestroyed(OvVorantixDevice *device)
{
    // A device with static storage may outlive the list.
    if (deviceList.exists())
        deviceList->removeAll(device);
}

bool OvVorantixFactory::isSameChip(const OvVorantixChipInformation &a, const OvVorantixChipInformation &b)
{
    // Index and ids have to be equal here, zeros included; it is matchesRequest() that reads a
    // zero id as open.
    const bool classesMatch = a.chipClass == b.chipClass || a.chipClass == OvVorantixChipInformation::Unclassified
                              || b.chipClass == OvVorantixChipInformation::Unclassified;
    return a.index == b.index && a.vendorId == b.vendorId && a.productId == b.productId && classesMatch
           && matchesUpToChannel(a.description, b.description, QLatin1String(" "))
           && matchesUpToChannel(a.serial, b.serial, QLatin1String());
}

bool OvVorantixFactory::matchesRequest(const OvVorantixChipInformation &chip,
                                       const OvVorantixChipInformation &requested)
{
    if (isSameChip(chip, requested))
        return true;
    if (requested.vendorId != 0 && requested.vendorId != chip.vendorId)
        return false;
    if (requested.productId != 0 && requested.productId != chip.productId)
        return false;
    // A negative index asks by serial number, and the serial has to match exactly.
    if (requested.index < 0)
        return requested.serial == chip.serial;
    // An index counts only without a serial: a request for index 0 with serial "12" does not match
    // a chip at index 0 with serial "34".
    return requested.serial.isEmpty() && requested.index == chip.index;
}

void OvVorantixFactory::setFtdiIoDebugDirectory(const QString &dir)
{
    OvFtdiChip::setIoMirrorLocation(dir.toLatin1().constData());
}

void OvVorantixFactory::sendProgressEvent(QObject *receiver, int state)
{
    if (!receiver)
        return;
    // The event can live on the stack because sendEvent() delivers it directly and does not take
    // ownership. The receiver has to belong to the calling thread.
    OvVorantixConnectEvent event(state);
    QCoreApplication::sendEvent(receiver, &event);
}
