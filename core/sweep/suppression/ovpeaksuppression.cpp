/*
 * Returns the signal factor to 1 whenever the processor changes; during construction, virtual
 * calls do not reach subclasses.
 */
#include "core/sweep/suppression/ovpeaksuppression.h"

OvPeakSuppression::OvPeakSuppression(OvSweepProcessor *processor)
{
    setProcessor(processor);
}

OvPeakSuppression::~OvPeakSuppression() = default;

void OvPeakSuppression::reset()
{
    m_signalFactor = 1.0f;
}

void OvPeakSuppression::processorChanged(OvSweepProcessor *, OvSweepProcessor *)
{
    reset();
}
