#pragma once

#include "graphics/widgets/traces/ovspectrumtrace.h"

/// Shows a stored sweep for comparison.
class OVGRAPHICS_EXPORT OvSpectrumReferenceTrace : public OvSpectrumTrace
{
    Q_OBJECT

public:
    explicit OvSpectrumReferenceTrace(const OvSweep &sweep, QObject *parent = nullptr);

    bool isStatic() const override;
    OvSweep sweepData() const override;

    /// The file the sweep was read from, if any.
    QString filename() const { return m_filename; }
    void setFilename(const QString &filename);

    /// The pen for a new reference trace: in turn the settings "OvGraphicsSpectrumWidget/refPen1"
    /// to "refPen5", or the next colour around the hue circle where one is missing or too dark.
    static QPen getNextPen();

private:
    QString m_filename;
};
