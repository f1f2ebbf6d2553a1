#include "core/sweep/processor/ovsweepprocessorinterface.h"

#include "core/sweep/processor/ovsweepprocessor.h"

OvSweepProcessorInterface::OvSweepProcessorInterface() = default;

OvSweepProcessorInterface::~OvSweepProcessorInterface() = default;

void OvSweepProcessorInterface::setProcessor(OvSweepProcessor *processor)
{
    OvSweepProcessor *const previous = this->processor();
    // Letting go of a processor that is already destroyed is a change, too.
    const bool previousIsGone = m_hasProcessor && !previous;
    if (processor == previous && !previousIsGone)
        return;

    m_processor = processor;
    m_hasProcessor = processor != nullptr;
    processorChanged(previous, processor);
}

OvSweepProcessor *OvSweepProcessorInterface::processor() const
{
    return static_cast<OvSweepProcessor *>(m_processor.data());
}

bool OvSweepProcessorInterface::isProcessorReady() const
{
    return processor() && processor()->device();
}
