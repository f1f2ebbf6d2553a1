// The only file that includes ftdi.h, which defines global names such as NONE, SPACE and INVERT.

#include "platform/ftdi/ftbackend.h"

#include <ftdi.h>
#include <libusb.h>

#include <array>
#include <climits>

namespace {

constexpr int MaxPortDepth = 7;
constexpr int MaxUsbText = 128;
constexpr int MaxChannels = 4;
constexpr quint16 Ft2232CRelease = 0x0500;
constexpr quint16 Ft2232HRelease = 0x0700;
constexpr unsigned int MinTransferSize = 64;
constexpr unsigned int MaxTransferSize = 65536;
constexpr unsigned int MaxEepromOffset = 0xFFFF;
constexpr int StatusBytes = 2; ///< The modem and line status in front of every packet from the chip.
/// How long a read waits for a chip that has nothing to send. Exclusive operations wait for it as well.
constexpr unsigned int IdleReadTimeoutMs = 50;

// Results of libftdi. Each function numbers its failures differently.
constexpr int ValueRefused = -1; // ftdi_set_baudrate, ftdi_set_latency_timer
constexpr int OpenResetFailed = -6;
constexpr int OpenBaudRateFailed = -7;

using Context = std::unique_ptr<ftdi_context, decltype(&ftdi_free)>;

Context newContext()
{
    return {ftdi_new(), &ftdi_free};
}

FT_STATUS statusOf(int result, FT_STATUS failure = FT_IO_ERROR)
{
    return result < 0 ? failure : FT_OK;
}

/// The attached devices of one vendor and product id.
class DeviceList
{
public:
    DeviceList(ftdi_context *context, quint16 vendorId, quint16 productId)
        : m_status(statusOf(ftdi_usb_find_all(context, &m_first, vendorId, productId)))
    {
    }
    ~DeviceList() { ftdi_list_free(&m_first); }
    Q_DISABLE_COPY_MOVE(DeviceList)

    FT_STATUS status() const { return m_status; }
    const ftdi_device_list *first() const { return m_first; }

private:
    ftdi_device_list *m_first = nullptr;
    const FT_STATUS m_status;
};

QVector<quint8> locationOf(libusb_device *device)
{
    QVector<quint8> location(1 + MaxPortDepth);
    location[0] = libusb_get_bus_number(device);
    location.resize(1 + qMax(0, libusb_get_port_numbers(device, location.data() + 1, MaxPortDepth)));
    return location;
}

int channelCountOf(libusb_device *device)
{
    libusb_config_descriptor *configuration = nullptr;
    if (libusb_get_config_descriptor(device, 0, &configuration) < 0)
        return 1;
    const int count = qBound(1, int(configuration->bNumInterfaces), MaxChannels);
    libusb_free_config_descriptor(configuration);
    return count;
}

FtChipType typeOf(const libusb_device_descriptor &descriptor)
{
    switch (descriptor.bcdDevice) {
    case Ft2232CRelease:
        return FtChipType::Ft2232C;
    case Ft2232HRelease:
        return FtChipType::Ft2232H;
    default:
        return FtChipType::Other;
    }
}

/// \a spare must not be open: libftdi closes a context on which a text cannot be read.
FtChip describe(ftdi_context *spare, libusb_device *device)
{
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device, &descriptor);

    // Without access rights the texts stay empty; the chip is listed, and opening it tells why.
    std::array<char, MaxUsbText> manufacturer{}, description{}, serial{};
    ftdi_usb_get_strings2(spare, device, descriptor.iManufacturer ? manufacturer.data() : nullptr, MaxUsbText,
                          descriptor.iProduct ? description.data() : nullptr, MaxUsbText,
                          descriptor.iSerialNumber ? serial.data() : nullptr, MaxUsbText);

    return {locationOf(device),     descriptor.idVendor, descriptor.idProduct, typeOf(descriptor),
            channelCountOf(device), manufacturer.data(), description.data(),   serial.data()};
}

class LibftdiChannel : public FtChannel
{
public:
    LibftdiChannel(Context context, FtChip chip)
        : m_context(std::move(context))
        , m_chip(std::move(chip))
    {
    }

