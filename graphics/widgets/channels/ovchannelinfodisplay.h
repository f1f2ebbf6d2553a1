#pragma once

#include "core/values/ovfrequency.h"

#include <QColor>
#include <QRectF>
#include <QString>

class OvChannelInfo;

/// One node of a channel definition as a plot draws it: a coloured, labelled band.
struct OvChannelInfoDisplay
{
    /// In the coordinates of the widget that shows the band.
    QRectF rect;
    QString text;
    QColor color;
    OvFrequency beginFrequency;
    OvFrequency endFrequency;
    /// The node; it belongs to the OvChannelLayout that made the band.
    const OvChannelInfo *channelInfo = nullptr;
    /// The row of the band; the root of the definition is in row 0.
    int level = 0;
    /// The position of the node in OvChannelLayout::stacked().
    int index = -1;
    bool enabled = true;
};
