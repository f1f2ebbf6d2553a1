/*
 * Serves the FTDI backend interface from memory, so that the code above it runs without hardware.
 * A driver object registers itself as the backend; listing reports the attached chips, and opening
 * one hands out a link bound to a channel of that chip. Link and test then meet in the channel's
 * state: writes are recorded and passed to the peer, whose answer is queued for a later read,
 * while the settings are just logged and answered with a status chosen beforehand. A channel
 * guards its data with one mutex and its peer with another, and the data mutex must be free while
 * a peer runs.
 */
#include "tests/support/fakeftdidriver.h"

#include "core/device/ovhardwareids.h"

#include <utility>

namespace {
// The longest a read waits for bytes before it comes back empty.
constexpr unsigned long LatencyMs = 16;
constexpr quint16 ErasedWord = 0xFFFF;
} // namespace

/// The host's end of a fake channel.
class FakeFtdiLink : public FtChannel
{
public:
    FakeFtdiLink(std::shared_ptr<FakeFtdiChip> chip, int channel)
        : m_chip(std::move(chip))
        , m_far(m_chip->channel(channel))
    {
    }

    FT_STATUS read(QByteArray *bytes) override
    {
        const QMutexLocker lock(&m_far.m_mutex);
        // Waits once and does not loop: a timeout or an early wake-up simply yields an empty read
        // with FT_OK. Bytes queued before an unplug are still handed over, together with
        // FT_IO_ERROR.
        if (m_far.m_toHost.isEmpty() && !m_far.m_unplugged)
            m_far.m_changed.wait(&m_far.m_mutex, LatencyMs);
        *bytes = std::exchange(m_far.m_toHost, {});
        return m_far.m_unplugged ? FT_IO_ERROR : FT_OK;
    }

    FT_STATUS write(const QByteArray &bytes, unsigned int *written) override
    {
        {
            const QMutexLocker lock(&m_far.m_mutex);
            // An operation without an entry yields FT_OK, which is zero and lets the write go on.
            // On failure nothing is recorded, the peer is not asked and the count stays untouched.
            if (const FT_STATUS status = m_far.m_unplugged ? FT_IO_ERROR : m_far.m_failures.value("write"))
                return status;
            m_far.m_written += bytes;
        }
        *written = uint(bytes.size());
        // The data mutex is released by now, because send() takes it again and it is not
        // recursive. Holding the peer mutex during the call makes setPeer() wait for a running
        // peer, so a peer must not call setPeer() itself.
        const QMutexLocker lock(&m_far.m_peerMutex);
        if (m_far.m_peer)
            m_far.send(m_far.m_peer(bytes));
        return FT_OK;
    }

    FT_STATUS close() override
    {
        const FT_STATUS status = m_far.call("close");
        const QMutexLocker lock(&m_far.m_mutex);
        // A close that was told to fail leaves the channel open. After an unplug the channel
        // counts as closed and the caller gets FT_OK, although call() answered FT_IO_ERROR.
        m_far.m_open = status != FT_OK && !m_far.m_unplugged;
        return m_far.m_open ? status : FT_OK;
    }

    FT_STATUS purge(bool receive, bool transmit) override
    {
        const FT_STATUS status = m_far.call("purge", {receive, transmit});
        const QMutexLocker lock(&m_far.m_mutex);
        // Only the receive side has a queue to drop, as write() delivers at once. The record in
        // written() survives a purge.
        if (status == FT_OK && receive)
            m_far.m_toHost.clear();
        return status;
    }

    FT_STATUS reset() override { return m_far.call("reset"); }
    FT_STATUS setTransferSizes(uint in, uint out) override { return m_far.call("setTransferSizes", {in, out}); }
    FT_STATUS setBaudRate(uint baud) override { return m_far.call("setBaudRate", {baud}); }
    FT_STATUS setWriteTimeout(uint ms) override { return m_far.call("setWriteTimeout", {ms}); }
    FT_STATUS setLatency(quint8 ms) override { return m_far.call("setLatency", {ms}); }
    FT_STATUS setBitMode(quint8 mask, quint8 mode) override { return m_far.call("setBitMode", {mask, mode}); }

