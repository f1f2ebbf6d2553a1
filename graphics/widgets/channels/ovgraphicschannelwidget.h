#pragma once

#include "graphics/ovgraphics_export.h"
#include "graphics/widgets/base/ovgraphicswidget.h"

#include <QColor>

#include <memory>

class OvChannelInfo;
class OvGraphicsChannelWidgetPrivate;

/// A transparent overlay that shows a channel definition as rows of labelled frequency bands.
///
/// It spans the sweep range of its processor, or the range of the definition while there is no
/// processor with a device. Its owner calls updateChannels() when that range or the size changes.
class OVGRAPHICS_EXPORT OvGraphicsChannelWidget : public OvGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor limitLineColor READ limitLineColor WRITE setLimitLineColor)
    Q_PROPERTY(bool dynamicColors READ dynamicColors WRITE setDynamicColors)

public:
    /// The edge at which the first row lies.
    enum ChannelOrderPolicy { StackFromTop = 0, StackFromBottom = 1 };
    Q_ENUM(ChannelOrderPolicy)

    /// Whether rows stay at most 20 pixels high or share the whole height.
    enum ChannelHeightPolicy { LimitedHeight = 0, FullHeight = 1 };
    Q_ENUM(ChannelHeightPolicy)

    explicit OvGraphicsChannelWidget(QGraphicsItem *parent = nullptr);
    ~OvGraphicsChannelWidget() override;

    /// The overlay's own copy of the definition, or null. The next definition frees it.
    OvChannelInfo *channelInfo() const;

    bool dynamicColors() const;
    QColor textColor() const;
    /// The opaque colour below the bands, such as that of paper. While it is valid, each text is black or
    /// white, whichever stands out more from its band as the band shows on it; invalid, as at first, all
    /// texts are in textColor().
    QColor backdropColor() const;
    QColor limitLineColor() const;
    ChannelOrderPolicy channelOrder() const;
    ChannelHeightPolicy channelHeight() const;

    /// The part of the widget from its highest band down.
    QRectF displayRect() const;

    /// Spreads the part \a from .. \a to of the frequency axis, as fractions of its length, over the
    /// whole width, to match a zoomed plot. It takes effect with the next updateChannels().
    void setZoomWindow(double from, double to);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

public Q_SLOTS:
    /// Shows a copy of \a ci; null shows nothing.
    void setChannelInfo(const OvChannelInfo *ci);
    /// Lays the bands out for the present size and frequency range.
    void updateChannels();
    /// Draws the bands that reach into \a updateRect.
    void drawChannels(QPainter *p, QRectF updateRect);

    void setChannelOrder(ChannelOrderPolicy newOrder);
    void setChannelHeight(ChannelHeightPolicy newHeight);
    /// Gives every band of a definition without any colour a colour of its own.
    void setDynamicColors(bool enabled);
    void setTextColor(const QColor &newColor);
    void setBackdropColor(const QColor &color);
    /// Sets the colour of the outlines; the lines across the plot get it at half the opacity.
    void setLimitLineColor(const QColor &newColor);

    /// Highlights the first band with the range and label of \a ci, which may belong to another
    /// tree. Null only removes the highlight.
    void selectChannelInfo(const OvChannelInfo *ci);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    const std::unique_ptr<OvGraphicsChannelWidgetPrivate> d;
};