    FT_STATUS read(QByteArray *bytes) override
    {
        // One bulk transfer, done here rather than by ftdi_read_data(), which drops what a transfer brought
        // when it ends in a time-out. A chip without data may not answer at all, so a time-out is no error.
        m_transfer.resize(int(ftdi()->readbuffer_chunksize));
        int received = 0;
        const int result = libusb_bulk_transfer(ftdi()->usb_dev, quint8(ftdi()->out_ep),
                                                reinterpret_cast<unsigned char *>(m_transfer.data()), m_transfer.size(),
                                                &received, IdleReadTimeoutMs);
        if (result < 0 && result != LIBUSB_ERROR_TIMEOUT)
            return FT_IO_ERROR;

        // Each packet starts with two status bytes.
        const int packet = int(qMax(MinTransferSize, ftdi()->max_packet_size));
        bytes->clear();
        for (int start = 0; start < received; start += packet)
            bytes->append(m_transfer.constData() + start + StatusBytes,
                          qMax(0, qMin(packet, received - start) - StatusBytes));
        return FT_OK;
    }

    FT_STATUS write(const QByteArray &bytes, unsigned int *written) override
    {
        const int result =
            ftdi_write_data(ftdi(), reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
        *written = uint(qMax(0, result));
        return statusOf(result);
    }

    FT_STATUS close() override
    {
        // This fails on an unplugged chip, but gives the device up all the same.
        ftdi_usb_close(ftdi());
        return FT_OK;
    }

    FT_STATUS reset() override { return statusOf(ftdi_usb_reset(ftdi())); }

    FT_STATUS purge(bool receive, bool transmit) override
    {
        if (receive && ftdi_tciflush(ftdi()) < 0)
            return FT_IO_ERROR;
        return transmit ? statusOf(ftdi_tcoflush(ftdi())) : FT_OK;
    }

    FT_STATUS setTransferSizes(unsigned int in, unsigned int out) override
    {
        if (qMin(in, out) < MinTransferSize || qMax(in, out) > MaxTransferSize)
            return FT_INVALID_PARAMETER;
        // A transfer that ends inside a packet overflows.
        const unsigned int packet = qMax(MinTransferSize, ftdi()->max_packet_size);
        if (ftdi_read_data_set_chunksize(ftdi(), qMax(packet, in - in % packet)) < 0)
            return FT_INSUFFICIENT_RESOURCES;
        return statusOf(ftdi_write_data_set_chunksize(ftdi(), out));
    }

    FT_STATUS setBaudRate(unsigned int baud) override
    {
        const int result = baud > INT_MAX ? ValueRefused : ftdi_set_baudrate(ftdi(), int(baud));
        return result == ValueRefused ? FT_INVALID_BAUD_RATE : statusOf(result);
    }

    FT_STATUS setLineFormat(quint8 wordLength, quint8 stopBits, quint8 parity) override
    {
        if ((wordLength != BITS_7 && wordLength != BITS_8) || stopBits > STOP_BIT_2 || parity > SPACE)
            return FT_INVALID_PARAMETER;
        return statusOf(ftdi_set_line_property(ftdi(), ftdi_bits_type(wordLength), ftdi_stopbits_type(stopBits),
                                               ftdi_parity_type(parity)));
    }

    FT_STATUS setFlowControl(quint16 mode, quint8 xon, quint8 xoff) override
    {
        if (mode == SIO_XON_XOFF_HS)
            return statusOf(ftdi_setflowctrl_xonxoff(ftdi(), xon, xoff));
        if (mode != SIO_DISABLE_FLOW_CTRL && mode != SIO_RTS_CTS_HS && mode != SIO_DTR_DSR_HS)
            return FT_INVALID_PARAMETER;
        return statusOf(ftdi_setflowctrl(ftdi(), mode));
    }

    FT_STATUS setChars(quint8 eventChar, bool eventEnabled, quint8 errorChar, bool errorEnabled) override
    {
        if (ftdi_set_event_char(ftdi(), eventChar, eventEnabled) < 0)
            return FT_IO_ERROR;
        return statusOf(ftdi_set_error_char(ftdi(), errorChar, errorEnabled));
    }

    FT_STATUS setWriteTimeout(unsigned int ms) override
    {
        ftdi()->usb_write_timeout = int(qMin<unsigned int>(ms, INT_MAX));
        return FT_OK;
    }

    FT_STATUS setLatency(quint8 ms) override
    {
        const int result = ftdi_set_latency_timer(ftdi(), ms);
        return result == ValueRefused ? FT_INVALID_PARAMETER : statusOf(result);
    }

    FT_STATUS setBitMode(quint8 mask, quint8 mode) override { return statusOf(ftdi_set_bitmode(ftdi(), mask, mode)); }

    FT_STATUS readEeprom(FtEeprom *eeprom) override
    {
        if (const FT_STATUS status = loadEeprom())
            return status;
        // The texts are those of the USB descriptors: ftdi_eeprom_get_strings() crashes on an absent one.
        *eeprom = {quint16(eepromValue(VENDOR_ID)),
                   quint16(eepromValue(PRODUCT_ID)),
                   m_chip.manufacturer,
                   m_chip.description,
                   m_chip.serial,
                   eepromValue(CHANNEL_A_TYPE) == CHANNEL_IS_FIFO,
                   eepromValue(CHANNEL_B_TYPE) == CHANNEL_IS_FIFO};
        return FT_OK;
    }

    FT_STATUS programEepromTexts(const FtEeprom &eeprom) override
    {
        if (const FT_STATUS status = loadEeprom())
            return status;
        const auto textOrNull = [](const QByteArray &text) { return text.isEmpty() ? nullptr : text.constData(); };
        if (ftdi_eeprom_set_strings(ftdi(), textOrNull(eeprom.manufacturer), textOrNull(eeprom.description),
                                    textOrNull(eeprom.serial))
                < 0
            || ftdi_eeprom_build(ftdi()) < 0) {
            return FT_INVALID_PARAMETER;
        }

        // Writing changes the latency timer.
        unsigned char latency = 0;
        if (ftdi_get_latency_timer(ftdi(), &latency) < 0)
            return FT_IO_ERROR;
        const int result = ftdi_write_eeprom(ftdi());
        const FT_STATUS restored = setLatency(latency);
        if (result < 0)
            return FT_EEPROM_WRITE_FAILED;

        m_chip.manufacturer = eeprom.manufacturer;
        m_chip.description = eeprom.description;
        m_chip.serial = eeprom.serial;
        return restored;
    }

    FT_STATUS readEepromWord(unsigned int offset, quint16 *value) override
    {
        if (offset > MaxEepromOffset)
            return FT_INVALID_PARAMETER;
        return statusOf(ftdi_read_eeprom_location(ftdi(), int(offset), value), FT_EEPROM_READ_FAILED);
    }

    FT_STATUS writeEepromWord(unsigned int offset, quint16 value) override
    {
        if (offset > MaxEepromOffset)
            return FT_INVALID_PARAMETER;
        // ftdi_write_eeprom_location() refuses the configuration area and most EEPROM types.
        constexpr quint8 VendorRequestOut =
            quint8(LIBUSB_REQUEST_TYPE_VENDOR) | quint8(LIBUSB_RECIPIENT_DEVICE) | quint8(LIBUSB_ENDPOINT_OUT);
        return statusOf(libusb_control_transfer(ftdi()->usb_dev, VendorRequestOut, SIO_WRITE_EEPROM_REQUEST, value,
                                                quint16(offset), nullptr, 0, uint(ftdi()->usb_write_timeout)),
                        FT_EEPROM_WRITE_FAILED);
    }

    FT_STATUS eraseEeprom() override { return statusOf(ftdi_erase_eeprom(ftdi()), FT_EEPROM_ERASE_FAILED); }

private:
    ftdi_context *ftdi() const { return m_context.get(); }

    int eepromValue(ftdi_eeprom_value name) const
    {
        int value = 0;
        ftdi_get_eeprom_value(ftdi(), name, &value);
        return value;
    }

    FT_STATUS loadEeprom()
    {
        if (ftdi_read_eeprom(ftdi()) < 0)
            return FT_EEPROM_READ_FAILED;
        // A blank EEPROM has no size, and decoding it would read outside the image.
        if (eepromValue(CHIP_SIZE) <= 0)
            return FT_EEPROM_NOT_PROGRAMMED;
        return statusOf(ftdi_eeprom_decode(ftdi(), 0), FT_EEPROM_NOT_PROGRAMMED);
    }

    const Context m_context;
    FtChip m_chip;
    QByteArray m_transfer; ///< The reader's, kept to spare an allocation per transfer.
};

class LibftdiBackend : public FtBackend
{
public:
    FT_STATUS listChips(quint16 vendorId, quint16 productId, QVector<FtChip> *chips) override
    {
        const Context spare = newContext();
        if (!spare) // A machine without USB has no chips.
            return FT_OK;
        const DeviceList devices(spare.get(), vendorId, productId);
        for (const ftdi_device_list *entry = devices.first(); entry; entry = entry->next)
            chips->append(describe(spare.get(), entry->dev));
        return devices.status();
    }

