/*
 * Keeps the level settings of a plot and maps frequencies to positions for it. The level, unit and
 * scaling setters compare first, then store, then emit, so listeners hear of real changes only.
 * The frequency scale is built anew from the processor's cache on each call, so there is nothing
 * to invalidate when the sweep range changes. Code that reads the processor runs behind an
 * isProcessorReady() check.
 */
#include "graphics/widgets/base/ovgraphicswidget.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"
#include "core/values/ovsettings.h"
#include "graphics/widgets/base/ovgraphicsrubberbanditem.h"
#include "graphics/widgets/base/ovplotsceneinterface.h"

#include <QGraphicsScene>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsTextItem>

// The rubber band gets this widget as its parent item, which owns and deletes it; the destructor
// has nothing to free. The unit starts as dBm because the default levels are given in dBm.
OvGraphicsWidget::OvGraphicsWidget(QGraphicsItem *parent, Qt::WindowFlags flags)
    : QGraphicsWidget(parent, flags)
    , m_measureUnit(emu_find(EMU_DBM))
    , m_rubberBand(new OvGraphicsRubberbandItem(this))
{
    m_rubberBand->hide();
    setAcceptDrops(true);
}

OvGraphicsWidget::~OvGraphicsWidget() = default;

double OvGraphicsWidget::reference() const
{
    return m_reference;
}

double OvGraphicsWidget::dynamic() const
{
    return m_dynamic;
}

double OvGraphicsWidget::noise() const
{
    return m_noise;
}

bool OvGraphicsWidget::isAutoAdjustLevel() const
{
    return m_autoAdjustLevel;
}

const emu_entry *OvGraphicsWidget::measureUnit() const
{
    return m_measureUnit;
}

const emsi_unit *OvGraphicsWidget::unitScaling() const
{
    return m_unitScaling;
}

bool OvGraphicsWidget::isFrequencyScalingLogarithmic() const
{
    return m_logFrequencyScaling;
}

OvGraphicsRubberbandItem *OvGraphicsWidget::rubberBand() const
{
    return m_rubberBand;
}

void OvGraphicsWidget::setReference(double reference)
{
    // Stopping here on an equal value also ends the loop between two widgets whose signals and
    // setters are connected to each other.
    if (reference == m_reference)
        return;
    m_reference = reference;
    Q_EMIT referenceChanged(reference);
}

void OvGraphicsWidget::setDynamic(double dynamic)
{
    if (dynamic == m_dynamic)
        return;
    m_dynamic = dynamic;
    Q_EMIT dynamicChanged(dynamic);
}

void OvGraphicsWidget::setNoise(double noise)
{
    // Limited before the comparison, so that a request which ends at the stored value stays
    // silent: with a zero level and a stored noise of -150, setNoise(-170) emits nothing. Without
    // a ready processor the value is stored as given.
    if (isProcessorReady())
        noise = std::max(noise, processor()->displayZeroLevel());
    if (noise == m_noise)
        return;
    m_noise = noise;
    Q_EMIT noiseChanged(noise);
}

void OvGraphicsWidget::setAutoAdjustLevel(bool enabled)
{
    if (enabled == m_autoAdjustLevel)
        return;
    m_autoAdjustLevel = enabled;
    Q_EMIT autoAdjustLevelChanged(enabled);
}

void OvGraphicsWidget::setMeasureUnit(const emu_entry *unit)
{
    if (unit == m_measureUnit)
        return;
    m_measureUnit = unit;
    Q_EMIT measureUnitChanged(unit);
}

void OvGraphicsWidget::setUnitScaling(const emsi_unit *scaling)
{
    if (scaling == m_unitScaling)
        return;
    m_unitScaling = scaling;
    Q_EMIT unitScalingChanged(scaling);
}

void OvGraphicsWidget::setFrequencyScalingLogarithmic(bool enabled)
{
    if (enabled == m_logFrequencyScaling)
        return;
    m_logFrequencyScaling = enabled;
    Q_EMIT freqLogScalingChanged(enabled);
}

