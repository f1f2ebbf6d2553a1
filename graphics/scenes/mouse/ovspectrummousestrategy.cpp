/*
 * Turns presses, drags, double clicks and wheel steps into undo commands that change device
 * variables or levels. A press records button, position and time; moves then keep the selection in
 * the widget's rubber band, and the release reads it back from there. A lit grip strip takes
 * precedence over a selection, since both use the same button. Frequencies come from the
 * processor's cache, which may not know them yet, so each gesture checks them before it pushes a
 * command.
 */
#include "graphics/scenes/mouse/ovspectrummousestrategy.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "graphics/scenes/base/ovgraphicsscene.h"
#include "graphics/scenes/mouse/ovgripstrips_p.h"
#include "graphics/scenes/mouse/ovplotpointer_p.h"
#include "graphics/scenes/undo/ovspectogramcommands.h"
#include "graphics/scenes/undo/ovvorantixcommands.h"
#include "graphics/widgets/base/ovgraphicsrubberbanditem.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

using OvVorantixCommand::SetDeviceVariable;

namespace {

constexpr Qt::MouseButton AreaSelect = Qt::LeftButton;
constexpr Qt::MouseButton GrepSelect = Qt::LeftButton;
constexpr Qt::KeyboardModifier SpeedModifier = Qt::ShiftModifier;
constexpr Qt::KeyboardModifier CompressModifier = Qt::ControlModifier;
constexpr Qt::KeyboardModifier DynamicModifier = Qt::MetaModifier;
// The same key as CompressModifier, without a clash: this one counts in drags, that one with the
// wheel.
constexpr Qt::KeyboardModifier GridSelect = Qt::ControlModifier;

// A slip of the hand must not retune the device: a selection takes this long or reaches this far.
constexpr int SelectionDelay = 500;
// Measured as the sum of both directions: 120 pixels across and 90 down make 210 and are enough.
constexpr double SelectionDistance = 200.0;
/// Leading the pointer further than this out of the graph cancels a selection.
constexpr double SelectionReach = 50.0;

// Added as it is to the levels, or to the centre frequency in the device's unit.
constexpr double WheelStep = 1.0;
constexpr double FineWheelStep = 0.1;

// In a group only the last device command resets the sweep, when all variables have their new
// values.
constexpr bool ResetSweep = true;
constexpr bool KeepSweep = false;

template<typename... Values>
bool areKnown(Values... values)
{
    // The cache gives NoValue for a variable without a value; calculating with it would send
    // nonsense to the device.
    return ((values != OvVar::NoValue) && ...);
}

void push(QUndoCommand *command)
{
    // The stack takes ownership and runs the command's redo() at once, so the change is made when
    // this returns.
    OvUndoCommand::undoStack()->push(command);
}

void pushAsOneStep(const QString &text, std::initializer_list<QUndoCommand *> commands)
{
    // The commands run in the given order, and one undo takes them back in reverse.
    OvUndoCommand::undoStack()->beginMacro(text);
    std::for_each(commands.begin(), commands.end(), push);
    OvUndoCommand::undoStack()->endMacro();
}

/// Fits the levels to the first sweep of the range that the commands before it select. Until the
/// processor announces that range its traces hold nothing to fit, so the scene's one-shot fit waits
/// for it. Undo gives back the prefix and levels from before.
class AdjustLevelToNewRange : public OvUndoCommand
{
public:
    AdjustLevelToNewRange(OvGraphicsScene *scene, OvSweepProcessor *processor)
        : m_scene(scene)
        , m_processor(processor)
    {
        setText(OvUndoCommand::tr("Adjust Level"));
    }
    // The connected lambda uses this command, which the stack may delete while the lambda still
    // waits.
    ~AdjustLevelToNewRange() override { QObject::disconnect(m_pending); }

    void redo() override
    {
        QObject::disconnect(m_pending);
        if (!m_scene || !m_processor)
            return;
        // Read on every redo, not in the constructor, so that undo returns to the levels in force
        // just before.
        m_oldScaling = m_scene->unitScaling();
        m_oldReference = m_scene->reference();
        m_oldDynamic = m_scene->dynamic();
        // With the scene as context the connection ends when the scene goes, so the lambda can use
        // m_scene unchecked. It disconnects first, because later range changes must not fit the
        // levels again.
        m_pending = QObject::connect(m_processor, &OvSweepProcessor::boundaryChanged, m_scene, [this] {
            QObject::disconnect(m_pending);
            m_scene->setAutoAdjustOnce(true);
        });
    }