    FT_STATUS open(const FtChip &chip, int channel, std::unique_ptr<FtChannel> *opened, QByteArray *reason) override
    {
        Context context = newContext();
        if (!context)
            return FT_INSUFFICIENT_RESOURCES;
        if (ftdi_set_interface(context.get(), ftdi_interface(INTERFACE_A + channel)) < 0)
            return FT_INVALID_PARAMETER;
        const FT_STATUS status = openDevice(context.get(), chip, channel, reason);
        if (status == FT_OK)
            *opened = std::make_unique<LibftdiChannel>(std::move(context), chip);
        return status;
    }

private:
    static FT_STATUS openDevice(ftdi_context *context, const FtChip &chip, int channel, QByteArray *reason)
    {
        // A libusb device belongs to the context that listed it, so it has to be found again.
        const DeviceList devices(context, chip.vendorId, chip.productId);
        for (const ftdi_device_list *entry = devices.first(); entry; entry = entry->next) {
            if (locationOf(entry->dev) != chip.location)
                continue;
            const int result = ftdi_usb_open_dev(context, entry->dev);
            if (result >= 0)
                return FT_OK;
            *reason = ftdi_get_error_string(context);
            if (result == OpenResetFailed || result == OpenBaudRateFailed)
                return FT_IO_ERROR;
            return whyNotOpened(entry->dev, channel, reason);
        }
        return devices.status() == FT_OK ? FT_DEVICE_NOT_FOUND : devices.status();
    }

