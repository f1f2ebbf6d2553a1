/*
 * Shows the sweeps of a Rig in a real spectrum scene with fixed size, colours and level range, so
 * that tests can look for a trace at known pixels.
 */
#include "tests/support/ovtestspectrum.h"

#include "graphics/widgets/traces/ovspectrumtrace.h"

namespace OvTest {

Spectrum::Spectrum(VorantixDeviceType line)
    : rig(line)
    , plot(*scene.spectrumWidget())
{
    plot.traceById(OvSweepProcessor::HeadTrace)->setLinePen(QPen(Qt::green));
    scene.setBackgroundColor(Qt::black);
    scene.setSceneRect(0, 0, 1000, 600);
    scene.setProcessor(&rig.processor);
    scene.setAutoAdjustOnce(false);
    scene.setReference(-100.0);
    scene.setDynamic(100.0);
}

// The index runs from 0 to 100, one hundredth of the range apart; 50 is the centre.
void Spectrum::sweepPeak(int index, double level)
{
    QVector<double> levels(101, -90.0);
    levels[index] = level;
    rig.sweep(levels);
    scene.advance();
}

// Takes fractions of the graph, with y running downwards: 0, 0 is its top left corner and 1, 1 its
// bottom right.
QPoint Spectrum::at(double x, double y) const
{
    const QRectF graph = plot.mapRectToScene(plot.graphRect());
    return QPointF(graph.left() + x * graph.width(), graph.top() + y * graph.height()).toPoint();
}

} // namespace OvTest
