#include "core/device/accessories/ovlnq71preamp.h"

#include "core/device/accessories/ovpreamptable.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "core/ovcorelogging_p.h"

#include <QBuffer>

namespace {

constexpr int EepromSize = 8192;
constexpr quint8 EepromRead = 0x03;
constexpr int AnswerMs = 2000;
constexpr int MaxFailedWaits = 3;

// The EEPROM hangs on the SPI of the chip's serial engine (MPSSE).
enum MpsseCommand : quint8 {
    ClockBytesOut = 0x11, ///< Followed by the count less one, in 16 bits, and the bytes.
    ClockBytesIn = 0x20,  ///< Followed by the count less one, in 16 bits.
    SetLowPins = 0x80,    ///< Followed by their levels and their directions.
    LoopbackOff = 0x85,
    SetClockDivisor = 0x86,
};
enum Pin : quint8 { ClockPin = 0x01, DataOutPin = 0x02, ChipSelectPin = 0x08 };
constexpr quint8 OutputPins = ClockPin | DataOutPin | ChipSelectPin;
constexpr quint8 ClockDivisor = 100;

QByteArray bytes(std::initializer_list<quint8> values)
{
    return QByteArray(reinterpret_cast<const char *>(values.begin()), int(values.size()));
}

QByteArray selectEeprom(bool selected)
{
    return bytes({SetLowPins, selected ? quint8(0) : quint8(ChipSelectPin), OutputPins});
}

QByteArray clockOut(quint8 byte)
{
    return bytes({ClockBytesOut, 0, 0, byte});
}

QByteArray requestByte(int address)
{
    return selectEeprom(true) + clockOut(EepromRead) + clockOut(quint8(address >> 8)) + clockOut(quint8(address))
           + bytes({ClockBytesIn, 0, 0});
}

void startSerialEngine(OvFtdiChip &chip)
{
    constexpr unsigned char LatencyMs = 1;
    constexpr int FurtherResets = 3;
    constexpr unsigned int TransferSize = 4096;
    constexpr unsigned int WriteTimeoutMs = 5000;

    chip.resetDevice();
    chip.setLatencyTime(LatencyMs);
    for (int i = 0; i < FurtherResets; ++i)
        chip.resetDevice();
    chip.setUSBParameters(TransferSize, TransferSize);
    chip.setChars(0, 0, 0, 0);
    chip.setTimeouts(0, WriteTimeoutMs);
    chip.setLatencyTime(LatencyMs);
    chip.setFlowControl(OvFtdiChip::RtsCtsFlowControl, 0, 0);
    chip.setBitMode(0, OvFtdiChip::ResetBitMode);
    chip.setBitMode(0, OvFtdiChip::MpsseBitMode);

    chip.write(bytes({LoopbackOff}));
    chip.write(selectEeprom(false));
    chip.write(bytes({SetClockDivisor, ClockDivisor, 0}));
}

} // namespace

OvLNQ71Preamp::OvLNQ71Preamp(QObject *parent, QIODevice *io)
    : QObject(parent)
    , m_io(io ? io : new QBuffer)
    , m_chipInfo{OvVorantixChipInformation::OpenBySerial,
                 QStringLiteral("00000"),
                 QStringLiteral("LNQ71 Preamplifier"),
                 OvUsb::VendorId,
                 OvUsb::DualChannelPreampPid,
                 OvVorantixChipInformation::Preamplifier}
{
    if (!m_io->parent())
        m_io->setParent(this);
}

OvLNQ71Preamp::OvLNQ71Preamp(const OvVorantixChipInformation &chip, QObject *parent)
    : QObject(parent)
    , m_io(new OvFtdiChip(chip, this))
    , m_chipInfo(chip)
{
}

OvLNQ71Preamp::~OvLNQ71Preamp()
{
    if (m_io)
        m_io->close();
}

OvCalibrationData OvLNQ71Preamp::calTable() const
{
    const OvCalibrationData curve = OvPreampTable::parse(m_rawTable);
    qCDebug(lcOvCore, "ci serial: %s, description: %s", qUtf8Printable(m_chipInfo.serial),
            qUtf8Printable(m_chipInfo.description));
    return curve;
}

OvVorantixChipInformation OvLNQ71Preamp::chipinfo() const
{
    return m_chipInfo;
}

quint32 OvLNQ71Preamp::readUInt32(const QByteArray &data, int pos) const
{
    return OvPreampTable::readNumber(data, pos, sizeof(quint32));
}

quint16 OvLNQ71Preamp::readUInt16(const QByteArray &data, int pos) const
{
    return quint16(OvPreampTable::readNumber(data, pos, sizeof(quint16)));
}

bool OvLNQ71Preamp::init()
{
    auto *chip = qobject_cast<OvFtdiChip *>(m_io);
    if (!chip || !chip->open(QIODevice::ReadWrite)) {
        qCDebug(lcOvCore, "Could not open Preamp device (%d)", chip ? chip->lastError() : 0);
        return false;
    }
    startSerialEngine(*chip);
    return readEeprom(*chip);
}

bool OvLNQ71Preamp::readEeprom(OvFtdiChip &chip)
{
    m_rawTable.clear();
    int failedWaits = 0;
    const auto collect = [&] {
        if (!chip.waitForBytesAvailable(AnswerMs))
            ++failedWaits;
        m_rawTable += chip.read(chip.bytesAvailable());
    };

    for (int address = 0; address < EepromSize && failedWaits < MaxFailedWaits; ++address) {
        chip.write(requestByte(address));
        collect();
        chip.write(selectEeprom(false));
    }
    // After a late answer the last one is still due. If one was lost, all behind it are misplaced.
    while (m_rawTable.size() < EepromSize && failedWaits < MaxFailedWaits)
        collect();
    return failedWaits < MaxFailedWaits;
}

#include "moc_ovlnq71preamp.cpp"
