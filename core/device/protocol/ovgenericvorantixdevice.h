#pragma once

#include "core/device/base/ovvorantixdevice.h"

class OvGenericVorantixDevicePrivate;
class OvVorantixErrorEvent;
class OvVorantixReplyEvent;

/// An analyser that speaks the byte protocol over an FTDI chip, a TCP socket or the emulator.
///
/// A reader thread cuts the incoming bytes into replies, which are handled by the event loop of the device's thread.
/// Without a link the device sends nothing and serves as a template: it answers the questions about its line.
class OVCORE_EXPORT OvGenericVorantixDevice : public OvVorantixDevice
{
    Q_OBJECT

public:
    /// Opens \a io if need be, silences the analyser and identifies it, which blocks for up to 3.5 s; isVerified()
    /// tells the result. With \a readFiles the device then initialises itself from its files. A TCP socket becomes the
    /// device's own and moves to the reader thread: do not use it any more.
    /// An OvFtdiChip may be closed or deleted before the device; any other io must outlive it.
    OvGenericVorantixDevice(QIODevice *io, QObject *parent = nullptr, VorantixDeviceType type = VorantixNone,
                            bool readFiles = true);
    ~OvGenericVorantixDevice() override;

    /// The device line; VorantixNone until one is set.
    VorantixDeviceType type() const;
    /// Sets the line, and with it the variables and bandwidths.
    void setType(VorantixDeviceType type);
    /// Finds the line from the variables that the analyser has, handling events meanwhile. Returns VorantixZL,
    /// VorantixZU or VorantixZUK4, or VorantixNone when it did not answer within \a msecs.
    int checkTypeByVariables(int msecs);
    /// Finds the line from the USB product id and description: VorantixAny when they name no line, VorantixNone when
    /// they are not an analyser's.
    VorantixDeviceType checkTypeByChipinfo() const;

    /// The unit in which a ZL analyser measures with an OvSensor.
    static const emu_entry *ZLsensorIndex2MeasureUnit(int sensor);

    /// False as well once the link is lost: a read or write failed, the stream ended (a socket's peer hung up, a read
    /// answered -1) or the link was closed. The device reports that once as error() with OvDeviceError::IoBackend and
    /// OvFtdiChip::IoError, like an unplugged chip, and ends every read and file transfer that waits for an answer.
    bool isOpen() const override;
    bool isInitialized() const override;
    bool verifyId() override;
    void logout() override;

    bool isDeviceType(VorantixDeviceType type) const override;
    OvVorantixChipInformation chipinfo() const override;
    QStringList manufacturerInformation() const override;
    int subRevision() const override;
    int features() const override;
    QString broadbandOptionName() const override;
    QDate lastCalibrationDate() const override;
    float signalFactor() const override;

    OvFrequency::Unit frequencyUnit() const override;
    OvFrequency deviceToHz(float value) const override;
    float hzToDevice(const OvFrequency &frequency) const override;
    OvFrequency calibratedFrequencyMaximum() const override;
    QList<rbwsetup> resolutionBandwidths() const override;
    QList<rbwsetup> videoBandwidths() const override;
    QList<attsetup> attenuators() const override;

    QMap<QString, quint16> variables() const override;
    /// A cached value is reported at once, without asking the analyser.
    void getVariable(quint16 vid) override;
    float getVariable(quint16 vid, int msecs) override;
    /// Frequencies are kept within the device's range. Bandwidths are list indices, here and in the signals.
    void setVariable(quint16 vid, float value) override;
    void emitVariableRead(quint16 vid, float value) override;
    void emitVariableWritten(quint16 vid, float value) override;

    void setSweeping(bool enabled) override;
    void resetSweep() override;
    int readData(OvMeasurementValue *values, int max) override;
    /// With \a rx the queued points and the unanswered variable requests are dropped too.
    void purge(bool rx, bool tx) override;
    const emu_entry *measureUnit() const override;
    double zeroLevel() const override;

    /// Reads of the calibration and the device information end with initializationFinished() or initializationError()
    /// instead of fileReadFinished() until the device is initialised. initializationError() comes once: for the first
    /// of those files that could not be read (a lost link ends both), or when they have not both come within 10 s. The
    /// device is not initialised by that time-out: files that still come finish the initialisation.
    void readFile(quint16 fileId) override;
    /// Data of odd length is padded with a zero byte.
    void writeFile(quint16 fileId, const QByteArray &data) override;
    void deleteFile(quint16 fileId) override;

    bool event(QEvent *event) override;

protected:
    /// Handles one reply; returns whether it did.
    virtual bool vorantixReplyEvent(OvVorantixReplyEvent *event);
    /// Handles an error that the reader thread met; returns whether it did.
    virtual bool vorantixErrorEvent(OvVorantixErrorEvent *event);

protected Q_SLOTS:
    /// Takes the errors of an FTDI link.
    virtual void ioBackendError(int errorCode);

private:
    friend class OvGenericVorantixDevicePrivate;

    const std::unique_ptr<OvGenericVorantixDevicePrivate> d;
};
