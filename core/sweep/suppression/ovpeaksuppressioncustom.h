#pragma once

#include "core/device/tables/ovdevicetypes.h"
#include "core/sweep/suppression/ovpeaksuppression.h"
#include "core/values/ovfrequency.h"

#include <QMap>
#include <QPair>
#include <QVector>

#include <memory>

class OvPeakTracker;
class OvSweep;
class QDomElement;
class QIODevice;

/// Suppresses the peaks that a file lists for each device line, sensor and resolution bandwidth.
///
/// \code
/// <PeakSuppression>
///   <DeviceConfig class="zl" sensor="electric">
///     <Resolution frequency="3 kHz">
///       <Suppress frequency="1600 kHz" width="30 kHz" maxPeak="5"/>
///       <SuppressSequence start="128 kHz" stop="1 MHz" step="128 kHz" width="30 kHz" maxPeak="15"/>
///     </Resolution>
///   </DeviceConfig>
/// </PeakSuppression>
/// \endcode
/// The class is "zu" (the default), "zuk4" or "zl". The sensor is "magnetic", "static", "electric" or
/// "analog"; without one, the configuration serves any sensor and levels are taken to be in dB.
class OVCORE_EXPORT OvPeakSuppressionCustom : public OvPeakSuppression
{
public:
    static constexpr int AnySensor = -1;

    struct SuppressionPoint
    {
        OvFrequency frequency;
        OvFrequency width;    ///< Of the whole window, centred on the frequency.
        float maxPeak = 0.0f; ///< The rise above the noise that marks a real signal.
    };

    /// The points of one resolution bandwidth.
    struct PointList
    {
        QVector<SuppressionPoint> points; ///< By rising frequency.
        qint64 reach = 0;                 ///< Half the widest window, in hertz.
    };
    using DeviceConfig = QMap<OvFrequency, PointList>;

    /// Loads \a file, which may be null.
    OvPeakSuppressionCustom(OvSweepProcessor *processor, QIODevice *file);
    /// Copies share the configurations and the processor, but select and start afresh.
    OvPeakSuppressionCustom(const OvPeakSuppressionCustom &other);
    OvPeakSuppressionCustom &operator=(const OvPeakSuppressionCustom &other);
    ~OvPeakSuppressionCustom() override;

    /// Replaces the configurations and returns whether the file holds any. Without a file, or if it
    /// is not XML, returns false and keeps them.
    bool reloadFromFile(QIODevice *file);
    bool hasConfigurations() const { return !m_configurations.isEmpty(); }

    /// Replaces the configurations by those below \a root.
    void parseConfig(const QDomElement &root);
    /// Reads a "DeviceConfig" element.
    static DeviceConfig parseDeviceConfig(const QDomElement &element);
    /// Reads a "Resolution" element. A sequence without a positive step is left out, as is one that
    /// would take the list beyond a million points.
    static PointList parseRbwConfig(const QDomElement &element);

    /// Picks the configuration for the processor's device and sensor, preferring one for any sensor.
    /// If none fits, the selection stays.
    void selectConfig();

    void updateData(OvMeasurementValue &value) override;
    void reset() override;

    /// A copy of \a sweep without the peaks listed for these settings. Resets the suppressor.
    OvSweep processSweep(const OvSweep &sweep, const OvFrequency &rbw, VorantixDeviceType type, int sensor,
                         float zeroLevel);

private:
    using ConfigKey = QPair<VorantixDeviceType, int>;
    struct Pass;

    const PointList *findList(const ConfigKey &key, const OvFrequency &rbw) const;
    SuppressionPoint findWindow(const PointList &list, const OvFrequency &frequency);
    template<typename Restore>
    double examine(const Pass &pass, const OvMeasurementValue &point, int position, Restore restore);

    QMap<ConfigKey, DeviceConfig> m_configurations;
    ConfigKey m_selection{VorantixNone, 0};
    OvFrequency m_lastFrequency;
    int m_cursor = 0; // where in the point list the next search starts
    const std::unique_ptr<OvPeakTracker> m_tracker;
};
