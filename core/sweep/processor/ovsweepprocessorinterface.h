#pragma once

#include "core/ovcore_export.h"

#include <QtGlobal>

class OvSweepProcessor;

/// Mix-in of every object that consumes the sweeps of one sweep processor.
///
/// The processor is neither owned nor watched: detach the consumer, or destroy
/// it, before the processor is destroyed.
class OVCORE_EXPORT OvSweepProcessorInterface
{
public:
    OvSweepProcessorInterface();
    virtual ~OvSweepProcessorInterface();

    /// Stores \a processor and then calls processorChanged(), unless it is the
    /// current one. Null detaches the consumer.
    void setProcessor(OvSweepProcessor *processor);
    OvSweepProcessor *processor() const { return m_processor; }

    /// Whether there is a processor and that processor has a device.
    bool isProcessorReady() const;

protected:
    /// Moves the consumer's connections from \a previous to \a current; either
    /// may be null.
    virtual void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) = 0;

private:
    Q_DISABLE_COPY(OvSweepProcessorInterface)

    OvSweepProcessor *m_processor = nullptr;
};
