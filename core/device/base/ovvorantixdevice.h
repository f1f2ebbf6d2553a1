#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/device/tables/ovbandwidths.h"
#include "core/device/tables/ovdeviceerrors.h"
#include "core/device/tables/ovdevicefiles.h"
#include "core/device/tables/ovdevicetypes.h"
#include "core/device/tables/ovdevicevariables.h"
#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

class OvGpsLoggerDevice;
class OvMeasurementValue;
class OvVorantixDevicePrivate;
class OvVorantixVariablesCache;
class QIODevice;
struct emu_entry;

/// A measuring device: a real analyser, or something that stands in for one.
///
/// Its settings are numbered variables (OvVar) that travel as floats in device units, with OvVar::NoValue for a
/// failure. Its measured points wait in a queue that readData() drains. Use it in its own thread only.
class OVCORE_EXPORT OvVorantixDevice : public QObject
{
    Q_OBJECT

public:
    /// \a io is the link to the analyser and may be null. The device adopts a link that has no parent, and it closes
    /// the link when it is destroyed.
    explicit OvVorantixDevice(QIODevice *io, QObject *parent = nullptr);
    ~OvVorantixDevice() override;

    // Link and state

    QIODevice *io() const;
    /// Whether there is a link and it is open.
    virtual bool isOpen() const;
    /// Whether the analyser has passed identification.
    bool isVerified() const;
    /// Whether initialisation is over, with success or not.
    virtual bool isInitialized() const = 0;
    /// Identifies the analyser and returns isVerified().
    virtual bool verifyId();
    virtual void logout();

    // What the device is

    virtual bool isDeviceType(VorantixDeviceType type) const;
    virtual OvVorantixChipInformation chipinfo() const = 0;
    /// The fields of the device information file (see OvInfoField); empty until that has been read.
    virtual QStringList manufacturerInformation() const = 0;
    /// The name to show to the user.
    virtual QString label() const;
    virtual int subRevision() const = 0;
    /// The OvVorantixFeature bits of the installed options.
    virtual int features() const = 0;
    /// The catalogue number of FeatureBroadband for this model.
    virtual QString broadbandOptionName() const = 0;
    /// Null when it is not known.
    virtual QDate lastCalibrationDate() const;
    virtual float signalFactor() const;

    /// The translated name of an option; empty for an unknown one.
    static QString featureDescription(OvVorantixFeature feature);
    /// The catalogue number of an option; empty for an unknown one.
    static QString featureNumber(OvVorantixFeature feature);

    // Frequencies and bandwidths

    /// The unit of the frequency variables.
    virtual OvFrequency::Unit frequencyUnit() const = 0;
    virtual OvFrequency deviceToHz(float value) const = 0;
    virtual float hzToDevice(const OvFrequency &frequency) const = 0;
    /// The factor that turns hertz into frequencyUnit().
    virtual double scaleHint() const;
    /// The suffix of frequencyUnit().
    virtual QString scaleHintSuffix() const;
    virtual OvFrequency minimumDeviceFrequency() const;
    virtual OvFrequency maximumDeviceFrequency() const;
    virtual OvFrequency calibratedFrequencyMaximum() const = 0;

    virtual QList<rbwsetup> resolutionBandwidths() const = 0;
    virtual QList<rbwsetup> videoBandwidths() const = 0;
    virtual QList<attsetup> attenuators() const = 0;
    /// The first listed bandwidth that is not above \a bandwidth, or 0. The result is in the analyser's numbering;
    /// OvBandwidth::toListIndex() makes it the list index that setVariable() takes.
    virtual int resolutionBandwidthIndex(const OvFrequency &bandwidth) const;
    /// Like resolutionBandwidthIndex().
    virtual int videoBandwidthIndex(const OvFrequency &bandwidth) const;

    // Variables

    /// The ids of the device's variables by their long names.
    virtual QMap<QString, quint16> variables() const = 0;
    /// Empty when the device has no such variable.
    QString variableName(quint16 vid) const;
    /// OvVar::None when the device has no such variable.
    quint16 variableId(const QString &name) const;
    bool hasVariable(const QString &name) const;
    bool hasVariable(quint16 vid) const;
    /// The last known values; never null.
    OvVorantixVariablesCache *cache() const;