    void undo() override
    {
        // This command is undone before the ones that give back the old range. A fit still waiting
        // would take that range for the new one and overwrite the restored levels.
        QObject::disconnect(m_pending);
        if (!m_scene)
            return;
        // The old levels were read under the old prefix, so the prefix comes back before them.
        m_scene->setUnitScaling(m_oldScaling);
        m_scene->setDynamic(m_oldDynamic);
        m_scene->setReference(m_oldReference);
    }

private:
    // A command on the undo stack can outlive the scene and the processor; both pointers then turn
    // null, and redo() and undo() do nothing without a scene.
    const QPointer<OvGraphicsScene> m_scene;
    const QPointer<OvSweepProcessor> m_processor;
    QMetaObject::Connection m_pending;
    const emsi_unit *m_oldScaling = nullptr;
    double m_oldReference = 0.0;
    double m_oldDynamic = 0.0;
};

} // namespace

class OvSpectrumMouseEventHandlerPrivate
{
public:
    OvSpectrumMouseEventHandlerPrivate(OvGraphicsScene *scene, OvGraphicsRasterWidget *widget)
        : scene(scene)
        , widget(widget)
        , gripStrips(widget)
    {
    }

    // These two need a ready processor.
    OvVorantixDevice *device() const { return widget->processor()->device(); }
    // May be OvVar::NoValue; check with areKnown() before calculating.
    float cached(vid_t id) const { return widget->processor()->cache()->value(id); }

    float deviceFrequencyAt(double x, float start, float span) const;

    QRectF selection(const QPointF &pos, Qt::KeyboardModifiers modifiers) const;
    void showRubberBand(const QRectF &rect);
    void sweepSelection(const QRectF &rect);
    void selectZeroSpan(double x);

    void releaseGrip(const QPointF &pos);
    void shiftCenter(double pixels);
    void stepCenter(double step);
    void stepLevels(double step, Qt::KeyboardModifiers modifiers);

    OvGraphicsScene *const scene;
    OvGraphicsRasterWidget *const widget;
    OvGripStrips gripStrips;

    // NoButton between gestures. While it is set, consumesEvent() claims the release wherever the
    // pointer is.
    Qt::MouseButton pressedButton = Qt::NoButton;
    // In the coordinates of the plot, like the positions it is compared with.
    QPointF pressPos;
    // Started by each press; selection() reads it only after pressedButton has matched, so never
    // unstarted.
    QElapsedTimer pressTime;
};

/// The frequency, in the device's unit, that the plot shows at \a x.
float OvSpectrumMouseEventHandlerPrivate::deviceFrequencyAt(double x, float start, float span) const
{
    // The straight line from start and span holds only for an unzoomed, linear axis; otherwise the
    // widget's own mapping is converted from hertz. For a start of 100, a span of 200 and a graph
    // 800 wide at x 50, an x of 250 gives 100 + 200 * 200 / 800 = 150. The graph must not be
    // empty.
    const QRectF graph = widget->graphRect();
    if (widget->isZoomed() || widget->isFrequencyScalingLogarithmic())
        return device()->hzToDevice(widget->getFrequencyAtPosition(x - graph.x(), false));
    return float(start + (x - graph.x()) * span / graph.width());
}

/// What the drag that has reached \a pos selects; empty for nothing.
QRectF OvSpectrumMouseEventHandlerPrivate::selection(const QPointF &pos, Qt::KeyboardModifiers modifiers) const
{
    const QRectF graph = widget->graphRect();
    if (pressedButton != AreaSelect || gripStrips.isLit())
        return QRectF();
    // Either limit is enough, so a short drag counts once the button has been held long enough.
    if (!pressTime.hasExpired(SelectionDelay) && (pos - pressPos).manhattanLength() <= SelectionDistance)
        return QRectF();
    if (!graph.adjusted(-SelectionReach, -SelectionReach, SelectionReach, SelectionReach).contains(pos))
        return QRectF();

    QRectF rect = QRectF(pressPos, pos).normalized();
    // The longer side decides: 300 by 100 pixels becomes a column of full height, 100 by 300 a row
    // of full width. As only the left and right edges set the range, a row sweeps about the range
    // already shown.
    if (modifiers.testFlag(GridSelect)) {
        rect = rect.width() > rect.height()
                   ? QRectF(rect.x(), graph.y(), std::trunc(rect.width()), std::trunc(graph.height()))
                   : QRectF(graph.x(), rect.y(), std::trunc(graph.width()), std::trunc(rect.height()));
    }
    // The pointer may be up to SelectionReach outside; clipping keeps the frequencies within the
    // visible range and leaves nothing when the graph is empty.
    return rect & graph;
}

