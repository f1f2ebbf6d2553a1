#pragma once

#include "graphics/widgets/traces/ovspectrumtrace.h"

#include <QPointer>

class OvLimit;

/// Shows the curve of a limit. When the data manager destroys the limit, the trace takes the one
/// of the same name as soon as there is one, and announces it with resetTriggered().
class OVGRAPHICS_EXPORT OvSpectrumLimitTrace : public OvSpectrumTrace
{
    Q_OBJECT

public:
    explicit OvSpectrumLimitTrace(const OvLimit *limit, QObject *parent = nullptr);
    ~OvSpectrumLimitTrace() override;

    /// Null when there is none or it has been destroyed.
    const OvLimit *limit() const;
    /// The name of the limit last set, also while that limit is gone.
    QString limitName() const { return m_limitName; }
    /// Takes curve, label, legend text and colour from \a limit, which stays its owner's.
    void setLimit(const OvLimit *limit);

    bool isStatic() const override;
    OvSweep sweepData() const override;

protected:
    /// Called when the data manager's limits have changed and the one shown is gone.
    virtual void renewLimit();

private:
    void showLimit(const OvLimit &limit);
    void showNoLimit();

    QPointer<const OvLimit> m_limit;
    QString m_limitName;
    QMetaObject::Connection m_limitWatch;
};
