#pragma once

#include "core/sweep/ovsweep.h"
#include "graphics/widgets/traces/ovtraceinterface.h"

#include <memory>

class OvDisplayValueCache;

/// Orders points by frequency, and those of one frequency by timestamp.
OVGRAPHICS_EXPORT bool valueLessThan(const OvMeasurementValue &a, const OvMeasurementValue &b);

/// A trace that draws a sweep as level over frequency, thinned to the strongest point per column.
class OVGRAPHICS_EXPORT OvSpectrumTrace : public OvTraceInterface
{
    Q_OBJECT

public:
    explicit OvSpectrumTrace(QObject *parent = nullptr);
    ~OvSpectrumTrace() override;

    /// The sweep whose points are drawn.
    virtual OvSweep sweepData() const = 0;

public Q_SLOTS:
    void reset() override;

protected:
    /// Leaves the lines as they are while the widget has no processor with a device.
    void _updateLines(OvGraphicsRasterWidget *widget, int from, int to) override;

    /// A place for the points of traces that hold them themselves; empty at first.
    const OvSweep &ownSweep() const { return m_sweep; }
    void setOwnSweep(const OvSweep &sweep) { m_sweep = sweep; }

private:
    void updateDisplayCache(const QList<OvMeasurementValue> &points, int columns, int from, int to);

    OvSweep m_sweep;
    const std::unique_ptr<OvDisplayValueCache> m_displayCache;
};
