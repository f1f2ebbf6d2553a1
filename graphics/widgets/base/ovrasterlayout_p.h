#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QTextDocument>
#include <QVector>

class OvGenericRasterAxis;

/// A tick text or an axis title, ready to be shown.
struct OvRasterText
{
    QString html;
    QColor color;
    QRectF rect;               ///< in widget coordinates, before the rotation about its top-left corner
    double axisPosition = 0.0; ///< of the tick
    double rotation = 0.0;
    bool emphasized = false;
};

/// Works out where the texts and grid lines of axes go around a graph rectangle.
class OvRasterLayout
{
public:
    struct Raster
    {
        QVector<OvRasterText> texts;
        QVector<QLineF> lines;
        QMarginsF padding; ///< the room that the texts and titles need around the graph
    };

    void setFont(const QFont &font);
    QFont font(bool emphasized) const;

    Raster layOutRaster(const QList<OvGenericRasterAxis *> &axes, const QRectF &graph, const QColor &fontColor);
    QVector<OvRasterText> layOutTitles(const QList<OvGenericRasterAxis *> &axes, const QRectF &graph,
                                       const QMarginsF &padding, const QColor &fontColor);

private:
    void layOutAxis(const OvGenericRasterAxis &axis, const QRectF &graph, const QColor &fontColor, Raster &raster);
    void acceptUnlessCrowded(const OvGenericRasterAxis &axis, OvRasterText text, QVector<OvRasterText> &accepted);
    void emphasize(OvRasterText &text);
    /// Cuts \a title with an ellipsis to at most \a width.
    void shorten(OvRasterText &title, double width);
    /// The plain text of \a html in \a font, cut with an ellipsis to fit a text item of \a width.
    QString elided(const QString &html, const QFont &font, double width) const;
    QSizeF measure(const QString &html, bool emphasized = false);

    QFont m_font;
    QTextDocument m_document;
    QHash<QPair<QString, bool>, QSizeF> m_sizes;
};
