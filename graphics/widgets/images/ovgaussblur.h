#pragma once

#include "graphics/ovgraphics_export.h"

#include <QRect>
#include <QVector>

class QImage;

/// Softens images with a bell-shaped kernel, first along the rows and then along the columns.
///
/// Copies are cheap, and any number of threads may apply one blur at a time, pool threads included.
class OVGRAPHICS_EXPORT OvGaussBlur
{
public:
    /// The largest radius whose sums fit into 32 bits.
    static constexpr int MaximumRadius = 248;

    explicit OvGaussBlur(int radius);
    OvGaussBlur(const OvGaussBlur &other) = default;
    OvGaussBlur &operator=(const OvGaussBlur &other) = default;
    virtual ~OvGaussBlur();

    int radius() const { return m_radius; }
    /// \a radius is limited to 0 .. MaximumRadius. 0 leaves images alone; 1 only makes them opaque.
    void setRadius(int radius);
    /// How many pixels away a pixel still counts: the outermost weights of the kernel are 0.
    int reach() const { return qMax(m_radius - 1, 0); }
    /// Releases the kernel, which leaves the radius 0.
    void free();

    /// Blurs \a rect of a 32-bit \a image in place and makes it opaque; a null \a rect means all of it.
    /// Pixels outside \a rect do not count, so its edges are not darkened. False when there is no memory
    /// for the blur, which then leaves \a image as it was.
    bool apply(QImage *image, QRect rect = QRect()) const;

    /// Blurs the columns \a firstColumn up to \a endColumn of the row that begins at \a rowOffset.
    /// \a source and \a target each hold a red, a green and a blue plane.
    void horizontalLoop(int rowOffset, int firstColumn, int endColumn, int **source, int **target) const;

private:
    quint32 weightAt(int distance) const { return m_weights.at(m_radius + distance); }
    void blurRows(const QSize &size, int **source, int **target) const;
    void blurColumnsInto(QImage *image, const QRect &rect, int **planes) const;

    int m_radius = 0;
    QVector<quint32> m_weights;
    bool m_multithreaded;
};
