#pragma once

// The seam below the FT_ calls: libftdi in a product, a fake in the tests.

#include "core/ovcore_export.h"
#include "platform/ftdi/fttypes.h"

#include <QVector>

#include <memory>

/// An attached chip as the USB shows it.
struct FtChip
{
    QVector<quint8> location; ///< The bus number, then the ports on the way to the chip.
    quint16 vendorId = 0;
    quint16 productId = 0;
    FtChipType type = FtChipType::Other;
    int channelCount = 1;
    QByteArray manufacturer;
    QByteArray description;
    QByteArray serial;
};

/// One open channel of a chip.
///
/// read() is called from a thread of its own. It may overlap with the other operations, except
/// those marked as exclusive.
class FtChannel
{
public:
    virtual ~FtChannel() = default;

    /// Receives one transfer. Comes back with nothing, and no error, when the chip has had nothing to send
    /// for a latency period or a short time-out.
    virtual FT_STATUS read(QByteArray *bytes) = 0;
    virtual FT_STATUS write(const QByteArray &bytes, unsigned int *written) = 0;

    virtual FT_STATUS close() = 0;                                             ///< Exclusive.
    virtual FT_STATUS reset() = 0;                                             ///< Exclusive.
    virtual FT_STATUS purge(bool receive, bool transmit) = 0;                  ///< Exclusive.
    virtual FT_STATUS setTransferSizes(unsigned int in, unsigned int out) = 0; ///< Exclusive.

    virtual FT_STATUS setBaudRate(unsigned int baud) = 0;
    virtual FT_STATUS setLineFormat(quint8 wordLength, quint8 stopBits, quint8 parity) = 0;
    virtual FT_STATUS setFlowControl(quint16 mode, quint8 xon, quint8 xoff) = 0;
    virtual FT_STATUS setChars(quint8 eventChar, bool eventEnabled, quint8 errorChar, bool errorEnabled) = 0;
    virtual FT_STATUS setWriteTimeout(unsigned int ms) = 0;
    virtual FT_STATUS setLatency(quint8 ms) = 0;
    virtual FT_STATUS setBitMode(quint8 mask, quint8 mode) = 0;

    virtual FT_STATUS readEeprom(FtEeprom *eeprom) = 0;
    /// Exclusive. Stores the texts of \a eeprom and keeps everything else.
    virtual FT_STATUS programEepromTexts(const FtEeprom &eeprom) = 0;
    virtual FT_STATUS readEepromWord(unsigned int offset, quint16 *value) = 0;
    virtual FT_STATUS writeEepromWord(unsigned int offset, quint16 value) = 0;
    virtual FT_STATUS eraseEeprom() = 0;
};

/// Finds and opens chips. Called from any thread.
class FtBackend
{
public:
    virtual ~FtBackend() = default;

    virtual FT_STATUS listChips(quint16 vendorId, quint16 productId, QVector<FtChip> *chips) = 0;
    /// Opens \a channel of \a chip; 0 is channel A. A failure leaves the driver's own words for it in \a reason.
    virtual FT_STATUS open(const FtChip &chip, int channel, std::unique_ptr<FtChannel> *opened, QByteArray *reason) = 0;
};

/// The backend that reaches real chips.
FtBackend &ftLibftdiBackend();

/// Puts \a backend, which stays the caller's, behind the FT_ calls. Null restores libftdi.
OVCORE_EXPORT void ftSetBackend(FtBackend *backend);