    FT_STATUS setLineFormat(quint8 wordLength, quint8 stopBits, quint8 parity) override
    {
        return m_far.call("setLineFormat", {wordLength, stopBits, parity});
    }

    FT_STATUS setFlowControl(quint16 mode, quint8 xon, quint8 xoff) override
    {
        return m_far.call("setFlowControl", {mode, xon, xoff});
    }

    FT_STATUS setChars(quint8 eventChar, bool eventEnabled, quint8 errorChar, bool errorEnabled) override
    {
        return m_far.call("setChars", {eventChar, eventEnabled, errorChar, errorEnabled});
    }

    FT_STATUS readEeprom(FtEeprom *eeprom) override
    {
        return onEeprom("readEeprom", [&] { *eeprom = m_chip->m_eeprom; });
    }

    FT_STATUS programEepromTexts(const FtEeprom &eeprom) override
    {
        return onEeprom("programEepromTexts", [&] { m_chip->m_eeprom = eeprom; });
    }

    FT_STATUS readEepromWord(uint offset, quint16 *value) override
    {
        return onEeprom("readEepromWord", [&] { *value = m_chip->m_eepromWords.value(offset, ErasedWord); });
    }

    FT_STATUS writeEepromWord(uint offset, quint16 value) override
    {
        return onEeprom("writeEepromWord", [&] { m_chip->m_eepromWords[offset] = value; });
    }

    FT_STATUS eraseEeprom() override
    {
        return onEeprom("eraseEeprom", [&] { m_chip->m_eepromWords.clear(); });
    }

private:
    // Logs the operation by name only, without offset or value, then runs the effect under the
    // chip's mutex, since both channels share one EEPROM. After a failure the effect is skipped,
    // so output arguments keep their old values.
    FT_STATUS onEeprom(const char *operation, const std::function<void()> &effect)
    {
        const FT_STATUS status = m_far.call(operation);
        const QMutexLocker lock(&m_chip->m_mutex);
        if (status == FT_OK)
            effect();
        return status;
    }

    const std::shared_ptr<FakeFtdiChip> m_chip; // A link may outlive the driver.
    // Points into the chip held by m_chip, which must therefore be declared, and so initialised,
    // first.
    FakeFtdiChannel &m_far;
};

void FakeFtdiChannel::send(const QByteArray &bytes)
{
    const QMutexLocker lock(&m_mutex);
    // An empty answer from a peer ends here and does not wake a waiting read.
    if (m_unplugged || bytes.isEmpty())
        return;
    m_toHost += bytes;
    m_changed.wakeAll();
}

QByteArray FakeFtdiChannel::written() const
{
    const QMutexLocker lock(&m_mutex);
    return m_written;
}

QByteArray FakeFtdiChannel::takeWritten()
{
    const QMutexLocker lock(&m_mutex);
    return std::exchange(m_written, {});
}

void FakeFtdiChannel::setPeer(Peer peer)
{
    const QMutexLocker lock(&m_peerMutex);
    m_peer = std::move(peer);
}

