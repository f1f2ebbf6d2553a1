// Prints the strongest field of five sweeps, and its share of the exposure limit.

#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/units/emconv.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const OvLimitIcnirpPopulation limit(EMU_VM);

    OvPreviewVorantixDevice device(VorantixZUK4);
    device.setSignal(OvFrequency(940, OvFrequency::MHz), -10.0, OvFrequency(6, OvFrequency::MHz));
    OvSweepProcessor processor;
    processor.setDevice(&device);

    QObject::connect(&processor, &OvSweepProcessor::sweepFinished, [&](const OvSweep &sweep) {
        // Converted to the unit of the limit, so that the ratio below is a true share.
        const OvMeasurementValue peak = sweep.maximum().convertTo(EMU_VM);
        // The limit depends on frequency and is taken at the peak. A peak of 0.5 V/m under a limit
        // of 50 V/m would print 1.00 %.
        qInfo("%.3f V/m at %.1f MHz, %.2f %% of the limit", peak.value, peak.frequency.floatValue() / 1e6,
              100.0 * peak.value / limit.value(peak.frequency));
        // Tests for at least five, since quit() merely asks the loop to end and another sweep may
        // still come in.
        if (processor.sweeps().size() >= 5)
            QCoreApplication::quit();
    });
    // Started last, when the handler is already connected.
    device.setSweeping(true);
    return QCoreApplication::exec();
}
