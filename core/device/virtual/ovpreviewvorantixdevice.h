#pragma once

#include "core/device/base/ovvorantixdevice.h"

class OvPreviewVorantixDevicePrivate;

/// A simulated analyser. It keeps its variables and files in memory and, while it is sweeping, delivers one sweep of
/// noise with an optional triangular peak every OvVar::SweepTime (at first 100 ms). A sweep has a point every half
/// bandwidth, but at least OvVar::SweepFrequencyPoints steps and at most MaximumPoints points.
class OVCORE_EXPORT OvPreviewVorantixDevice : public OvVorantixDevice
{
    Q_OBJECT

public:
    /// The most points of a sweep. It covers the whole band of the low-frequency line at its finest pitch, 1 Hz. A
    /// sweep of this size takes some 40 MB and a fifth of a second to make at every tick, so that a host that serves
    /// the simulation goes on answering; the sweeps of a wide span at a narrow bandwidth would take gigabytes and
    /// seconds.
    static constexpr qint64 MaximumPoints = 1 << 20;

    /// Starts idle, set to 900 to 1000 device units and bandwidth 1. \a type is a device line.
    explicit OvPreviewVorantixDevice(VorantixDeviceType type, QObject *parent = nullptr);
    ~OvPreviewVorantixDevice() override;

    VorantixDeviceType currentDeviceType() const;
    /// Changes the line and forgets all variables and files.
    void setDeviceType(VorantixDeviceType type);
    /// The noise is uniform within \a spread around \a level, in measureUnit(); at first 5 around zeroLevel().
    void setNoiseLevel(double level, double spread);
    /// Adds a peak that reaches \a level at \a frequency and is \a width wide at its foot.
    void setSignal(const OvFrequency &frequency, double level, const OvFrequency &width);
    void clearSignal();

    bool isInitialized() const override;

    /// True for currentDeviceType() alone.
    bool isDeviceType(VorantixDeviceType type) const override;
    OvVorantixChipInformation chipinfo() const override;
    QStringList manufacturerInformation() const override;
    int subRevision() const override;
    int features() const override;
    QString broadbandOptionName() const override;

    OvFrequency::Unit frequencyUnit() const override;
    OvFrequency deviceToHz(float value) const override;
    float hzToDevice(const OvFrequency &frequency) const override;
    OvFrequency calibratedFrequencyMaximum() const override;
    QList<rbwsetup> resolutionBandwidths() const override;
    QList<rbwsetup> videoBandwidths() const override;
    QList<attsetup> attenuators() const override;

    QMap<QString, quint16> variables() const override;
    void getVariable(quint16 vid) override;
    float getVariable(quint16 vid, int msecs) override;
    /// Holds the start, stop, centre and span within minimumDeviceFrequency() and maximumDeviceFrequency(), with the
    /// start at or below the stop, and the sweep points below MaximumPoints, and confirms what it holds through
    /// variableWritten().
    void setVariable(quint16 vid, float value) override;

    void setSweeping(bool enabled) override;
    void resetSweep() override;
    int readData(OvMeasurementValue *values, int max) override;
    void purge(bool rx, bool tx) override;
    const emu_entry *measureUnit() const override;
    double zeroLevel() const override;

    void readFile(quint16 fileId) override;
    /// Appends to the file and emits nothing.
    void writeFile(quint16 fileId, const QByteArray &data) override;
    void deleteFile(quint16 fileId) override;

public Q_SLOTS:
    /// Queues one sweep and emits measurementData(), if the device is sweeping. Called by the device's timer.
    void generateData();

private:
    const std::unique_ptr<OvPreviewVorantixDevicePrivate> d;
};
