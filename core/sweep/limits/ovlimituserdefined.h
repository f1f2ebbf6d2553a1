#pragma once

#include "core/sweep/limits/ovlimit.h"

#include <QMap>

/// A limit made of sections and level points, as limit files hold it.
///
/// The first section that covers a frequency decides; elsewhere the level points do. Above the
/// last level point the limit is 0. Outside its range it keeps the value of the nearer end.
class OVCORE_EXPORT OvLimitUserdefined : public OvLimit
{
public:
    /// How the level runs along a section, or up to a level point. Files store the number; an
    /// unknown one is linear in a section and no interpolation at a level point.
    enum InterpolationMode : unsigned int {
        NoInterpolation = 0, ///< a section's smaller value; a level point's own level
        LinearInterpolation = 1,
        LogarithmicInterpolation = 2, ///< linear in the logarithm of the frequency
    };

    struct Section
    {
        OvFrequency beginFrequency;
        OvFrequency endFrequency;
        double beginValue = 0.0;
        double endValue = 0.0;
        InterpolationMode interpolation = LinearInterpolation;
    };

    OvLimitUserdefined(const QString &name, const QString &description, const OvFrequency &begin,
                       const OvFrequency &end, int measureUnit, QString color = QString());

    /// Appends a section; sections are neither sorted nor checked.
    void addSection(const OvFrequency &beginFrequency, const OvFrequency &endFrequency, double beginValue,
                    double endValue, InterpolationMode interpolation);
    /// Sets the level point at \a frequency, replacing an existing one.
    void addLevel(const OvFrequency &frequency, double level, InterpolationMode interpolation);

    double value(const OvFrequency &frequency) const override;
    QString name() const override;
    QString description() const override;
    OvFrequency begin() const override;
    OvFrequency end() const override;
    QString color() const override;
    int measureUnit() const override;
    bool isInternal() const override;
    /// The begin, the level points, both ends of each section and the end: unsorted, with repeats.
    QList<OvFrequency> checkPointFrequencies() const override;

    /// The level at \a frequency on the stretch from \a lower to \a upper. A stretch without width
    /// gives the smaller level, and a logarithmic one from 0 Hz is linear.
    double getInterpolatedValue(InterpolationMode mode, const OvFrequency &frequency, const OvFrequency &lower,
                                const OvFrequency &upper, double lowerLevel, double upperLevel) const;

private:
    struct Level
    {
        double value = 0.0;
        InterpolationMode interpolation = NoInterpolation;
    };

    double valueFromLevels(const OvFrequency &frequency) const;

    QMap<OvFrequency, Level> m_levels;
    QList<Section> m_sections;
    QString m_name;
    QString m_description;
    OvFrequency m_begin;
    OvFrequency m_end;
    int m_measureUnit;
    QString m_color;
};
