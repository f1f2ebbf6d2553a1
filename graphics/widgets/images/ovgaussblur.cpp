/*
 * Blurs part of an image in two passes, which costs far less than weighting a whole square around
 * each pixel. apply() unpacks the pixels into integer planes, blurRows() smears them along the
 * rows into a second set, on several threads if that pays, and blurColumnsInto() smears those
 * along the columns straight into the image. Both passes share the squared weights that
 * setRadius() builds and divide by the weights actually used. The planes are allocated before the
 * image is touched, so a failure leaves it unchanged.
 */
#include "graphics/widgets/images/ovgaussblur.h"

#include "graphics/ovgraphicslogging_p.h"
#include "graphics/widgets/images/ovpoolwork_p.h"

#include <QImage>
#include <QThread>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

namespace {

// The values index the planes and the sums, so they have to count up from 0.
enum Channel { Red, Green, Blue, ChannelCount };

/// With no more cores than this, handing out the rows costs more than it gains.
constexpr int FewCores = 4;

/// The three colour channels of a picture, each row after row. Their levels are to be written first.
class Planes
{
public:
    /// Null when there is no memory for them.
    explicit Planes(const QSize &size)
        : m_levels(new (std::nothrow) int[ChannelCount * area(size)])
    {
        // For 100 x 50 pixels the planes start at 0, 5000 and 10000. After a failed allocation the
        // pointers stay null.
        for (size_t channel = 0; channel < ChannelCount && m_levels; ++channel)
            m_planes[channel] = m_levels.get() + channel * area(size);
    }

    bool isNull() const { return !m_levels; }
    int **data() { return m_planes.data(); }

private:
    // The plane pointers lead into this object's own block.
    Q_DISABLE_COPY(Planes)

    static size_t area(const QSize &size) { return size_t(size.width()) * size_t(size.height()); }

    std::unique_ptr<int[]> m_levels;
    std::array<int *, ChannelCount> m_planes = {};
};

// Valid for 32-bit pixels only, which apply() checks. The offset x counts pixels, not bytes.
QRgb *pixelsAt(QImage *image, int x, int y)
{
    return reinterpret_cast<QRgb *>(image->scanLine(y)) + x;
}

void makeOpaque(QImage *image, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        QRgb *row = pixelsAt(image, rect.left(), y);
        // qRgb(0, 0, 0) has just its alpha bits set, so the colours pass unchanged.
        std::transform(row, row + rect.width(), row, [](QRgb pixel) { return pixel | qRgb(0, 0, 0); });
    }
}

// Writes the rectangle without gaps: the pixel at column x and row y of it goes to y * width + x.
// Alpha is dropped.
void unpack(QImage *image, const QRect &rect, int **planes)
{
    int index = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb *row = pixelsAt(image, rect.left(), y);
        for (int x = 0; x < rect.width(); ++x, ++index) {
            planes[Red][index] = qRed(row[x]);
            planes[Green][index] = qGreen(row[x]);
            planes[Blue][index] = qBlue(row[x]);
        }
    }
}

} // namespace

OvGaussBlur::OvGaussBlur(int radius)
    : m_multithreaded(QThread::idealThreadCount() > FewCores)
{
    setRadius(radius);
    qCDebug(lcOvGraphics, "using multithreading for gauss blur: %d", int(m_multithreaded));
}

OvGaussBlur::~OvGaussBlur() = default;

void OvGaussBlur::setRadius(int radius)
{
    radius = qBound(0, radius, MaximumRadius);
    if (radius == m_radius)
        return;
    // The weights are appended below, so those of the old radius have to go first.
    free();
    if (radius == 0)
        return;

    m_radius = radius;
    for (int distance = -radius; distance <= radius; ++distance) {
        // Radius 3 gives the weights 0, 1, 4, 9, 4, 1, 0. The zeros at both ends are why reach()
        // is one less than the radius.
        const auto nearness = quint32(radius - std::abs(distance));
        m_weights.append(nearness * nearness);
    }
}

// Radius and weights go together, since weightAt() finds the middle of the kernel by the radius.
void OvGaussBlur::free()
{
    m_radius = 0;
    m_weights = {};
}

