#pragma once

#include <memory>

class OvVorantixDevice;

/// An idle simulated analyser that sees one carrier above the noise between 900 and 1000 MHz.
/// A processor gets about 25 sweeps a second out of it.
std::unique_ptr<OvVorantixDevice> createSimulatedAnalyser();
