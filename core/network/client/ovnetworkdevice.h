#pragma once

#include "core/device/base/ovvorantixdevice.h"
#include "core/values/ovgeodata.h"

#include <QAbstractSocket>

#include <memory>

class OvNetworkDevicePrivate;

/// The analyser of a network server, used like a local one.
///
/// \code
/// auto *device = new OvNetworkDevice(this);
/// connect(device, &OvNetworkDevice::initializationFinished, this, [=] { processor->setDevice(device); });
/// if (device->connectHost(address, port))
///     device->authenticate(user, password);
/// \endcode
///
/// After the login the server describes its device, and a local template device of that line answers
/// what depends on the line alone. Until then this is a device without variables or capabilities.
/// initializationFinished() follows every description, so it comes again when settings change.
///
/// Reading needs the level OvTcpProtocols::ReadOnlyUser and changing needs Administrator; a call
/// below its level does nothing. The analyser's files cannot be reached.
class OVCORE_EXPORT OvNetworkDevice : public OvVorantixDevice
{
    Q_OBJECT

public:
    explicit OvNetworkDevice(QObject *parent = nullptr);
    ~OvNetworkDevice() override;

public Q_SLOTS:
    // Connection and login

    /// Ends any earlier connection and login, and blocks for up to 30 s until the new one stands.
    bool connectHost(QString address, ushort port);
    /// Logs in, blocking for up to 2 s. Returns the level that the server granted: below 1 for a
    /// refusal, and 0 without an answer. A later answer still takes effect.
    int authenticate(QString username, QString password);
    /// The same with the finished "name&AD4&digest".
    int authenticate(QString authinfo);
    void close();
    /// Whether the connection to the server stands. When the server goes, the device reports it
    /// as error() with OvDeviceError::IoBackend and OvFtdiChip::IoError, like an unplugged chip.
    bool isOpen() const override;
    /// Whether the level is exactly OvTcpProtocols::ReadOnlyUser.
    bool isReadOnly() const;
    /// Sends \a cmd as Latin-1; the caller adds the line end.
    void write(QString cmd);

    // What the server has told

    /// Whether the server has described its device.
    bool isInitialized() const override;
    /// The class of the template device; empty without one.
    QString templateClassName() const;
    QString profileId() const;
    OvGeoData latestGeoData() const;

    bool isDeviceType(VorantixDeviceType type) const override;
    OvVorantixChipInformation chipinfo() const override;
    QStringList manufacturerInformation() const override;
    int features() const override;
    OvFrequency calibratedFrequencyMaximum() const override;

    // What the template device answers

    int subRevision() const override;
    QString broadbandOptionName() const override;
    OvFrequency::Unit frequencyUnit() const override;
    OvFrequency deviceToHz(float value) const override;
    float hzToDevice(const OvFrequency &frequency) const override;
    QList<rbwsetup> resolutionBandwidths() const override;
    QList<rbwsetup> videoBandwidths() const override;
    QList<attsetup> attenuators() const override;
    QMap<QString, quint16> variables() const override;
    double zeroLevel() const override;
    /// Follows the sensor on the ZL line; null until the device is initialised.
    const emu_entry *measureUnit() const override;

    // Variables and measuring

    /// Asks nothing within 500 ms of the last query or write of the same variable.
    void getVariable(vid_t vid) override;
    /// Asks, waits until the server sends anything, and returns the cached value; OvVar::NoValue
    /// at once without a connection.
    float getVariable(vid_t vid, int mstimeout) override;
    /// The server's display, speaker volume and cache switch are never changed.
    void setVariable(vid_t vid, float value) override;

    void setSweeping(bool enabled) override;
    bool isSweeping() const override;
    void resetSweep() override;
    /// -1 when not logged in.
    int readData(OvMeasurementValue *values, int max) override;
    /// Does nothing.
    void purge(bool rx, bool tx) override;

    /// Ends at once with OvDeviceError::FileNotFound.
    void readFile(ushort fileId) override;
    /// Ends at once with OvDeviceError::AccessViolation.
    void writeFile(ushort fileId, const QByteArray &data) override;
    /// Ends at once with OvDeviceError::FileNotFound.
    void deleteFile(ushort fileId) override;

    // The steps of receiving, which the device calls itself

    /// Reports the new connection.
    void startTransfer();
    /// Handles the complete lines that have arrived.
    void read();
    /// Reports \a socketError as a status message.
    void displayError(QAbstractSocket::SocketError socketError);
    /// Builds the template device and stores the description. \a variables is not used.
    void createDevice(QString templateClass, QStringList variables, ushort features, QStringList deviceInfoStrings,
                      OvFrequency calibratedFrequency);
    /// Delivers the collected sweep parts if part \a current is the last of \a max, and returns whether it is.
    bool packageComplete(int current, int max);

Q_SIGNALS:
    /// The state of the connection, a refused login, or a whole AINFO or ACMD line.
    void statusMessage(QString msg);
    /// Comes with every description of the device.
    void profileChanged(QString profile_id);

private:
    friend class OvNetworkDevicePrivate;

    const std::unique_ptr<OvNetworkDevicePrivate> d;
};
