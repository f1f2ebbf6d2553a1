#pragma once

#include "core/device/base/ovvorantixdevice.h"
#include "core/values/ovmeasurementvalue.h"

#include <QPair>
#include <QQueue>
#include <QVector>

namespace OvTest {

/// An analyser without link or timers: it answers at once and delivers the points it is given.
///
/// A ZL device starts at 100 to 200 kHz on the magnetic XY sensor, in tesla; the other lines at 100
/// to 200 MHz, in dBm. Start, stop, centre and span follow each other; nothing is clamped.
class Device : public OvVorantixDevice
{
    Q_OBJECT

public:
    /// \a line is VorantixZL, VorantixZU, VorantixZUK4 or VorantixK5.
    explicit Device(VorantixDeviceType line = VorantixZUK4, QObject *parent = nullptr);

    /// Queues \a points and signals measurementData() for as long as that makes someone read.
    void deliver(const QList<OvMeasurementValue> &points);

    QMap<vid_t, float> values;           ///< What reads answer; 0 for a variable that is not here.
    QVector<vid_t> reads;                ///< The variables asked for so far.
    QVector<QPair<vid_t, float>> writes; ///< The calls of setVariable() so far.
    QStringList writtenTexts;            ///< The calls of write() so far.
    QQueue<OvMeasurementValue> queue;
    int sweepResets = 0;
    bool answersReads = true;
    int extraTypes = 0; ///< Further VorantixDeviceType bits to answer to, such as VorantixNetwork.
    int featureBits = 0;

    bool isDeviceType(VorantixDeviceType type) const override;
    bool isOpen() const override { return true; }
    bool isInitialized() const override { return true; }
    OvVorantixChipInformation chipinfo() const override { return {}; }
    QStringList manufacturerInformation() const override { return {}; }
    QString label() const override { return QStringLiteral("Test device"); }
    int subRevision() const override { return 0; }
    int features() const override { return featureBits; }
    QString broadbandOptionName() const override { return {}; }

    OvFrequency::Unit frequencyUnit() const override;
    OvFrequency deviceToHz(float value) const override;
    float hzToDevice(const OvFrequency &frequency) const override;
    OvFrequency calibratedFrequencyMaximum() const override { return maximumDeviceFrequency(); }
    QList<rbwsetup> resolutionBandwidths() const override;
    QList<rbwsetup> videoBandwidths() const override { return resolutionBandwidths(); }
    QList<attsetup> attenuators() const override;

    QMap<QString, quint16> variables() const override { return m_variables; }
    void getVariable(quint16 vid) override;
    float getVariable(quint16 vid, int msecs) override;
    void setVariable(quint16 vid, float value) override;

    void setSweeping(bool enabled) override { OvVorantixDevice::setSweeping(enabled); }
    void resetSweep() override { ++sweepResets; }
    int readData(OvMeasurementValue *points, int max) override;
    void purge(bool rx, bool tx) override;
    const emu_entry *measureUnit() const override;
    double zeroLevel() const override;

    void readFile(quint16) override {}
    void writeFile(quint16, const QByteArray &) override {}
    void deleteFile(quint16) override {}

public Q_SLOTS:
    /// What a network device would send to its server.
    void write(const QString &text) { writtenTexts.append(text); }

private:
    const VorantixDeviceType m_line;
    QMap<QString, quint16> m_variables;
};

} // namespace OvTest
