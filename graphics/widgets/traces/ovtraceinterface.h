#pragma once

#include "graphics/ovgraphics_export.h"

#include <QLineF>
#include <QListWidgetItem>
#include <QObject>
#include <QPen>
#include <QStaticText>
#include <QVector>

class OvGraphicsRasterWidget;

/// A curve in a plot. As a list item it is also the template of its legend entry: text() is the
/// name, checkState() follows isActive() and Qt::UserRole holds the identity().
class OVGRAPHICS_EXPORT OvTraceInterface : public QObject, public QListWidgetItem
{
    Q_OBJECT

public:
    /// Stands for the last point in updateLines().
    static constexpr int LastPoint = -1;

    explicit OvTraceInterface(QObject *parent = nullptr);
    ~OvTraceInterface() override;

    /// Whether the trace gathers something that reset() discards.
    virtual bool canReset() const;
    /// Whether the curve is stored, as opposed to following the sweeps.
    virtual bool isStatic() const;
    virtual QPen linePen() const;

    bool isActive() const { return m_active; }
    /// The text drawn at the start of the curve.
    QString label() const { return m_label; }
    /// The colour of the label. An invalid one, as on a new trace, stands for that of the pen.
    QColor labelColor() const;
    void setLabelColor(const QColor &color);
    /// Where the last paint() drew the label, in widget coordinates; null when it drew none.
    QRectF labelPlace() const { return m_labelPlace; }
    /// The text by which a legend entry is matched to its trace.
    QString identity() const;

    /// Rebuilds the lines for \a widget after the points \a from .. \a to have changed.
    void updateLines(OvGraphicsRasterWidget *widget, int from = 0, int to = LastPoint);
    /// The segments of the curve, not zoomed, with the origin at the graph's top-left corner.
    const QVector<QLineF> &lineData() const { return m_lines; }

    /// A new legend entry, which belongs to the caller and follows the colour of the pen.
    QListWidgetItem *createLegendItem();
    /// The entry last made by createLegendItem(); null once it has been deleted.
    QListWidgetItem *legendItem() const;

    /// Draws the lines and the label, which only a curve that reaches into the graph has. \a painter
    /// stands under the widget's traceTransform().
    void paint(QPainter *painter, OvGraphicsRasterWidget *widget, bool smooth = false, bool filled = false);
    /// The same, for one of several traces: the label keeps clear of \a labels, the places of the
    /// labels drawn before it in widget coordinates, where the graph has room, and adds its own.
    void paint(QPainter *painter, OvGraphicsRasterWidget *widget, bool smooth, bool filled, QVector<QRectF> &labels);

public Q_SLOTS:
    /// The width comes from the setting "OvGraphicsSpectrumWidget/tracePenSize".
    virtual void setLinePen(QPen pen);
    /// Activating a trace that canReset() resets it.
    void setActive(bool state);
    void setLabel(const QString &label);
    /// Replaces the name in the legend text and in the label. An empty name is ignored.
    virtual void rename(const QString &name);
    virtual void reset();

Q_SIGNALS:
    void renamed(const QString &name);
    void activated(bool state);
    /// The curve has been discarded or replaced: its lines need rebuilding.
    void resetTriggered();

protected:
    virtual void _updateLines(OvGraphicsRasterWidget *widget, int from, int to) = 0;

    void setLines(QVector<QLineF> lines);
    void clearLines();

private:
    class LegendItem;

    QRectF paintLabel(QPainter *painter, const OvGraphicsRasterWidget &widget, QVector<QRectF> &labels) const;

    QVector<QLineF> m_lines;
    QPen m_linePen;
    bool m_active = false;
    QString m_label;
    QStaticText m_labelText;
    QColor m_labelColor;
    QRectF m_labelPlace;
    LegendItem *m_legendItem = nullptr;
};
