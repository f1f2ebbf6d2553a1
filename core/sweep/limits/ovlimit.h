#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QList>
#include <QObject>
#include <QString>

class OvSweep;

/// A level curve over frequency that measured values are compared with.
///
/// Limits are replaced when their file changes, so hold one that you do not own in a QPointer.
class OVCORE_EXPORT OvLimit : public QObject
{
public:
    ~OvLimit() override;

    /// The level at \a frequency, in measureUnit().
    virtual double value(const OvFrequency &frequency) const = 0;
    /// The name under which the limit is shown and looked up.
    virtual QString name() const = 0;
    virtual QString description() const = 0;
    /// The first frequency that the limit covers.
    virtual OvFrequency begin() const = 0;
    /// The last frequency that the limit covers.
    virtual OvFrequency end() const = 0;
    /// The colour to draw the limit in; empty if none was chosen.
    virtual QString color() const;
    /// The unit id of the levels.
    virtual int measureUnit() const = 0;
    /// True for a built-in limit, false for one from a file.
    virtual bool isInternal() const;
    /// The frequencies at which the curve changes its rule; a drawing samples it at least there.
    virtual QList<OvFrequency> checkPointFrequencies() const;

    /// Samples the curve from begin() to end(). A \a step that is not positive gives no points.
    OvSweep generateSweepInterpolation(const OvFrequency &step) const;

    /// Appends the limits of an XML limits file to \a limits; the caller owns them. If the file
    /// cannot be opened or parsed, sets \a errorText, appends nothing and returns false.
    static bool readAll(const QString &fileName, QList<const OvLimit *> &limits, QString *errorText = nullptr);
};

Q_DECLARE_METATYPE(const OvLimit *)