    /// Asks for a value. The answer comes as variableRead(), possibly before this returns.
    virtual void getVariable(quint16 vid) = 0;
    /// Waits at most \a msecs for a value, handling events meanwhile; OvVar::NoValue when none came.
    virtual float getVariable(quint16 vid, int msecs) = 0;
    /// The confirmation comes as variableWritten(), possibly before this returns.
    virtual void setVariable(quint16 vid, float value) = 0;

    /// Emits variableRead(). OvVar::UsbMeasurementData updates isSweeping() first.
    virtual void emitVariableRead(quint16 vid, float value);
    /// Emits variableWritten(). OvVar::UsbMeasurementData updates isSweeping() first.
    virtual void emitVariableWritten(quint16 vid, float value);

    // Measuring

    /// Switches measurement data on or off. The body of this class stores the flag and emits sweeping().
    virtual void setSweeping(bool enabled) = 0;
    virtual bool isSweeping() const;
    /// Restarts the running sweep.
    virtual void resetSweep() = 0;
    /// Moves up to \a max queued points, oldest first, into \a values and returns their number.
    virtual int readData(OvMeasurementValue *values, int max) = 0;
    /// Discards what was received and not yet read (\a rx) and what was written and not yet sent (\a tx).
    virtual void purge(bool rx, bool tx) = 0;
    /// The unit of the measured levels.
    virtual const emu_entry *measureUnit() const = 0;
    /// The level that stands for no signal, in measureUnit().
    virtual double zeroLevel() const = 0;

    // Device files

    /// Ends with fileReadFinished().
    virtual void readFile(quint16 fileId) = 0;
    /// Ends with fileWriteFinished().
    virtual void writeFile(quint16 fileId, const QByteArray &data) = 0;
    /// Ends with fileDeleteFinished().
    virtual void deleteFile(quint16 fileId) = 0;

    // Errors

    /// An OvDeviceError code.
    int lastError() const;
    /// The OvFtdiChip::Error of the last OvDeviceError::IoBackend. A lost link of any kind gives OvFtdiChip::IoError.
    int lastBackendError() const;
    /// The text of the last error; for OvDeviceError::IoBackend the chip's text.
    QString errorString() const;
    /// Stores \a code and emits error().
    void setLastError(int code);
    /// Stores the link's \a code and raises OvDeviceError::IoBackend.
    void setLastBackendError(int code);
    void setErrorString(const QString &text);

    // GPS logger

    /// The linked logger, or null.
    OvGpsLoggerDevice *gpsDevice() const;
    /// Links \a logger (which may be null) and starts it. Stops and returns the previous one, which the caller then
    /// owns. A logger without a parent that is still linked when the device is destroyed goes with it.
    OvGpsLoggerDevice *connectGpsDevice(OvGpsLoggerDevice *logger);

Q_SIGNALS:
    /// There are points for readData().
    void measurementData();
    void variableWritten(vid_t vid, float value);
    void variableRead(vid_t vid, float value);
    void sweeping(bool enabled);
    void verificationFinished(bool status);
    void initializationFinished();
    /// Both are 0 when the analyser did not answer in time.
    void initializationError(ushort fileId, int errorCode);
    /// A \a statusCode of 0 means success, here and in the next two.
    void fileReadFinished(ushort fileId, const QByteArray &data, int statusCode);
    void fileWriteFinished(ushort fileId, int statusCode);
    void fileDeleteFinished(ushort fileId, int statusCode);
    void error(int errorCode);
    void gpsDeviceChanged(OvGpsLoggerDevice *current, OvGpsLoggerDevice *old);

public Q_SLOTS:
    /// Sets isVerified().
    void onVerificationFinished(bool verified);

protected:
    /// Sets the error string to the text of \a code and calls setLastError().
    void raiseError(int code);
    /// From now on lastError(), lastBackendError() and errorString() answer those of \a device while it exists. A null
    /// \a device gives this device its own again.
    void shareErrorsOf(const OvVorantixDevice *device);

private:
    void followMeasurementSwitch(quint16 vid, float value);

    const std::unique_ptr<OvVorantixDevicePrivate> d;
};