    /// libftdi keeps libusb's reason to itself, so the chip is asked again: a lack of access rights, a channel that
    /// another program holds, a chip that has gone.
    static FT_STATUS whyNotOpened(libusb_device *device, int channel, QByteArray *reason)
    {
        libusb_device_handle *handle = nullptr;
        int result = libusb_open(device, &handle);
        if (result == LIBUSB_SUCCESS) {
            result = libusb_claim_interface(handle, channel);
            if (result == LIBUSB_SUCCESS)
                libusb_release_interface(handle, channel);
            libusb_close(handle);
        }
        if (result == LIBUSB_SUCCESS)
            return FT_DEVICE_NOT_OPENED;

        *reason += QByteArray(" (") + libusb_strerror(libusb_error(result)) + ')';
        switch (result) {
        case LIBUSB_ERROR_NO_DEVICE:
        case LIBUSB_ERROR_NOT_FOUND:
            return FT_DEVICE_NOT_FOUND;
        case LIBUSB_ERROR_NO_MEM:
            return FT_INSUFFICIENT_RESOURCES;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return FT_NOT_SUPPORTED;
        default: // Among them no access rights and busy, for which the driver has "not opened".
            return FT_DEVICE_NOT_OPENED;
        }
    }
};

} // namespace

FtBackend &ftLibftdiBackend()
{
    static LibftdiBackend backend;
    return backend;
}