void OvGraphicsWidget::adjustLevel(bool)
{
    Q_EMIT adjustLevelTriggered();
}

void OvGraphicsWidget::setProcessor(OvSweepProcessor *processor)
{
    OvSweepProcessorInterface::setProcessor(processor);
}

// Turns the virtual notification into the one-argument signal of the same name, so that outsiders
// can connect to it.
void OvGraphicsWidget::processorChanged(OvSweepProcessor *, OvSweepProcessor *current)
{
    Q_EMIT processorChanged(current);
}

double OvGraphicsWidget::fitToScope(double level) const
{
    // With reference -100, dynamic 80 and noise -90, the levels -120 and -95 both give -100, -50
    // stays, and -10 gives -20.
    if (level < noise() || level < reference())
        return reference();
    return std::min(level, reference() + dynamic());
}

OvMeasurementValue OvGraphicsWidget::fitToScope(const OvMeasurementValue &value) const
{
    // The level is compared as it stands, without conversion, so it has to be in the unit of
    // reference() and noise().
    return OvMeasurementValue(fitToScope(value.value), EMU_DBM, value.frequency, 0, value.extra);
}

QString OvGraphicsWidget::unitLabel() const
{
    const QString symbol = emu_symbol(measureUnit());
    // A dB unit ignores a prefix that is still set from an earlier linear unit.
    return hasLinearUnit() ? emsi_symbol(unitScaling()) + symbol : symbol;
}

OvFrequencyScale OvGraphicsWidget::frequencyScale() const
{
    if (!isProcessorReady())
        return {};

    auto kind = isFrequencyScalingLogarithmic() ? OvFrequencyScale::Logarithmic : OvFrequencyScale::Linear;
    // Time domain overrides the logarithmic setting without changing it, so the setting applies
    // again once that mode ends.
    if (processor()->isTimeDomainMode())
        kind = OvFrequencyScale::TimeDomain;
    const OvVorantixVariablesCache *cache = processor()->cache();
    return {cache->frequency(OvVar::StartFrequency), cache->frequency(OvVar::StopFrequency), kind};
}

double OvGraphicsWidget::getFrequencyPosition(const OvFrequency &frequency, double width) const
{
    return frequencyScale().position(frequency, width);
}

OvFrequency OvGraphicsWidget::getFrequencyAtPosition(double position, double width) const
{
    return frequencyScale().frequencyAt(position, width);
}

bool OvGraphicsWidget::hasView() const
{
    return scene() && !scene()->views().isEmpty();
}

void OvGraphicsWidget::updateSceneTitle()
{
    // The cast also yields null for a null scene, so a widget that stands in no scene needs no
    // test of its own.
    auto *plotScene = dynamic_cast<OvPlotSceneInterface *>(scene());
    if (plotScene && isProcessorReady())
        plotScene->setSceneTitle(composeTitle());
}

// Needs a ready processor: it uses the processor and its device untested and relies on
// updateSceneTitle() for the check.
QString OvGraphicsWidget::composeTitle() const
{
    const OvFrequencyScale scale = frequencyScale();
    if (scale.stop() <= OvFrequency())
        return {};

    const OvProfile *profile = processor()->profile();
    // One arg() call with all four texts replaces them in a single pass, so a "%1" inside a
    // profile label is not taken for a placeholder.
    return QStringLiteral("%1 (%2 - %3) - %4")
        .arg(profile ? profile->label(OvSettings::language()) : QString(), scale.start().toDisplayString(),
             scale.stop().toDisplayString(), processor()->device()->label());
}

void OvGraphicsWidget::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::FontChange)
        return;
    // Text items do not inherit the font of a widget, so the direct children among them are given
    // it by hand.
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(child))
            text->setFont(font());
    }
}

void OvGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    Q_EMIT sizeChanged(event->oldSize(), event->newSize());
}

#include "moc_ovgraphicswidget.cpp"