QStringList FakeFtdiChannel::calls() const
{
    const QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FakeFtdiChannel::fail(const char *operation, FT_STATUS status, const QByteArray &reason)
{
    const QMutexLocker lock(&m_mutex);
    m_failures[operation] = status;
    // The reason is kept for "open" alone; a later call for "open" without one clears it.
    if (qstrcmp(operation, "open") == 0)
        m_openFailure = reason;
}

bool FakeFtdiChannel::isOpen() const
{
    const QMutexLocker lock(&m_mutex);
    return m_open;
}

// Logs the call even when it is going to fail, for example as "purge 1 0". An unplugged chip
// answers FT_IO_ERROR whatever fail() has set. Takes the data mutex itself, so callers must not
// hold it.
FT_STATUS FakeFtdiChannel::call(const char *operation, std::initializer_list<unsigned int> arguments)
{
    QString entry = QString::fromLatin1(operation);
    for (const unsigned int argument : arguments)
        entry += QStringLiteral(" %1").arg(argument);

    const QMutexLocker lock(&m_mutex);
    m_calls.append(entry);
    return m_unplugged ? FT_IO_ERROR : m_failures.value(operation);
}

FakeFtdiChip::FakeFtdiChip(const FtChip &usb)
    : m_usb(usb)
    , m_eeprom{usb.vendorId, usb.productId, usb.manufacturer, usb.description, usb.serial}
{
}

FtEeprom FakeFtdiChip::eeprom() const
{
    const QMutexLocker lock(&m_mutex);
    return m_eeprom;
}

void FakeFtdiChip::setEeprom(const FtEeprom &eeprom)
{
    const QMutexLocker lock(&m_mutex);
    m_eeprom = eeprom;
}

void FakeFtdiChip::unplug()
{
    // Atomic, because listChips() reads it under the driver's mutex and not under the chip's.
    m_attached = false;
    for (FakeFtdiChannel &channel : m_channels) {
        const QMutexLocker lock(&channel.m_mutex);
        channel.m_unplugged = true;
        // Lets a read that is waiting return with its error now instead of after its timeout.
        channel.m_changed.wakeAll();
    }
}

FakeFtdiDriver::FakeFtdiDriver()
{
    ftSetBackend(this);
}

FakeFtdiDriver::~FakeFtdiDriver()
{
    // Leaves no backend set, whichever was there before, so the lifetimes of two drivers must not
    // overlap.
    ftSetBackend(nullptr);
}

FakeFtdiChip &FakeFtdiDriver::attach(quint16 productId, const QByteArray &description, const QByteArray &serial,
                                     FtChipType type)
{
    const QMutexLocker lock(&m_mutex);
    // The location is the chip's index in m_chips, by which open() finds it again: the third chip
    // gets 2. Chips are never removed, even when unplugged, so an index stays valid.
    const QVector<quint8> location{quint8(m_chips.size())};
    const int channelCount = type == FtChipType::Other ? 1 : 2;
    // Held by pointer, so the reference returned here survives the growth of the vector.
    m_chips.push_back(std::make_shared<FakeFtdiChip>(
        FtChip{location, OvUsb::VendorId, productId, type, channelCount, "Ovrenta", description, serial}));
    return *m_chips.back();
}

void FakeFtdiDriver::failListing(quint16 productId, FT_STATUS status)
{
    const QMutexLocker lock(&m_mutex);
    m_listingFailures[productId] = status;
}

FT_STATUS FakeFtdiDriver::listChips(quint16 vendorId, quint16 productId, QVector<FtChip> *chips)
{
    const QMutexLocker lock(&m_mutex);
    if (const FT_STATUS status = m_listingFailures.value(productId))
        return status;
    // Newest first: like the USB, the fake promises no order.
    for (const auto &chip : m_chips) {
        // Adds to the caller's list without clearing it. Chips attached as A, then B are listed as
        // B, A.
        if (chip->m_attached && chip->m_usb.vendorId == vendorId && chip->m_usb.productId == productId)
            chips->prepend(chip->m_usb);
    }
    return FT_OK;
}

FT_STATUS FakeFtdiDriver::open(const FtChip &chip, int channel, std::unique_ptr<FtChannel> *opened, QByteArray *reason)
{
    const QMutexLocker lock(&m_mutex);
    const std::shared_ptr<FakeFtdiChip> fake = m_chips.at(chip.location.first());
    FakeFtdiChannel &far = fake->channel(channel);
    const FT_STATUS status = far.call("open");
    // Must come after call(), which locks the same mutex.
    const QMutexLocker channelLock(&far.m_mutex);
    if (status != FT_OK) {
        *reason = far.m_openFailure;
        return status;
    }
    // Marks the channel open and tests the earlier state in one step. A second open is refused and
    // leaves the first link's channel open.
    if (std::exchange(far.m_open, true)) {
        *reason = "Resource busy";
        return FT_DEVICE_NOT_OPENED;
    }
    *opened = std::make_unique<FakeFtdiLink>(fake, channel);
    return FT_OK;
}
