#pragma once

#include "core/ovcore_export.h"

#include <QPointer>

class OvSweepProcessor;

/// Mix-in of every object that consumes the sweeps of one sweep processor, which it does not own.
///
/// A consumer is not told when its processor is destroyed; processor() is null from then on.
class OVCORE_EXPORT OvSweepProcessorInterface
{
public:
    OvSweepProcessorInterface();
    virtual ~OvSweepProcessorInterface();

    /// Stores \a processor and then calls processorChanged(), unless it is the current one. Null
    /// detaches the consumer.
    void setProcessor(OvSweepProcessor *processor);
    OvSweepProcessor *processor() const;

    /// Whether there is a processor and that processor has a device.
    bool isProcessorReady() const;

protected:
    /// Moves the consumer's connections from \a previous to \a current. Either or both may be null: a
    /// processor that was destroyed while it was current is given as null.
    virtual void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) = 0;

private:
    Q_DISABLE_COPY(OvSweepProcessorInterface)

    QPointer<QObject> m_processor;
    bool m_hasProcessor = false;
};
