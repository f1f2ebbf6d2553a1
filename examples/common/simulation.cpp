/*
 * Sets up a virtual device with noise, one signal at 937 MHz and its sweep settings; the caller
 * owns it and starts it with setSweeping().
 */
#include "common/simulation.h"

#include "core/device/virtual/ovpreviewvorantixdevice.h"

std::unique_ptr<OvVorantixDevice> createSimulatedAnalyser()
{
    auto device = std::make_unique<OvPreviewVorantixDevice>(VorantixZUK4);
    device->setNoiseLevel(-95.0, 3.0);
    device->setSignal(OvFrequency(937, OvFrequency::MHz), -30.0, OvFrequency(12, OvFrequency::MHz));
    device->setVariable(OvVar::SweepTime, 20.0f);
    device->setVariable(OvVar::SweepFrequencyPoints, 200.0f);
    return device;
}
