#pragma once

#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/processor/ovsweepprocessorinterface.h"
#include "core/values/ovmeasurementvalue.h"
#include "graphics/widgets/base/ovfrequencyscale.h"
#include "graphics/widgets/base/ovspectrograminterface.h"

#include <QGraphicsWidget>

class OvGraphicsRubberbandItem;

/// The base of all plot widgets: holds the level settings, follows one sweep processor and maps
/// frequencies to positions. A processor without a device counts as no processor.
class OVGRAPHICS_EXPORT OvGraphicsWidget : public QGraphicsWidget,
                                           public OvSpectrogramInterface,
                                           public OvSweepProcessorInterface
{
    Q_OBJECT
    Q_PROPERTY(bool logFrequencyScaling READ isFrequencyScalingLogarithmic WRITE setFrequencyScalingLogarithmic)

public:
    explicit OvGraphicsWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {});
    ~OvGraphicsWidget() override;

    double reference() const override;
    double dynamic() const override;
    double noise() const override;
    bool isAutoAdjustLevel() const override;
    const emu_entry *measureUnit() const override;
    const emsi_unit *unitScaling() const override;
    bool isFrequencyScalingLogarithmic() const override;

    /// The selection rectangle, a hidden child item until a mouse strategy shows it.
    OvGraphicsRubberbandItem *rubberBand() const;

    /// Limits \a level to the shown range; levels below the noise floor go to its lower edge.
    double fitToScope(double level) const;
    /// A point with the frequency, the extra value and the limited level of \a value.
    OvMeasurementValue fitToScope(const OvMeasurementValue &value) const;

    /// The display unit with its prefix, such as "mV/m"; empty without a unit.
    QString unitLabel() const;

    /// The mapping of the device's whole sweep range; the empty range without a processor.
    OvFrequencyScale frequencyScale() const;
    /// Where \a frequency lies when the sweep range is spread over \a width.
    double getFrequencyPosition(const OvFrequency &frequency, double width) const;
    /// The frequency at \a position when the sweep range is spread over \a width.
    OvFrequency getFrequencyAtPosition(double position, double width) const;

public Q_SLOTS:
    void setReference(double reference) override;
    void setDynamic(double dynamic) override;
    /// The noise floor is never set below the processor's display zero level.
    void setNoise(double noise) override;
    void setAutoAdjustLevel(bool enabled) override;
    /// Emits adjustLevelTriggered(); the fitting is the scene's.
    void adjustLevel(bool force) override;
    void setMeasureUnit(const emu_entry *unit) override;
    void setUnitScaling(const emsi_unit *scaling) override;
    void setFrequencyScalingLogarithmic(bool enabled) override;
    void setProcessor(OvSweepProcessor *processor);

Q_SIGNALS:
    void referenceChanged(double reference);
    void dynamicChanged(double dynamic);
    void noiseChanged(double noise);
    void adjustLevelTriggered();
    void autoAdjustLevelChanged(bool enabled);
    void measureUnitChanged(const emu_entry *unit);
    void unitScalingChanged(const emsi_unit *scaling);
    void freqLogScalingChanged(bool enabled);
    /// Not emitted by widgets that override the two-argument processorChanged().
    void processorChanged(OvSweepProcessor *processor);
    void sizeChanged(const QSizeF &oldSize, const QSizeF &newSize);

protected Q_SLOTS:
    /// Hands a title made of profile, frequency range and device to the plot scene.
    void updateSceneTitle();

protected:
    /// Whether a view shows the scene of this widget. Reports draw without one.
    bool hasView() const;

    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;

private:
    QString composeTitle() const;

    double m_dynamic = DefaultDynamic;
    double m_reference = DefaultReference;
    double m_noise = DefaultNoise;
    const emu_entry *m_measureUnit;
    const emsi_unit *m_unitScaling = nullptr;
    bool m_autoAdjustLevel = false;
    bool m_logFrequencyScaling = false;
    OvGraphicsRubberbandItem *m_rubberBand;
};
