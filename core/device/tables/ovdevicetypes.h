#pragma once

/// A device line, a kind of link or a kind of device. OvVorantixDevice::isDeviceType() takes one at a time.
enum VorantixDeviceType : int {
    VorantixNone = 0,             ///< No line.
    VorantixAny = 1,              ///< An analyser of undetermined line.
    VorantixZL = 2,               ///< The low-frequency line.
    VorantixZU = 4,               ///< The high-frequency line; a real ZUK4 or K5 analyser answers to it too.
    VorantixZUK4 = 8,             ///< The fourth ZU generation; a real K5 analyser answers to it too.
    VorantixK5 = 16,              ///< The fifth generation.
    VorantixModelFamily = 128,    ///< The W, WQL, KTM and DLS models; on the ZL line they have only the analog input.
    VorantixUsbLink = 256,        ///< Reached over USB.
    VorantixTcpLink = 512,        ///< Reached with the byte protocol over TCP.
    VorantixReplay = 1024,        ///< Stands for the recording device during playback.
    VorantixSwitch = 2048,        ///< An OvSwitchDevice.
    VorantixNetwork = 4096,       ///< Reached through the network server.
    VorantixEmulatedLink = 32768, ///< Backed by an OvFtdiEmulator.
};

/// The option bits of OvVorantixDevice::features().
enum OvVorantixFeature : int {
    FeatureMemoryExpansion = 1,
    FeatureTcxoTimeBase = 2,
    FeaturePreamplifier = 4,
    FeatureBroadband = 8,
    FeatureDdcFilter = 16,
    Feature3dSensor = 32,
    Feature20MHzExtension = 128,
    Feature24BitSensor = 256,
    Feature30MHzExtension = 512,
    FeatureAudioDetector = 1024,
    Feature9kHzExtension = 2048,
    FeatureHighSensitivity = 4096,
    FeatureSpecialCalibration = 32768, ///< Has no description and no catalogue number.
};

/// Positions in OvVorantixDevice::manufacturerInformation(). The list may be shorter.
namespace OvInfoField {
enum : int { Model = 0, Revision = 2, Firmware = 4, Serial = 6 };
}
