#pragma once

#include "graphics/ovgraphics_export.h"

#include <QRectF>
#include <QVector>

/// The room kept between labels side by side, so that they do not read as one.
constexpr double OvLabelSpacing = 4.0;

/// The place nearest to \a wanted, within \a graph, where a label of its size covers none of \a taken;
/// \a wanted itself when there is none.
///
/// The places tried lie just below and just above each label taken, in the column of \a wanted. Only
/// where that column has no room are they tried beside each label taken as well, OvLabelSpacing to its
/// right or to its left. Of places equally near, the first wins: columns in the order wanted's, right
/// of the first label taken, left of it, right of the second and so on, and in each column the tops in
/// the order wanted's, below the first label taken, above it, and so on. Labels cover each other as
/// QRectF::intersects() says, so labels that only touch do not.
///
/// It takes about n log n steps for n labels taken, however crowded the graph.
OVGRAPHICS_EXPORT QRectF ovLabelPlace(const QRectF &wanted, const QVector<QRectF> &taken, const QRectF &graph);
