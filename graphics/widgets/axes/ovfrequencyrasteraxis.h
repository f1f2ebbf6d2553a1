#pragma once

#include "core/values/ovfrequency.h"
#include "graphics/widgets/axes/ovgenericrasteraxis.h"

class OvSweepProcessor;

/// An axis whose values are frequencies in frequencyUnit().
class OVGRAPHICS_EXPORT OvFrequencyRasterAxis : public OvGenericRasterAxis
{
    Q_OBJECT

public:
    explicit OvFrequencyRasterAxis(Qt::Alignment alignment, QObject *parent = nullptr);

    OvFrequency::Unit frequencyUnit() const { return m_frequencyUnit; }
    double frequencyPosition(const OvFrequency &frequency) const;
    OvFrequency frequencyAtPosition(double position) const;

    /// Takes range, unit and title from the device of \a processor, if there is one.
    /// An axis with an empty title keeps its title and unit.
    void setupFromProcessor(OvSweepProcessor *processor);

public Q_SLOTS:
    /// Also makes the unit's suffix the title.
    void setFrequencyUnit(OvFrequency::Unit unit);
    /// The ticks on the boundaries keep as many decimals as they need, up to three.
    void setDisplayPrecision(int decimals) override;
    void updateItems() override;

protected:
    double logarithmicValue(double value) const override;

private:
    void adjustBoundaryDecimals();

    OvFrequency::Unit m_frequencyUnit = OvFrequency::Hz;
};
