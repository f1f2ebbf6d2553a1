#pragma once

#include "core/device/base/ovvorantixdevice.h"

#include <memory>

class OvReplayDevicePrivate;
class OvZdrDocument;

/// Stands in for the analyser that made a recording, and answers at once as that one would have.
///
/// Variables and identity come from the recording; conversions and tables come from a template, a
/// device of the recorded line without a link. It delivers no points: OvReplayProcessor feeds them.
class OVCORE_EXPORT OvReplayDevice : public OvVorantixDevice
{
    Q_OBJECT

public:
    /// Copies what it needs from \a document.
    explicit OvReplayDevice(OvZdrDocument *document, QObject *parent = nullptr);
    /// See createDevice().
    OvReplayDevice(QString className, QMap<QString, double> variables, quint16 features, QStringList information,
                   const OvFrequency &calibratedMaximum, QObject *parent = nullptr);
    ~OvReplayDevice() override;

    /// Becomes a device of the line that \a className names, such as "OvZLVorantixDevice"; any other
    /// name gives a device without a line. Of \a variables it keeps those that the line has.
    void createDevice(QString className, QMap<QString, double> variables, quint16 features, QStringList information,
                      const OvFrequency &calibratedMaximum);
    /// \a className if createDevice() knows it; otherwise the name for the line of \a device, if any.
    static QString replayableClassName(const QString &className, const OvVorantixDevice &device);
    QString templateClassName() const;

    /// From now on setVariable() changes nothing, and variables() lists only those with a value.
    void lock();
    bool isLocked() const;

    /// Empty unless the device was made from a document.
    QMap<QString, QString> recordingMetadata() const;

    virtual int id() const;
    virtual QString serial() const;
    virtual QString description() const;
    /// Refused.
    virtual bool setSerial(const QString &serial);
    /// Refused.
    virtual bool setDescription(const QString &description);

    bool isInitialized() const override;
    bool isDeviceType(VorantixDeviceType type) const override;
    OvVorantixChipInformation chipinfo() const override;
    QStringList manufacturerInformation() const override;
    int subRevision() const override;
    int features() const override;
    QString broadbandOptionName() const override;

    OvFrequency::Unit frequencyUnit() const override;
    OvFrequency deviceToHz(float value) const override;
    float hzToDevice(const OvFrequency &frequency) const override;
    /// The recorded start frequency.
    OvFrequency minimumDeviceFrequency() const override;
    /// The recorded stop frequency.
    OvFrequency maximumDeviceFrequency() const override;
    OvFrequency calibratedFrequencyMaximum() const override;
    QList<rbwsetup> resolutionBandwidths() const override;
    QList<rbwsetup> videoBandwidths() const override;
    QList<attsetup> attenuators() const override;

    QMap<QString, quint16> variables() const override;
    void getVariable(quint16 vid) override;
    float getVariable(quint16 vid, int msecs) override;
    void setVariable(quint16 vid, float value) override;

    void setSweeping(bool enabled) override;
    void resetSweep() override;
    int readData(OvMeasurementValue *values, int max) override;
    void purge(bool rx, bool tx) override;
    const emu_entry *measureUnit() const override;
    double zeroLevel() const override;

    // There are no files, and none can be written.
    void readFile(quint16 fileId) override;
    void writeFile(quint16 fileId, const QByteArray &data) override;
    void deleteFile(quint16 fileId) override;

private:
    friend class OvReplayProcessor;
    /// Takes the range that the recording has moved to, locked or not. In device units.
    void followRecordedRange(float start, float stop);

    const std::unique_ptr<OvReplayDevicePrivate> d;
};
