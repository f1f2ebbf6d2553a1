/*
 * Implements the FT_ calls on top of an exchangeable FtBackend. Listing and opening share one
 * path: the backend reports chips, listChannels() spreads them into one entry per channel, and an
 * entry is picked by index or by text. A successful open wraps the backend's channel in an FtLink,
 * whose pointer is the handle; FT_Close() deletes it. The calls on a handle check it for null and
 * forward to the link or its channel, with those that FtChannel marks as exclusive going through
 * the link's exclusively() or its own methods. Chip selection, snapshot and failure text are kept
 * per thread, so an FT_SetVIDPID() or FT_CreateDeviceInfoList() counts only for later calls on the
 * same thread.
 */
#include "platform/ftdi/ftdriver.h"

#include "platform/ftdi/ftlink.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

constexpr int MaxListedSerial = 16;
constexpr int MaxListedDescription = 64;
// One less than MaxListedSerial, so a serial of full length still has room for its channel letter
// in the list.
constexpr int MaxEepromSerial = 15;
constexpr int MaxEepromText = 63;

// A channel with two sets of texts: those in info are cut and lettered for the list, those in chip
// are as the backend reported them.
struct ListedChannel
{
    FtChip chip;
    int number = 0;
    FtDeviceInfo info;

    const QByteArray &text(FtListText which) const
    {
        return which == FT_OPEN_BY_SERIAL_NUMBER ? info.serial : info.description;
    }

    const QByteArray &chipText(FtListText which) const
    {
        return which == FT_OPEN_BY_SERIAL_NUMBER ? chip.serial : chip.description;
    }
};

// Null stands for libftdi. Atomic, because chips are listed and opened from any thread.
std::atomic<FtBackend *> g_backend{nullptr};

// Per thread, because an enumeration and an open may select different chips at the same time.
thread_local quint16 t_vendorId = 0;
// While both ids are 0, libftdi looks for its own default set of FTDI ids.
thread_local quint16 t_productId = 0;
thread_local QVector<FtDeviceInfo> t_snapshot;
thread_local QByteArray t_openFailure;

FtBackend &backend()
{
    // Loaded once, so that a concurrent ftSetBackend() cannot change the pointer between the test
    // and the use.
    FtBackend *const replacement = g_backend;
    return replacement ? *replacement : ftLibftdiBackend();
}

// Shortens the text rather than the suffix, so that the channels of a chip with a long serial stay
// distinguishable.
QByteArray withSuffix(const QByteArray &text, const QByteArray &suffix, int maxLength)
{
    return text.left(maxLength - suffix.size()) + suffix;
}

// For number 1 of a two-channel chip, a 16-character serial keeps its first 15 characters and
// gains "B"; the description is cut to 62 and gains " B". A chip with one channel gets no letter.
FtDeviceInfo describeChannel(const FtChip &chip, int number)
{
    const bool lettered = chip.channelCount > 1;
    const QByteArray letter = lettered ? QByteArray(1, char('A' + number)) : QByteArray();
    return {chip.type, withSuffix(chip.serial, letter, MaxListedSerial),
            withSuffix(chip.description, lettered ? QByteArray(' ' + letter) : letter, MaxListedDescription)};
}

FT_STATUS listChannels(QVector<ListedChannel> *channels)
{
    QVector<FtChip> chips;
    const FT_STATUS status = backend().listChips(t_vendorId, t_productId, &chips);
    // The index of a channel is its place in this order, so it must not depend on the order in
    // which the backend finds chips. Locations compare element by element: {1, 2} comes before {1,
    // 2, 1}, and that before {1, 3}.
    std::sort(chips.begin(), chips.end(), [](const FtChip &a, const FtChip &b) { return a.location < b.location; });
    for (const FtChip &chip : qAsConst(chips)) {
        // With a two-channel chip ahead of a single one, indexes 0 and 1 are the first chip's
        // channels and 2 is the second chip.
        for (int number = 0; number < chip.channelCount; ++number)
            channels->append({chip, number, describeChannel(chip, number)});
    }
    return status;
}

// Lists afresh on each call, so an index may mean another channel once a chip has been plugged in
// or removed. The wide type holds both the int of FT_Open() and the unsigned index of
// FT_ListDevices() unchanged, so a negative one is refused here.
FT_STATUS findChannel(qint64 index, ListedChannel *channel)
{
    QVector<ListedChannel> channels;
    if (const FT_STATUS status = listChannels(&channels))
        return status;
    if (index < 0 || index >= channels.size())
        return FT_DEVICE_NOT_FOUND;
    *channel = channels.at(int(index));
    return FT_OK;
}

