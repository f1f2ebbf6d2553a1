#pragma once

#include "graphics/widgets/axes/ovrasteritem.h"

#include <QColor>
#include <QList>
#include <QPen>

/// The value range along one edge of a plot, and its ticks. The raster widget draws it.
class OVGRAPHICS_EXPORT OvGenericRasterAxis : public QObject
{
    Q_OBJECT

public:
    enum ScalingMode {
        LinearEvenScaling = 0x4001,         ///< equal divisions
        LinearRoundedScaling = 0x8001,      ///< both boundaries and round steps between them
        LinearCenteredScaling = 0x10001,    ///< the centre and round steps around it
        LogarithmicEvenScaling = 0x5110,    ///< equal divisions of the logarithm
        LogarithmicRoundedScaling = 0x9110, ///< both boundaries and round mantissas per decade
    };
    Q_ENUM(ScalingMode)

    /// An axis over 0 .. 100, without ticks until the first change or updateItems().
    ///
    /// \a alignment names the edge of the graph. Qt::AlignHCenter or Qt::AlignVCenter puts the tick
    /// texts inside the graph; Qt::AlignJustify keeps them from reaching beyond its corners.
    explicit OvGenericRasterAxis(Qt::Alignment alignment, QObject *parent = nullptr);

    Qt::Alignment alignment() const { return m_alignment; }
    double lowerBoundary() const { return m_lowerBoundary; }
    double upperBoundary() const { return m_upperBoundary; }
    /// The number of ticks aimed at; the rounded modes may make a few more or fewer.
    int tickCount() const { return m_tickCount; }
    ScalingMode scalingMode() const { return m_scalingMode; }
    /// The title.
    QString label() const { return m_label; }
    /// The position of the upper boundary: positions are fractions of the axis length.
    double positionRange() const { return 1.0; }
    /// The decimals of the tick texts. They get more where a round step, such as 2.5, needs them.
    int displayPrecision() const { return m_displayPrecision; }
    bool isDisplayRasterLines() const { return m_displayRasterLines; }
    QPen rasterLinePen() const { return m_rasterLinePen; }
    /// The colour of tick texts that stand inside the graph.
    QColor rasterItemColor() const { return m_rasterItemColor; }
    /// Whether the plot may choose scaling mode, tick count and decimals.
    bool isAutoScalingEnabled() const { return m_autoScalingEnabled; }

    /// Whether the ticks travel along the axis as time passes.
    virtual bool isMovingRaster() const;
    /// The ticks. They belong to the axis and last until it makes new ones.
    virtual QList<OvRasterItem *> items() const;

    /// The position of \a value, limited to the axis.
    double valuePosition(double value) const;
    double valueAtPosition(double position) const;

public Q_SLOTS:
    /// A reversed or non-finite range is ignored.
    virtual void setBoundaries(double lower, double upper);
    /// Asks for that many \a divisions, that is one tick more. Less than 1 is ignored.
    virtual void setPrecision(int divisions);
    virtual void setDisplayPrecision(int decimals);
    virtual void setScalingMode(OvGenericRasterAxis::ScalingMode mode);
    virtual void setLabel(const QString &label);
    virtual void setDisplayRasterLines(bool enabled);
    virtual void setRasterLinePen(const QPen &pen);
    virtual void setRasterItemColor(const QColor &color);
    virtual void setAutoScalingEnabled(bool enabled);
    /// Makes the ticks anew.
    virtual void updateItems();

Q_SIGNALS:
    /// The ticks or their texts changed.
    void rasterChanged();
    void labelChanged(const QString &newLabel);
    void displayOptionsChanged();

protected:
    virtual OvRasterItem *createRasterItem(double position, double value);
    /// The positive number that stands for \a value on a logarithmic scale: 1 in place of zero.
    virtual double logarithmicValue(double value) const;

    /// Deletes the ticks, takes over \a items and emits rasterChanged().
    void replaceItems(const QList<OvRasterItem *> &items);
    /// Takes over one more tick and emits rasterChanged().
    void appendItem(OvRasterItem *item);

private:
    double decades(double value) const;
    int tickDecimals() const;

    QList<OvRasterItem *> m_items;
    double m_lowerBoundary = 0.0;
    double m_upperBoundary = 100.0;
    int m_tickCount = 10;
    Qt::Alignment m_alignment;
    ScalingMode m_scalingMode = LinearEvenScaling;
    QString m_label;
    int m_displayPrecision = OvRasterItem::DefaultDisplayPrecision;
    int m_leastDecimals = 0; // what the present ticks need
    bool m_displayRasterLines = true;
    QPen m_rasterLinePen = QPen(QColor(Qt::darkGray));
    QColor m_rasterItemColor = Qt::gray;
    bool m_autoScalingEnabled = true;
};
