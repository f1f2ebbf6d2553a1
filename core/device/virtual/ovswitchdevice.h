#pragma once

#include "core/device/base/ovvorantixdevice.h"

#include <QPointer>
#include <QSet>

/// One of several measurement set-ups that share an analyser, the master.
///
/// Each keeps its own variable values. The active one has written them to the master and passes the master's points and
/// variable traffic through; the others answer from their own values and deliver no points. The host decides which one
/// is active: a switch device does not deactivate its siblings. Its errors are its master's.
class OVCORE_EXPORT OvSwitchDevice : public OvVorantixDevice
{
    Q_OBJECT

public:
    /// Becomes an inactive child of \a master, with the master's present settings.
    explicit OvSwitchDevice(OvVorantixDevice *master);
    ~OvSwitchDevice() override;

    OvVorantixDevice *master() const;
    /// Whether the device was switched on and the master has confirmed all its settings.
    bool isActive() const;
    /// The other switch devices of the master.
    QList<OvSwitchDevice *> siblings() const;

    bool isInitialized() const override;

    bool isDeviceType(VorantixDeviceType type) const override;
    OvVorantixChipInformation chipinfo() const override;
    QStringList manufacturerInformation() const override;
    /// The master's label behind this device's number among the master's switch devices.
    QString label() const override;
    int subRevision() const override;
    int features() const override;
    QString broadbandOptionName() const override;

    OvFrequency::Unit frequencyUnit() const override;
    OvFrequency deviceToHz(float value) const override;
    float hzToDevice(const OvFrequency &frequency) const override;
    OvFrequency minimumDeviceFrequency() const override;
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
    bool isSweeping() const override;
    void resetSweep() override;
    int readData(OvMeasurementValue *values, int max) override;
    void purge(bool rx, bool tx) override;
    const emu_entry *measureUnit() const override;
    double zeroLevel() const override;

    /// File operations reach the master also from an inactive device, and all its switch devices report the result.
    void readFile(quint16 fileId) override;
    void writeFile(quint16 fileId, const QByteArray &data) override;
    void deleteFile(quint16 fileId) override;

public Q_SLOTS:
    /// Becomes a child of \a device (for a switch device, of its master) and takes over its settings. May be null.
    void setMaster(OvVorantixDevice *device);
    /// Switching on writes the settings that differ to the master; switching off remembers the master's.
    void setActive(bool state);
    void onMeasurementData();
    void onVariableRead(vid_t vid, float data);
    void onVariableWritten(vid_t vid, float data);

private:
    void connectToMaster();
    void activate();
    void deactivate();
    void store(vid_t vid, float value);
    void storeAnswer(vid_t vid, float value);
    bool drivesMaster() const;

    QPointer<OvVorantixDevice> m_master;
    QMap<vid_t, float> m_values;
    QSet<vid_t> m_unknown; // Held as OvVar::NoValue only because nobody has learnt or set them yet.
    QSet<vid_t> m_pendingWrites;
    bool m_switchedOn = false;
    bool m_sweeping = false;
};
