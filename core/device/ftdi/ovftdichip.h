#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/ovcore_export.h"

#include <QIODevice>

#include <memory>

class OvFtdiChipPrivate;

/// The text of an OvFtdiChip::Error, or "unknown error code".
OVCORE_EXPORT const char *ftdi_error_desc(int code);

/// An FTDI USB-serial chip as an I/O device.
///
/// While the link is open, a reader thread collects what the chip sends and a writer thread passes
/// on what was written, so neither read() nor write() blocks. Another thread than the creator's may
/// wait, count bytes and, under a lock that it shares with all other users, read and write.
///
/// An operation that the driver refuses returns false, sets lastError() and errorString() and
/// emits error(). A transfer that the USB fails, as when the chip is unplugged, is reported once;
/// read() then answers -1 as soon as the bytes received before are taken, until the link is opened
/// again.
class OVCORE_EXPORT OvFtdiChip : public QIODevice
{
    Q_OBJECT

public:
    enum Error : int {
        NoError = 0,
        InvalidHandle = 1,
        DeviceNotFound = 2,
        DeviceNotOpened = 3,
        IoError = 4,
        InsufficientResources = 5,
        InvalidArguments = 6,
        InvalidParameter = 7,
        InvalidBaudRate = 8,
        DeviceListNotReady = 9,
        NotOpenedForErase = 10,
        NotOpenedForWrite = 11,
        WriteFailed = 12,
        NotSupported = 13,
        OtherError = 14,
        EepromReadFailed = 15,
        EepromWriteFailed = 16,
        EepromEraseFailed = 17,
        EepromNotPresent = 18,
        EepromNotProgrammed = 19,
    };

    enum WordLength : unsigned char { SevenDataBits = 7, EightDataBits = 8 };
    enum StopBits : unsigned char { OneStopBit = 0, TwoStopBits = 2 };
    enum Parity : unsigned char { NoParity = 0, OddParity = 1, EvenParity = 2, MarkParity = 3, SpaceParity = 4 };
    enum FlowControl : unsigned short {
        NoFlowControl = 0,
        RtsCtsFlowControl = 0x100,
        DtrDsrFlowControl = 0x200,
        XonXoffFlowControl = 0x400,
    };
    enum BitMode : unsigned char { ResetBitMode = 0, MpsseBitMode = 2 };

    /// A chip that is opened by its serial number. A \a vid of 0 stands for FTDI's; with a \a pid
    /// of 0, open() tries each of ovrenta_usb_pid_list.
    OvFtdiChip(const QString &serial, quint16 vid, quint16 pid, QObject *parent = nullptr);
    /// A chip that is opened by its position among the chips of its product id.
    OvFtdiChip(int index, quint16 vid, quint16 pid, QObject *parent = nullptr);
    /// The chip that \a info describes: by index, or by serial number when the index is negative.
    explicit OvFtdiChip(const OvVorantixChipInformation &info, QObject *parent = nullptr);
    ~OvFtdiChip() override;

    /// Selects the chips that the driver lists and opens for the calling thread.
    static bool setVidPid(unsigned int vid, unsigned int pid);
    /// Sets the directory for the mirror files of chips constructed from now on. It must be
    /// absolute, exist and not be the root; otherwise nothing is mirrored.
    static void setIoMirrorLocation(const char *path);
    /// The Error that stands for a driver status.
    static int translateError(unsigned int status);

    /// Opens the link, always unbuffered. A failure's errorString() holds the driver's reason beside the text of
    /// the Error, such as missing access rights. Fails, changing nothing but errorString(), on a link that is open.
    bool open(OpenMode mode) override;
    /// Sends what is still to be written and closes the link. It stays open if the driver refuses.
    void close() override;
    bool isSequential() const override;
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;

    /// Waits for the next bytes to arrive; those that are already available do not count.
    /// Fails at once when \a msecs is 0 or less.
    bool waitForReadyRead(int msecs) override;
    /// Waits for the next write to the driver. Fails at once when \a msecs is 0 or less.
    bool waitForBytesWritten(int msecs) override;
    /// Waits until there is something to read, which may be the case already.
    bool waitForBytesAvailable(int msecs);
    /// Waits until everything written so far has been handed to the driver.
    bool waitForAllBytesWritten(int msecs);

    /// Fills \a info, except its chip class, from the chip's EEPROM, or from its USB descriptors when it has
    /// no EEPROM that can be read.
    virtual bool getDeviceInfo(OvVorantixChipInformation *info);
    /// Drops the bytes waiting in the given directions, here and in the driver.
    virtual bool purge(bool transmit, bool receive);

    /// The last Error.
    int lastError() const;
    /// Chooses the directions that are recorded in mirror files, from the next open() on.
    void setIoMirroring(bool reads, bool writes);

    bool resetDevice();
    /// Not available on this platform: always fails.
    bool resetPort();
    bool setTimeouts(unsigned int readMs, unsigned int writeMs);
    bool setResetPipeRetryCount(unsigned int count);
    bool setFlowControl(unsigned short mode, unsigned char xon, unsigned char xoff);
    bool setDataCharacteristics(unsigned char wordLength, unsigned char stopBits, unsigned char parity);
    bool setBaudRate(unsigned int baud);
    bool setChars(unsigned char eventChar, unsigned char eventEnable, unsigned char errorChar,
                  unsigned char errorEnable);
    /// Sets the USB transfer sizes, in bytes.
    bool setUSBParameters(unsigned int inSize, unsigned int outSize);
    bool setLatencyTime(unsigned char ms);
    bool setBitMode(unsigned char mask, unsigned char mode);

    bool readEE(unsigned int wordOffset, unsigned short *value);
    bool writeEE(unsigned int wordOffset, unsigned short value);
    bool eraseEE();
    /// Replaces the texts in the chip's EEPROM, cut to 63 and 15 characters. Null keeps a text.
    bool FTDI_EEPROM_Program(const char *description, const char *serial);

Q_SIGNALS:
    /// Reports an Error of an operation or of one of the two threads.
    void error(int code);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    friend class OvFtdiChipPrivate;
    friend class OvFtdiEmulator;
    const std::unique_ptr<OvFtdiChipPrivate> d;
};
