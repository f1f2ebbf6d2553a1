#pragma once

#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <QLinearGradient>
#include <QPointer>

class OvColorLookupTable;

/// The base of the colour legends: shows a colour table as a bar with one axis along it.
///
/// The table's first colour lies at the right end or at the top. A derived legend says what the
/// colours mean by setting up the axis in updateAxisBoundaries().
class OVGRAPHICS_EXPORT OvGraphicsColorTableWidget : public OvGraphicsRasterWidget
{
    Q_OBJECT

public:
    explicit OvGraphicsColorTableWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {},
                                        Qt::Orientation orientation = Qt::Horizontal);
    ~OvGraphicsColorTableWidget() override;

    OvColorLookupTable *colorLookupTable() const;
    /// Follows \a table without taking it over. With null the bar keeps its colours.
    void setColorLookupTable(OvColorLookupTable *table);

    /// The title of the axis.
    QString label() const;
    Qt::Orientation orientation() const;
    /// Whether the tick texts stand on the bar, in black, as at first; else they stand beside it, above a
    /// horizontal bar or right of an upright one, in fontColor(), and take room from the bar.
    bool ticksOnBar() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    void setLabel(const QString &newLabel);
    void setTicksOnBar(bool onBar);
    /// Takes the colours from the table anew.
    void updateGradient();
    /// Called after updateGradient() and when reference, dynamic range, unit or prefix change.
    virtual void updateAxisBoundaries() = 0;

protected:
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;

private:
    QLinearGradient m_gradient;
    QPointer<OvColorLookupTable> m_table;
    const Qt::Orientation m_orientation;
    OvGenericRasterAxis *m_axis;
};
