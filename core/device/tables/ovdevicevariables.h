#pragma once

#include "core/device/tables/ovdevicetypes.h"
#include "core/ovcore_export.h"

#include <QtGlobal>

/// The id of a device variable.
using vid_t = quint16;

/// The device variables, by the long names of the variable table.
namespace OvVar {
enum : vid_t {
    None = 0, ///< No variable has this id.
    StartFrequency = 1,
    StopFrequency = 2,
    ResolutionBandwidth = 3,
    VideoBandwidth = 4,
    SweepTime = 5,
    AttenuationFactor = 6,
    ReferenceLevel = 7,
    DisplayRange = 8,
    DisplayUnit = 9,
    PulseMode = 10,    ///< ZU
    DetectorMode = 10, ///< ZUK4; see OvDetector
    Sensor = 10,       ///< ZL; see OvSensor
    DemodulatorMode = 11,
    SpectrumProgram = 12,
    AntennaType = 13,           ///< ZU, ZUK4
    Dimension = 13,             ///< ZL; see OvDimension
    CableType = 14,             ///< ZU, ZUK4
    SampleProcessing = 14,      ///< ZL
    ReceiverConfiguration = 15, ///< ZU, ZUK4; see OvReceiver
    UnitScale = 15,             ///< ZL
    Preamplifier = 16,
    EnableCache = 17,
    SweepFrequencyPoints = 18,
    ReferenceOffset = 19,
    CenterFrequency = 30,
    SpanFrequency = 31,
    UsbMeasurementData = 32,
    UsbResetSweep = 33,
    UsbSweepIdentification = 34,
    RunProgram = 35,
    LogFileID = 48,
    LogFileMaxSamples = 49,
    LogFileTimeInterval = 50,
    SpectrumDisplayMode = 65,
    PeakDisplayMode = 66,
    MinPowerMarker = 67,
    ReportValueAtPixel = 68,
    MarkerCount = 69,
    LevelTone = 70,
    BackgroundBBDetector = 71,
    DisableDisplay = 72,
    SpeakerVolume = 73,
    RBWFrequencySteps = 96,
    AntennaGain = 97,
    Peak1Pow = 128,
    Peak2Pow = 129,
    Peak3Pow = 130,
    Peak1Frequency = 132,
    Peak2Frequency = 133,
    Peak3Frequency = 134,
    MaxPeakPow = 144,
    Beep = 192,
    MenuSelection = 193,
};

/// The value that stands for "not known", a failed read and a failed write.
constexpr float NoValue = -1.0f;

/// Whether \a vid is one of the four that describe the swept range: start, stop, centre and span.
constexpr bool isRange(vid_t vid)
{
    return vid == StartFrequency || vid == StopFrequency || vid == CenterFrequency || vid == SpanFrequency;
}
} // namespace OvVar

/// The bits of device_variable_desc::flags.
namespace OvVarFlag {
enum : quint32 {
    Readable = 0x1,
    Writable = 0x2,
    Frequency = 0x4,      ///< In device units; see OvVorantixDevice::deviceToHz().
    BandwidthIndex = 0x8, ///< An index into the device's bandwidth list.
    OnOff = 0x10,
    ProgramNumber = 0x20,
    Milliseconds = 0x40,
    Seconds = 0x80,
    Enumerated = 0x100,   ///< device_variable_desc::enumeration lists the values.
    DisplayOnly = 0x1000, ///< A change does not affect the running sweep.
};
}

/// The values of OvVar::Sensor.
namespace OvSensor {
enum : int { MagneticXY, MagneticYZ, MagneticZX, StaticXY, StaticYZ, StaticZX, Electric, Analog };
}

/// The values of OvVar::Dimension.
namespace OvDimension {
enum : int { OneAxis, TwoAxes, ThreeAxes };
}

/// The values of OvVar::DetectorMode.
namespace OvDetector {
enum : int { Rms, MinMax };
}

/// The values of OvVar::ReceiverConfiguration.
namespace OvReceiver {
enum : int { Spectrum, Broadband };
}

/// One row of the variable table.
struct device_variable_desc
{
    vid_t id;
    quint32 deviceTypes; ///< The VorantixDeviceType bits of the lines that have the variable.
    char symbol[32];
    char name[32];           ///< The key in OvVorantixDevice::variables().
    quint32 flags;           ///< OvVarFlag bits.
    const char *enumeration; ///< "value:label" entries separated by ';', or null.
};

/// The first row with this id, or null. Where the lines give an id different meanings, that is the ZU row.
OVCORE_EXPORT const device_variable_desc *find_vardesc(unsigned short id);
/// The first row whose long name or symbol is \a text, in any case, or null.
OVCORE_EXPORT const device_variable_desc *find_vardesc(const char *text);
/// The row at \a index, or null outside the table.
OVCORE_EXPORT const device_variable_desc *get_vardesc(int index);