bool OvGaussBlur::apply(QImage *image, QRect rect) const
{
    // Having nothing to do counts as success; false is kept for lack of memory.
    if (m_radius < 1 || !image || image->depth() != 32)
        return true;
    rect = rect.isNull() ? image->rect() : rect & image->rect();
    if (rect.isEmpty())
        return true;
    // The kernel is 0, 1, 0 here, so each pixel would keep its colour and just lose its
    // transparency. This way no planes are needed.
    if (m_radius == 1) {
        makeOpaque(image, rect);
        return true;
    }

    Planes sharp(rect.size());
    Planes smeared(rect.size());
    if (sharp.isNull() || smeared.isNull())
        return false;
    unpack(image, rect, sharp.data());
    blurRows(rect.size(), sharp.data(), smeared.data());
    blurColumnsInto(image, rect, smeared.data());
    return true;
}

// The target must not be the source, or later columns would take in levels already blurred.
void OvGaussBlur::horizontalLoop(int rowOffset, int firstColumn, int endColumn, int **source, int **target) const
{
    if (m_radius < 1)
        return;
    for (int x = firstColumn; x < endColumn; ++x) {
        const int lastTap = std::min(x + reach(), endColumn - 1);
        // The sums need the unsigned range: at radius 248 the weights add up to 10168744, which
        // times a level of 255 is 2593029720.
        std::array<quint32, ChannelCount> sums = {};
        quint32 totalWeight = 0;
        // Taps beyond the ends are left out and the divisor shrinks with them. At radius 3 the
        // first column uses the weights 9, 4 and 1, so three levels of 100 give 1400 / 14 = 100.
        // The pixel's own weight is at least 1, so the divisor is never 0.
        for (int tap = std::max(x - reach(), firstColumn); tap <= lastTap; ++tap) {
            const quint32 weight = weightAt(tap - x);
            totalWeight += weight;
            for (int channel = 0; channel < ChannelCount; ++channel)
                sums[channel] += weight * quint32(source[channel][rowOffset + tap]);
        }
        for (int channel = 0; channel < ChannelCount; ++channel)
            target[channel][rowOffset + x] = int(sums[channel] / totalWeight);
    }
}

void OvGaussBlur::blurRows(const QSize &size, int **source, int **target) const
{
    // No idle thread gives -1, which is raised to 0 below.
    const int helpers = m_multithreaded ? std::min(OvPoolWork::idleThreads(), size.height()) - 1 : 0;
    // Each call reads and writes its own row only, so the rows can run in any order without a
    // lock.
    OvPoolWork::start(size.height(), std::max(helpers, 0), [=](int row) {
        horizontalLoop(row * size.width(), 0, size.width(), source, target);
    })->finish();
}

void OvGaussBlur::blurColumnsInto(QImage *image, const QRect &rect, int **planes) const
{
    // Whole rows are summed at a time, since that is the order of the planes in memory.
    const int width = rect.width();
    std::array<std::vector<quint32>, ChannelCount> sums;
    for (int y = 0; y < rect.height(); ++y) {
        // The buffers keep their memory from row to row and are merely zeroed.
        for (std::vector<quint32> &channelSums : sums)
            channelSums.assign(size_t(width), 0);

        const int lastTap = std::min(y + reach(), rect.height() - 1);
        quint32 totalWeight = 0;
        for (int tap = std::max(y - reach(), 0); tap <= lastTap; ++tap) {
            const quint32 weight = weightAt(tap - y);
            totalWeight += weight;
            for (int channel = 0; channel < ChannelCount; ++channel) {
                const int *levels = planes[channel] + tap * width;
                for (int x = 0; x < width; ++x)
                    sums[channel][x] += weight * quint32(levels[x]);
            }
        }

        // Overwriting the image is harmless to later rows, as they read from the planes alone.
        QRgb *row = pixelsAt(image, rect.left(), rect.top() + y);
        for (int x = 0; x < width; ++x) {
            const auto mean = [&](Channel channel) { return int(sums[channel][x] / totalWeight); };
            // qRgb() sets full alpha, which makes the result opaque.
            row[x] = qRgb(mean(Red), mean(Green), mean(Blue));
        }
    }
}