void OvSpectrumMouseEventHandlerPrivate::showRubberBand(const QRectF &rect)
{
    // releaseEvent() takes the selection from this rectangle, so hiding the band is not enough: it
    // must be emptied too.
    widget->rubberBand()->setRect(rect.isEmpty() ? QRectF() : rect);
    widget->rubberBand()->setVisible(!rect.isEmpty());
}

void OvSpectrumMouseEventHandlerPrivate::sweepSelection(const QRectF &rect)
{
    const float start = cached(OvVar::StartFrequency);
    const float stop = cached(OvVar::StopFrequency);
    if (!areKnown(start, stop))
        return;

    // Both ends are worked out before the first push, which changes the device and with it what
    // the axis may show.
    const float newStart = deviceFrequencyAt(rect.left(), start, stop - start);
    const float newStop = deviceFrequencyAt(rect.right(), start, stop - start);
    pushAsOneStep(OvSpectrumMouseStrategy::tr("Rubberband Selection"),
                  {new SetDeviceVariable(device(), OvVar::StartFrequency, newStart, start, KeepSweep),
                   new SetDeviceVariable(device(), OvVar::StopFrequency, newStop, stop, ResetSweep),
                   new AdjustLevelToNewRange(scene, widget->processor())});
}

void OvSpectrumMouseEventHandlerPrivate::selectZeroSpan(double x)
{
    // The position is divided by the graph's width, hence the check for an empty graph.
    const float start = cached(OvVar::StartFrequency);
    const float span = cached(OvVar::SpanFrequency);
    if (!areKnown(start, span) || widget->graphRect().isEmpty())
        return;

    // The span goes first, or the device would move the centre to keep the old span within its range.
    const float center = deviceFrequencyAt(x, start, span);
    // The old centre for undo follows from the cached values: a start of 100 and a span of 200
    // give 200.
    pushAsOneStep(OvSpectrumMouseStrategy::tr("Select Zero- Span"),
                  {new SetDeviceVariable(device(), OvVar::SpanFrequency, 0.0f, span, KeepSweep),
                   new SetDeviceVariable(device(), OvVar::CenterFrequency, center, start + span / 2, ResetSweep)});
}

void OvSpectrumMouseEventHandlerPrivate::releaseGrip(const QPointF &pos)
{
    // Comes before the checks, so that the strips learn of the release even if the plot cannot act
    // on it.
    const Qt::Orientations along = gripStrips.release(pos);
    const QRectF graph = widget->graphRect();
    if (!widget->isProcessorReady() || graph.isEmpty())
        return;

    // Positive for a drag up or to the left. Up by 100 pixels on a graph 400 high makes a dynamic
    // range of 80 into 80 * 1.25 = 100; down by as much makes it 60.
    const QPointF shift = pressPos - pos;
    if (along & Qt::Vertical)
        push(new OvSpectogramCommand::SetDynamic(widget, widget->dynamic() * (1.0 + shift.y() / graph.height())));
    if (along & Qt::Horizontal)
        shiftCenter(shift.x());
}

void OvSpectrumMouseEventHandlerPrivate::shiftCenter(double pixels)
{
    const float start = cached(OvVar::StartFrequency);
    const float stop = cached(OvVar::StopFrequency);
    const float center = cached(OvVar::CenterFrequency);
    if (!areKnown(start, stop, center))
        return;

    const float span = stop - start;
    // The plot follows the pointer: 80 pixels to the left on a graph 800 wide with a span of 200
    // raise the centre by 20.
    const float shifted = center + float(pixels * span / widget->graphRect().width());
    // Half the span is the lowest centre that keeps the start from going below zero. With a span
    // of 200, a shifted centre of 40 becomes 100.
    push(new SetDeviceVariable(device(), OvVar::CenterFrequency, std::max(shifted, span / 2), center, ResetSweep));
}

void OvSpectrumMouseEventHandlerPrivate::stepCenter(double step)
{
    const float center = cached(OvVar::CenterFrequency);
    if (!areKnown(center))
        return;

    // The command gets a text of its own, to name the step on the undo stack.
    auto *command = new SetDeviceVariable(device(), OvVar::CenterFrequency, float(center + step), center, ResetSweep);
    command->setText(OvSpectrumMouseStrategy::tr("Set Center Frequency"));
    push(command);
}

