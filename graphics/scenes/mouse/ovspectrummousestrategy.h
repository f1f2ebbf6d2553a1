#pragma once

#include "graphics/ovgraphics_export.h"
#include "graphics/scenes/mouse/ovmousestrategy.h"

#include <memory>

class OvGraphicsRasterWidget;
class OvGraphicsScene;
class OvSpectrumMouseEventHandlerPrivate;

/// Tunes the device and sets the levels with the mouse, each gesture as one step on the undo stack.
///
/// - A drag of more than 200 pixels or 500 ms sweeps the selected range; Control selects a whole
///   column or row.
/// - A double click selects zero span there; on the marker legend it asks for the marker editor.
/// - A drag in the margin left or right of the graph changes the dynamic range; above or below, it
///   shifts the centre frequency.
/// - The wheel moves the reference level; with Control it compresses the level range, with Meta it
///   changes the dynamic range, and turned sideways it moves the centre frequency. Shift gives
///   steps of a tenth.
class OVGRAPHICS_EXPORT OvSpectrumMouseStrategy : public OvMouseStrategy
{
    Q_OBJECT

public:
    OvSpectrumMouseStrategy(OvGraphicsScene *scene, OvGraphicsRasterWidget *widget, QObject *parent = nullptr);
    ~OvSpectrumMouseStrategy() override;

    /// Whether a press has lit one of the grip strips in the margins.
    bool isGrepVisible() const;

    /// Leaves the scroll bar and the trace legend their events, except the release of a gesture.
    bool consumesEvent(QGraphicsSceneMouseEvent *event) override;
    void pressEvent(QGraphicsSceneMouseEvent *event) override;
    void moveEvent(QGraphicsSceneMouseEvent *event) override;
    void releaseEvent(QGraphicsSceneMouseEvent *event) override;
    void doubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    const std::unique_ptr<OvSpectrumMouseEventHandlerPrivate> d;
};
