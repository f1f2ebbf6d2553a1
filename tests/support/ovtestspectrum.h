#pragma once

#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"
#include "tests/support/ovtestrig.h"

namespace OvTest {

/// A black spectrum scene of 1000 x 600 pixels on a Rig. It shows -100 to 0 dBm, with a green current sweep.
class Spectrum
{
public:
    explicit Spectrum(VorantixDeviceType line = VorantixZUK4);

    /// One sweep of 101 points at -90 dBm, but for \a level at point \a index; then advances the scene.
    void sweepPeak(int index, double level);
    /// The graph's point in the scene at these shares of its width from the left and of its height from the top.
    QPoint at(double x, double y) const;

    Rig rig;
    OvGraphicsSpectrumScene scene;
    OvGraphicsSpectrumWidget &plot;
};

} // namespace OvTest