void OvSpectrumMouseEventHandlerPrivate::stepLevels(double step, Qt::KeyboardModifiers modifiers)
{
    using namespace OvSpectogramCommand;
    // Meta wins over Control. Compressing moves both ends inwards by one step: a reference of -100
    // with a range of 80 becomes -99 with 78, so the top goes from -20 to -21. A negative step
    // widens the range in the same way.
    if (modifiers.testFlag(DynamicModifier))
        push(new SetDynamic(scene, scene->dynamic() + step));
    else if (modifiers.testFlag(CompressModifier))
        push(new SetReferenceAndDynamic(scene, scene->reference() + step, scene->dynamic() - 2 * step));
    else
        push(new SetReference(scene, scene->reference() + step));
}

OvSpectrumMouseStrategy::OvSpectrumMouseStrategy(OvGraphicsScene *scene, OvGraphicsRasterWidget *widget,
                                                 QObject *parent)
    : OvMouseStrategy(parent)
    , d(std::make_unique<OvSpectrumMouseEventHandlerPrivate>(scene, widget))
{
}

// Defined here because the unique_ptr needs the complete private class to delete it.
OvSpectrumMouseStrategy::~OvSpectrumMouseStrategy() = default;

bool OvSpectrumMouseStrategy::isGrepVisible() const
{
    return d->gripStrips.isLit();
}

bool OvSpectrumMouseStrategy::consumesEvent(QGraphicsSceneMouseEvent *event)
{
    // A release left to the controls would keep pressedButton set, and later moves would go on
    // selecting.
    if (event->type() == QEvent::GraphicsSceneMouseRelease && d->pressedButton != Qt::NoButton)
        return true;
    return !OvPlotPointer(d->widget, event->scenePos()).isForControls();
}

void OvSpectrumMouseStrategy::pressEvent(QGraphicsSceneMouseEvent *event)
{
    d->pressedButton = event->button();
    d->pressPos = d->widget->mapFromScene(event->scenePos());
    d->pressTime.start();
    if (d->pressedButton == GrepSelect)
        d->gripStrips.press(d->pressPos);
}

void OvSpectrumMouseStrategy::moveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!d->widget->processor())
        return;

    const OvPlotPointer pointer(d->widget, event->scenePos());
    if (pointer.isOverMeasurement())
        Q_EMIT mouseOverFrequency(pointer.frequency(), pointer.level());
    d->gripStrips.follow(pointer.pos());
    d->showRubberBand(d->selection(pointer.pos(), event->modifiers()));
}

void OvSpectrumMouseStrategy::releaseEvent(QGraphicsSceneMouseEvent *event)
{
    const Qt::MouseButton button = std::exchange(d->pressedButton, Qt::NoButton);
    // Copied before the band is cleared. The selection is thus the one last shown, not one
    // recalculated at the release point.
    const QRectF selected = d->widget->rubberBand()->rect();
    d->showRubberBand(QRectF());

    if (isGrepVisible())
        d->releaseGrip(d->widget->mapFromScene(event->scenePos()));
    else if (button == AreaSelect && !selected.isEmpty() && d->widget->isProcessorReady())
        d->sweepSelection(selected);
}

void OvSpectrumMouseStrategy::doubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!d->widget->processor())
        return;

    const OvPlotPointer pointer(d->widget, event->scenePos());
    // Only a spectrum widget can have the pointer over its marker legend, which makes the cast
    // valid. The editor needs no ready processor, zero span does.
    if (pointer.isOverMarkerLegend())
        static_cast<OvGraphicsSpectrumWidget *>(d->widget)->requestMarkerEditor();
    else if (d->widget->isProcessorReady())
        d->selectZeroSpan(pointer.pos().x());
}

void OvSpectrumMouseStrategy::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    // consumesEvent() is not asked for wheel events, so the legend gets its share here.
    if (OvPlotPointer(d->widget, event->scenePos()).isOverTraceLegend()) {
        event->ignore();
        return;
    }

    const double size = event->modifiers().testFlag(SpeedModifier) ? FineWheelStep : WheelStep;
    // One event is one step, however large its delta.
    const double step = event->delta() > 0 ? size : -size;
    if (event->orientation() == Qt::Vertical)
        d->stepLevels(step, event->modifiers());
    else if (d->widget->isProcessorReady())
        d->stepCenter(step);
}

#include "moc_ovspectrummousestrategy.cpp"
