#pragma once

#include "data/markers/ovspectrummarker.h"

#include <QCoreApplication>
#include <QPen>
#include <QPixmap>
#include <QStaticText>
#include <QVector>

#include <array>
#include <optional>

class OvGraphicsSpectrumWidget;

/// Draws the markers of a spectrum plot, their labels and their legend.
class OvMarkerPainter
{
    Q_DECLARE_TR_FUNCTIONS(OvGraphicsSpectrumWidget)

public:
    explicit OvMarkerPainter(const OvGraphicsSpectrumWidget *plot);

    /// A default pen for an unknown \a type.
    QPen pen(OvSpectrumMarker::Type type) const;
    /// Returns whether that changed a pen.
    bool setPen(OvSpectrumMarker::Type type, const QPen &pen);

    static QPixmap symbol(const QColor &color, bool filled, bool bar);
    void preparePixmaps();

    /// The plot must have a ready processor, and \a painter its origin at the graph's top-left corner.
    void draw(QPainter *painter, bool withLegend);
    QRectF legendRect() const { return m_legendRect; }

private:
    enum SymbolColor { MaximumColor, MinimumColor, ManualColor, InactiveColor, SymbolColorCount };
    static constexpr int TypeCount = OvSpectrumMarker::Cal + 1;
    static constexpr int SymbolVariantCount = 4;
    static constexpr int NumberCount = 100;
    static constexpr int ColumnCount = 10;

    /// How and where one marker appears in this paint.
    struct Placement
    {
        const OvSpectrumMarker *marker = nullptr;
        int number = 0;
        QPointF tip;
        int symbol = 0;
        QString label;
        bool traceOn = false;
        bool shown = false;
        bool inRange = false;
    };

    struct Sum
    {
        int trace;
        OvMeasurementValue value;
    };

    using ColumnWidths = std::array<double, ColumnCount>;

    QVector<Placement> place(int fontHeight);
    QPointF tipPosition(const OvMeasurementValue &value, int fontHeight) const;
    const emsi_unit *labelScale(double level) const;
    QString labelText(const OvSpectrumMarker &marker, const emsi_unit *scale) const;
    void updateLegendTexts(int position, const QStringList &items);

    void drawSymbol(QPainter *painter, const Placement &placement) const;
    void drawLabel(QPainter *painter, const Placement &placement) const;
    void drawNumber(QPainter *painter, int number, const QPoint &topLeft) const;

    void drawLegend(QPainter *painter, const QVector<Placement> &placements);
    std::optional<Sum> markerSum() const;
    ColumnWidths columnWidths(int markerCount) const;
    void drawSumRow(QPainter *painter, const Sum &sum, ColumnWidths &columns) const;
    void drawLegendRow(QPainter *painter, const Placement &placement, double top, const ColumnWidths &columns) const;
    void useTracePen(QPainter *painter, int trace) const;

    const OvGraphicsSpectrumWidget *const m_plot;
    std::array<QPen, TypeCount> m_pens;
    std::array<QPixmap, SymbolVariantCount * SymbolColorCount> m_symbols;
    std::array<QPixmap, NumberCount> m_numbers;
    /// The legend items of each position in the marker list, kept so that unchanged ones are not laid out again.
    QVector<QVector<QStaticText>> m_legendTexts;
    QRectF m_legendRect;
};
