#include "core/device/tables/ovdevicevariables.h"

#include <QByteArray>
#include <QMetaType>

#include <iterator>

namespace {

using namespace OvVarFlag;

constexpr quint32 BeforeK5 = VorantixZL | VorantixZU | VorantixZUK4;
constexpr quint32 AllLines = BeforeK5 | VorantixK5;
constexpr quint32 ReadWrite = Readable | Writable;

// The order matters: a lookup takes the first row that matches.
constexpr device_variable_desc variableTable[] = {
    {OvVar::StartFrequency, AllLines, "STARTFREQ", "StartFrequency", ReadWrite | Frequency, nullptr},
    {OvVar::StopFrequency, AllLines, "STOPFREQ", "StopFrequency", ReadWrite | Frequency, nullptr},
    {OvVar::CenterFrequency, AllLines, "CENTFREQ", "CenterFrequency", ReadWrite | Frequency, nullptr},
    {OvVar::ResolutionBandwidth, AllLines, "RESBANDW", "ResolutionBandwidth", ReadWrite | BandwidthIndex, nullptr},
    {OvVar::VideoBandwidth, BeforeK5, "VIDBANDW", "VideoBandwidth", ReadWrite | BandwidthIndex, nullptr},
    {OvVar::SweepTime, AllLines, "SWEEPTIME", "SweepTime", ReadWrite | Milliseconds, nullptr},
    {OvVar::AttenuationFactor, AllLines, "ATTENFAC", "AttenuationFactor", ReadWrite, nullptr},
    {OvVar::ReferenceLevel, AllLines, "REFLEVEL", "ReferenceLevel", ReadWrite, nullptr},
    {OvVar::DisplayRange, AllLines, "DISPRANGE", "DisplayRange", ReadWrite | DisplayOnly, nullptr},
    {OvVar::DisplayUnit, BeforeK5, "DISPUNIT", "DisplayUnit", ReadWrite | DisplayOnly, nullptr},
    {OvVar::DemodulatorMode, BeforeK5, "DEMODMODE", "DemodulatorMode", ReadWrite | Enumerated, "0:Off;1:AM;2:FM;3:PM"},
    {OvVar::SpectrumProgram, BeforeK5, "SPECPROC", "SpectrumProgram", ReadWrite | ProgramNumber, nullptr},
    {OvVar::SpanFrequency, AllLines, "SPANFREQ", "SpanFrequency", ReadWrite | Frequency, nullptr},
    {OvVar::UsbMeasurementData, AllLines, "USBMEAS", "UsbMeasurementData", ReadWrite, nullptr},
    {OvVar::UsbResetSweep, BeforeK5, "USBSWPRST", "UsbResetSweep", Writable | OnOff, nullptr},
    {OvVar::UsbSweepIdentification, BeforeK5, "USBSWPID", "UsbSweepIdentification", 0, nullptr},
    {OvVar::LogFileID, BeforeK5, "LOGFILEID", "LogFileID", ProgramNumber | DisplayOnly, nullptr},
    {OvVar::LogFileMaxSamples, BeforeK5, "LOGSAMPCNT", "LogFileMaxSamples", DisplayOnly, nullptr},
    {OvVar::LogFileTimeInterval, BeforeK5, "LOGTIMEIVL", "LogFileTimeInterval", Seconds | DisplayOnly, nullptr},
    {OvVar::PeakDisplayMode, BeforeK5, "PEAKDISP", "PeakDisplayMode", Enumerated | DisplayOnly,
     "0:Frequency First;1:Values First"},
    {OvVar::MinPowerMarker, BeforeK5, "MARKMINPK", "MinPowerMarker", DisplayOnly, nullptr},
    {OvVar::ReportValueAtPixel, BeforeK5, "RDOUTIDX", "ReportValueAtPixel", DisplayOnly, nullptr},
    {OvVar::MarkerCount, BeforeK5, "MARKCOUNT", "MarkerCount", DisplayOnly, nullptr},
    {OvVar::RBWFrequencySteps, AllLines, "RBWFSTEP", "RBWFrequencySteps", Readable | Frequency, nullptr},
    {OvVar::AntennaGain, BeforeK5, "ANTGAIN", "AntennaGain", ReadWrite | DisplayOnly, nullptr},
    {OvVar::Peak1Pow, BeforeK5, "PEAK1POW", "Peak1Pow", Readable | DisplayOnly, nullptr},
    {OvVar::Peak2Pow, BeforeK5, "PEAK2POW", "Peak2Pow", Readable | DisplayOnly, nullptr},
    {OvVar::Peak3Pow, BeforeK5, "PEAK3POW", "Peak3Pow", Readable | DisplayOnly, nullptr},
    {OvVar::Peak1Frequency, BeforeK5, "PEAK1FREQ", "Peak1Frequency", Readable | Frequency | DisplayOnly, nullptr},
    {OvVar::Peak2Frequency, BeforeK5, "PEAK2FREQ", "Peak2Frequency", Readable | Frequency | DisplayOnly, nullptr},
    {OvVar::Peak3Frequency, BeforeK5, "PEAK3FREQ", "Peak3Frequency", Readable | Frequency | DisplayOnly, nullptr},
    {OvVar::MaxPeakPow, BeforeK5, "MAXPEAKPOW", "MaxPeakPow", Readable | DisplayOnly, nullptr},
    {OvVar::Beep, BeforeK5, "STDTONE", "Beep", Writable | Milliseconds, nullptr},
    {OvVar::SpectrumDisplayMode, BeforeK5, "SPECDISP", "SpectrumDisplayMode", Enumerated | DisplayOnly,
     "0:Limits;1:Spectrum"},
    {OvVar::AntennaType, VorantixZU | VorantixZUK4, "ANTTYPE", "AntennaType", ReadWrite | Enumerated,
     "-1:None;0:QD3315;1:QD3330;2:QD3350;3:QD2470;4:QD24090;5:Rundalo"},
    {OvVar::CableType, VorantixZU | VorantixZUK4, "CABLETYPE", "CableType", ReadWrite | Enumerated,
     "-1:None;0:1m Standard Cable"},
    {OvVar::ReceiverConfiguration, VorantixZU | VorantixZUK4, "RECVCONF", "ReceiverConfiguration",
     ReadWrite | Enumerated, "0:Spectrum;1:Broadband"},
    {OvVar::PulseMode, VorantixZU, "PULSEMODE", "PulseMode", ReadWrite | OnOff, nullptr},
    {OvVar::Sensor, VorantixZL, "SENSMODE", "Sensor", ReadWrite | Enumerated,
     "0:Magnetic XY;1:Magnetic YZ;2:Magnetic ZX;3:Static XY;4:Static YZ;5:Static ZX;6:Electric;7:Analog"},
    {OvVar::Dimension, VorantixZL, "DIMMODE", "Dimension", ReadWrite | Enumerated, "0:1D;1:2D;2:3D"},
    {OvVar::SampleProcessing, VorantixZL, "SAMPPROC", "SampleProcessing", ReadWrite | Enumerated, "0:Peak;1:Min/Max"},
    {OvVar::UnitScale, VorantixZL, "UNITSCALE", "UnitScale", DisplayOnly, nullptr},
    {OvVar::MenuSelection, VorantixZL, "MENUSEL", "MenuSelection", DisplayOnly, nullptr},
    {OvVar::Preamplifier, VorantixZUK4 | VorantixK5, "PREAMPEN", "Preamplifier", ReadWrite | OnOff, nullptr},
    {OvVar::SweepFrequencyPoints, VorantixZUK4 | VorantixK5, "SWPFRQPTS", "SweepFrequencyPoints", ReadWrite, nullptr},
    {OvVar::ReferenceOffset, VorantixZUK4, "REFOFFS", "ReferenceOffset", ReadWrite, nullptr},
    {OvVar::DetectorMode, VorantixZUK4, "DETMODE", "DetectorMode", ReadWrite | Enumerated, "0:RMS;1:Min/Max"},
    {OvVar::LevelTone, VorantixZUK4, "LEVELTONE", "LevelTone", ReadWrite, nullptr},
    {OvVar::SpeakerVolume, VorantixZUK4, "SPKVOLUME", "SpeakerVolume", ReadWrite, nullptr},
    {OvVar::BackgroundBBDetector, VorantixZUK4, "BACKBBEN", "BackgroundBBDetector", ReadWrite | OnOff, nullptr},
    {OvVar::EnableCache, VorantixZUK4, "SWPDLYACC", "EnableCache", ReadWrite | OnOff, nullptr},
    {OvVar::DisableDisplay, VorantixZUK4, "DISPDIS", "DisableDisplay", ReadWrite | OnOff, nullptr},
    {OvVar::RunProgram, VorantixZUK4, "USBRUNPROG", "RunProgram", Writable | ProgramNumber, nullptr},
};

// Signals name the type by its alias, so queued connections look it up under that name.
void registerVariableIdType()
{
    qRegisterMetaType<vid_t>("vid_t");
}
Q_CONSTRUCTOR_FUNCTION(registerVariableIdType)

} // namespace

const device_variable_desc *find_vardesc(unsigned short id)
{
    for (const device_variable_desc &row : variableTable) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

const device_variable_desc *find_vardesc(const char *text)
{
    for (const device_variable_desc &row : variableTable) {
        if (qstricmp(row.name, text) == 0 || qstricmp(row.symbol, text) == 0)
            return &row;
    }
    return nullptr;
}

const device_variable_desc *get_vardesc(int index)
{
    return index >= 0 && index < int(std::size(variableTable)) ? &variableTable[index] : nullptr;
}
