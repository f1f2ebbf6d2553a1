#include "core/sweep/processor/ovsweepprocessorinterface.h"

#include "core/sweep/processor/ovsweepprocessor.h"

#include <utility>

OvSweepProcessorInterface::OvSweepProcessorInterface() = default;

OvSweepProcessorInterface::~OvSweepProcessorInterface() = default;

void OvSweepProcessorInterface::setProcessor(OvSweepProcessor *processor)
{
    if (processor == m_processor)
        return;
    OvSweepProcessor *previous = std::exchange(m_processor, processor);
    processorChanged(previous, processor);
}

bool OvSweepProcessorInterface::isProcessorReady() const
{
    return m_processor && m_processor->device();
}