FT_STATUS openChannel(const ListedChannel &channel, FT_HANDLE *handle)
{
    std::unique_ptr<FtChannel> opened;
    // The backend writes its reason straight into this thread's t_openFailure, where
    // ftOpenFailure() finds it.
    const FT_STATUS status = backend().open(channel.chip, channel.number, &opened, &t_openFailure);
    if (status == FT_OK)
        *handle = new FtLink(std::move(opened), channel.chip, channel.info);
    return status;
}

FtEeprom withTextsCut(FtEeprom eeprom)
{
    eeprom.manufacturer.truncate(MaxEepromText);
    eeprom.description.truncate(MaxEepromText);
    eeprom.serial.truncate(MaxEepromSerial);
    return eeprom;
}

} // namespace

void ftSetBackend(FtBackend *backend)
{
    g_backend = backend;
}

FT_STATUS FT_SetVIDPID(unsigned int vendorId, unsigned int productId)
{
    // Checked together before either is stored, so a refused call leaves the earlier selection
    // whole.
    if (qMax(vendorId, productId) > std::numeric_limits<quint16>::max())
        return FT_INVALID_PARAMETER;
    t_vendorId = quint16(vendorId);
    t_productId = quint16(productId);
    return FT_OK;
}

FT_STATUS FT_ListDevices(unsigned int *count)
{
    QVector<ListedChannel> channels;
    const FT_STATUS status = listChannels(&channels);
    *count = uint(channels.size());
    return status;
}

FT_STATUS FT_ListDevices(unsigned int index, QByteArray *text, FtListText which)
{
    ListedChannel channel;
    const FT_STATUS status = findChannel(index, &channel);
    *text = channel.text(which);
    return status;
}

FT_STATUS FT_CreateDeviceInfoList(unsigned int *count)
{
    QVector<ListedChannel> channels;
    const FT_STATUS status = listChannels(&channels);
    // The old snapshot goes even when the listing fails; what the backend reported until then
    // replaces it.
    t_snapshot.clear();
    for (const ListedChannel &channel : qAsConst(channels))
        t_snapshot.append(channel.info);
    *count = uint(t_snapshot.size());
    return status;
}

FT_STATUS FT_GetDeviceInfoList(QVector<FtDeviceInfo> *nodes, unsigned int *count)
{
    *nodes = t_snapshot;
    *count = uint(nodes->size());
    return FT_OK;
}

QByteArray ftOpenFailure()
{
    return t_openFailure;
}

FT_STATUS FT_Open(int index, FT_HANDLE *handle)
{
    *handle = nullptr;
    // Cleared before the search, so that a channel that is not found does not leave the reason of
    // an earlier open.
    t_openFailure.clear();
    ListedChannel channel;
    if (const FT_STATUS status = findChannel(index, &channel))
        return status;
    return openChannel(channel, handle);
}

FT_STATUS FT_OpenEx(const QByteArray &text, FtListText which, FT_HANDLE *handle)
{
    *handle = nullptr;
    t_openFailure.clear();
    QVector<ListedChannel> channels;
    if (const FT_STATUS status = listChannels(&channels))
        return status;

    // The listed texts of all channels go first. If a chip is listed as "X1A" and "X1B", then
    // "X1B" matches here, while "X1" matches only in the second search, which meets channel A
    // first. That search also finds a serial or description too long for the list by its full
    // text.
    auto found = std::find_if(channels.cbegin(), channels.cend(),
                              [&](const ListedChannel &channel) { return channel.text(which) == text; });
    if (found == channels.cend()) {
        found = std::find_if(channels.cbegin(), channels.cend(),
                             [&](const ListedChannel &channel) { return channel.chipText(which) == text; });
    }
    return found == channels.cend() ? FT_DEVICE_NOT_FOUND : openChannel(*found, handle);
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    const FT_STATUS status = handle->close();
    // After a failure the link must live on, as the caller may still use the handle.
    if (status == FT_OK)
        delete handle;
    return status;
}

FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FtDeviceInfo *info, unsigned int *id)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    *info = handle->listed();
    *id = uint(handle->vendorId()) << 16 | handle->productId();
    return FT_OK;
}

FT_STATUS FT_SetEventNotification(FT_HANDLE handle, unsigned int mask, FtEvent *event)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    // Without FT_EVENT_RXCHAR the link is given null in place of the event; the other mask bits
    // have no effect.
    handle->setEvent(mask & FT_EVENT_RXCHAR ? event : nullptr);
    return FT_OK;
}

