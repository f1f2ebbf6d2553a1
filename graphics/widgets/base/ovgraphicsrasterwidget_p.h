#pragma once

#include "graphics/widgets/base/ovgraphicsrasterwidget.h"
#include "graphics/widgets/base/ovrasterlayout_p.h"

#include <QMultiHash>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

class OvGraphicsRasterWidgetPrivate
{
public:
    /// Child items of the widget, by their HTML text.
    using TextItems = QMultiHash<QString, QGraphicsTextItem *>;

    explicit OvGraphicsRasterWidgetPrivate(OvGraphicsRasterWidget *widget);
    ~OvGraphicsRasterWidgetPrivate();

    static bool nearlyEqual(const QRectF &a, const QRectF &b);
    /// The part of \a to that corresponds to the \a part of \a from.
    static QRectF rescaled(const QRectF &part, const QRectF &from, const QRectF &to);

    /// Makes \a items show \a texts, keeping those that already have the right words.
    void showTexts(TextItems &items, const QVector<OvRasterText> &texts);
    /// Sets the boundaries of the frequency and level axes to a \a window in the unit square.
    void showWindowOnAxes(const QRectF &window);
    /// Applies the zoom again, without its part along \a directions.
    void reapplyZoom(Qt::Orientations directions);
    /// Suits the decimals of a frequency axis to its span and its number of ticks. Ignores other axes.
    void fitFrequencyDecimals(OvGenericRasterAxis &axis) const;

    OvGraphicsRasterWidget *const q;

    QList<OvGenericRasterAxis *> shownAxes;
    QList<OvGenericRasterAxis *> hiddenAxes;

    OvRasterLayout rasterLayout;
    TextItems tickLabels;
    TextItems axisTitles;
    QVector<QLineF> rasterLines;
    QMarginsF padding;
    QRectF graphRect;
    QRectF zoomRect; ///< empty when not zoomed

    QBrush backgroundBrushGraph;
    QColor fontColor = Qt::gray;

    QPointer<QScrollBar> scrollBar;
    QTimer scrollBarRetry;
};