FT_STATUS FT_GetStatus(FT_HANDLE handle, unsigned int *rxQueued)
{
    *rxQueued = 0;
    return handle ? handle->queued(rxQueued) : FT_INVALID_HANDLE;
}

FT_STATUS FT_Read(FT_HANDLE handle, unsigned int count, QByteArray *bytes)
{
    bytes->clear();
    return handle ? handle->read(count, bytes) : FT_INVALID_HANDLE;
}

FT_STATUS FT_Write(FT_HANDLE handle, const QByteArray &bytes, unsigned int *written)
{
    *written = 0;
    return handle ? handle->write(bytes, written) : FT_INVALID_HANDLE;
}

FT_STATUS FT_Purge(FT_HANDLE handle, unsigned int mask)
{
    return handle ? handle->purge(mask & FT_PURGE_RX, mask & FT_PURGE_TX) : FT_INVALID_HANDLE;
}

FT_STATUS FT_ResetDevice(FT_HANDLE handle)
{
    // FtChannel::reset() must not overlap with the read() running on its own thread, hence
    // exclusively(). Settings such as the baud rate may overlap and go to the channel directly.
    return handle ? handle->exclusively([&] { return handle->channel().reset(); }) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, unsigned int baud)
{
    return handle ? handle->channel().setBaudRate(baud) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, quint8 wordLength, quint8 stopBits, quint8 parity)
{
    return handle ? handle->channel().setLineFormat(wordLength, stopBits, parity) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetFlowControl(FT_HANDLE handle, quint16 mode, quint8 xon, quint8 xoff)
{
    return handle ? handle->channel().setFlowControl(mode, xon, xoff) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetChars(FT_HANDLE handle, quint8 eventChar, quint8 eventEnabled, quint8 errorChar, quint8 errorEnabled)
{
    return handle ? handle->channel().setChars(eventChar, eventEnabled, errorChar, errorEnabled) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, unsigned int readMs, unsigned int writeMs)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    // The read time-out never reaches libusb, which takes 0 as endless and a time-out as an error.
    handle->setReadTimeout(readMs);
    return handle->channel().setWriteTimeout(writeMs);
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, quint8 ms)
{
    return handle ? handle->channel().setLatency(ms) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, unsigned int inSize, unsigned int outSize)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    // The libftdi channel accepts sizes from 64 to 65536 and rounds inSize down to whole packets:
    // 1000 becomes 960 with packets of 64.
    return handle->exclusively([&] { return handle->channel().setTransferSizes(inSize, outSize); });
}

FT_STATUS FT_SetBitMode(FT_HANDLE handle, quint8 mask, quint8 mode)
{
    return handle ? handle->channel().setBitMode(mask, mode) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE handle, unsigned int /*count*/)
{
    return handle ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS FT_ReadEE(FT_HANDLE handle, unsigned int wordOffset, quint16 *value)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    return value ? handle->channel().readEepromWord(wordOffset, value) : FT_INVALID_PARAMETER;
}

FT_STATUS FT_WriteEE(FT_HANDLE handle, unsigned int wordOffset, quint16 value)
{
    return handle ? handle->channel().writeEepromWord(wordOffset, value) : FT_INVALID_HANDLE;
}

FT_STATUS FT_EraseEE(FT_HANDLE handle)
{
    return handle ? handle->channel().eraseEeprom() : FT_INVALID_HANDLE;
}

FT_STATUS FT_EE_Read(FT_HANDLE handle, FtEeprom *eeprom)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    const FT_STATUS status = handle->channel().readEeprom(eeprom);
    *eeprom = withTextsCut(*eeprom);
    return status;
}

FT_STATUS FT_EE_Program(FT_HANDLE handle, const FtEeprom &eeprom)
{
    if (!handle)
        return FT_INVALID_HANDLE;
    // The cut is made on a copy, so the caller's texts keep their length.
    return handle->exclusively([&] { return handle->channel().programEepromTexts(withTextsCut(eeprom)); });
}

FT_STATUS FT_EEPROM_Read(FT_HANDLE handle, FtChipType type, FtEeprom *eeprom)
{
    // A null handle passes this test on purpose: FT_EE_Read() answers it with FT_INVALID_HANDLE.
    if (handle && handle->chipType() != type)
        return FT_INVALID_PARAMETER;
    return FT_EE_Read(handle, eeprom);
}
