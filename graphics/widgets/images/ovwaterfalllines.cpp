/*
 * Turns the values of waterfall sweeps into pictures one pixel high, for a single line when it is
 * needed or for many lines at once on pool threads. A builder works from its own copy of the
 * plot's settings, so later changes to the plot do not alter its colours. A rebuild copies the
 * values of the lines into jobs, lets the threads fill in the images, and hands these to the
 * surviving lines in finish(). A queued call brings that last step back to the thread of the
 * rebuild object, where start() and abandon() belong too, since no lock guards the job list.
 */
#include "graphics/widgets/images/ovwaterfalllines_p.h"

#include "data/display/ovcolorlookuptable.h"
#include "data/display/ovdisplayvaluecache.h"
#include "graphics/widgets/base/ovgraphicswidget.h"
#include "graphics/widgets/images/ovpoolwork_p.h"

#include <algorithm>

namespace {

/// Short sweeps are widened to about this many pixels, so that a blur does not wipe them out.
constexpr int NominalLineWidth = 500;

} // namespace

QList<OvMeasurementValue> ovStrongestInColumns(double width, const QList<OvMeasurementValue> &points)
{
    // An empty list also ends here for any width from 0 up, so the last index below is not
    // negative.
    if (width >= points.count())
        return points;
    OvDisplayValueCache columns(std::max(Ov::saturatingCast<int>(width), 1));
    columns.update(points, 0, points.count() - 1);
    return columns.data();
}

void WaterFallLine::makeImage()
{
    if (!pendingBuilder)
        return;
    image = pendingBuilder->buildForDrawing(ovStrongestInColumns(pendingWidth, values));
    // Without a builder, the next call returns at once and keeps this picture.
    pendingBuilder.reset();
}

ConcurrentLineBuilder::ConcurrentLineBuilder(const OvGraphicsWidget &plot, const OvColorLookupTable &colors,
                                             const OvGaussBlur &blur)
    : m_levels(plot)
    , m_blur(blur)
{
    // An unset scale stands for a linear axis, which build() and hasSettingsOf() rely on.
    if (plot.isFrequencyScalingLogarithmic())
        m_logarithmicScale = plot.frequencyScale();
    m_colors.reserve(colors.count());
    for (const QColor &color : colors)
        m_colors.append(color.rgba());
}

bool ConcurrentLineBuilder::hasSettingsOf(const OvGraphicsWidget &plot, const OvColorLookupTable &colors,
                                          const OvGaussBlur &blur) const
{
    if (!(OvLevelSettings(plot) == m_levels) || blur.radius() != m_blur.radius()
        || plot.isFrequencyScalingLogarithmic() != m_logarithmicScale.has_value())
        return false;
    if (m_logarithmicScale) {
        const OvFrequencyScale scale = plot.frequencyScale();
        if (scale.kind() != m_logarithmicScale->kind() || scale.start() != m_logarithmicScale->start()
            || scale.stop() != m_logarithmicScale->stop())
            return false;
    }
    if (colors.count() != m_colors.count())
        return false;
    for (int i = 0; i < m_colors.count(); ++i) {
        if (colors.at(i).rgba() != m_colors.at(i))
            return false;
    }
    return true;
}

QRgb ConcurrentLineBuilder::colorOf(const OvMeasurementValue &value) const
{
    const double level = m_levels.levelOf(value);
    if (m_levels.isNoise(level))
        return m_colors.constLast();
    const int count = m_colors.count();
    // With 100 colours, reference 0 and dynamic 80, level 20 gives grade 25 and so index 75. Level
    // 90 is held at grade 100, the first colour; level -5, if it is not noise, at grade 1, the
    // last.
    const int grade = Ov::saturatingCast<int>(count * (level - m_levels.reference) / m_levels.dynamic);
    return m_colors.at(count - qBound(1, grade, count));
}

QImage ConcurrentLineBuilder::build(const QList<OvMeasurementValue> &values) const
{
    if (values.isEmpty())
        return {};
    // 200 values get 2 pixels each, a picture 400 wide. Above 500 values the division gives 0, and
    // the maximum keeps one pixel for each.
    const int pixelsPerValue = std::max(NominalLineWidth / values.count(), 1);
    QImage image(values.count() * pixelsPerValue, 1, QImage::Format_ARGB32);
    if (image.isNull())
        return {};

    // A new QImage is not initialised, and placeByFrequency() may leave columns unpainted; without
    // a blur these stay transparent.
    image.fill(0);
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    if (m_logarithmicScale && values.constFirst().frequency != values.constLast().frequency)
        placeByFrequency(values, pixels, image.width());
    else
        placeEvenly(values, pixels, pixelsPerValue);
    m_blur.apply(&image);
    return image;
}

QImage ConcurrentLineBuilder::buildForDrawing(const QList<OvMeasurementValue> &values) const
{
    const bool opaque = m_blur.radius() > 0;
    return build(values).convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

void ConcurrentLineBuilder::placeEvenly(const QList<OvMeasurementValue> &values, QRgb *pixels, int pixelsPerValue) const
{
    for (const OvMeasurementValue &value : values)
        pixels = std::fill_n(pixels, pixelsPerValue, colorOf(value));
}

void ConcurrentLineBuilder::placeByFrequency(const QList<OvMeasurementValue> &values, QRgb *pixels, int width) const
{
    const auto columnOf = [&](int i) { return int(m_logarithmicScale->position(values.at(i).frequency, width)); };
    int from = columnOf(0);
    for (int i = 1; i < values.count(); ++i) {
        const int to = columnOf(i);
        // A value fills the columns up to the next value's. For values at columns 10, 10 and 13,
        // the first paints nothing and the second paints 10 to 12.
        if (to > from)
            std::fill(pixels + from, pixels + to, colorOf(values.at(i - 1)));
        from = to;
    }
}

OvWaterfallRebuild::OvWaterfallRebuild() = default;

OvWaterfallRebuild::~OvWaterfallRebuild()
{
    // The jobs use a pointer to this object, so they must have ended before its members go.
    abandon();
}

bool OvWaterfallRebuild::isRunning() const
{
    return m_work != nullptr;
}

void OvWaterfallRebuild::start(const OvWaterfallLineCache &lines, const ConcurrentLineBuilder &builder)
{
    abandon();
    if (lines.isEmpty())
        return;
    m_jobs.reserve(size_t(lines.count()));
    for (const std::shared_ptr<WaterFallLine> &line : lines)
        m_jobs.push_back({line, line->values, {}});

    const int pictures = int(m_jobs.size());
    const int helpers = std::min(OvPoolWork::idleThreads(), pictures);
    const quint64 generation = ++m_generation;
    // The jobs read these from their first moment, so they are set before the work starts.
    m_abandoned = false;
    m_picturesLeft = pictures;
    m_work = OvPoolWork::start(pictures, std::max(helpers, 0), [this, builder, generation](int job) {
        // After abandon() the remaining items pass through without painting, which keeps its wait
        // short.
        if (!m_abandoned)
            m_jobs[size_t(job)].image = builder.buildForDrawing(m_jobs[size_t(job)].values);
        if (--m_picturesLeft == 0)
            lastPictureMade(generation);
    });
    // With no helper, the pictures are made here, and finished() is emitted before start()
    // returns.
    if (helpers <= 0)
        finish();
}

void OvWaterfallRebuild::lastPictureMade(quint64 generation)
{
    // finish() and abandon() wait for this call, so the object outlives the notice's posting.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            // A newer start() makes the numbers differ. After a mere finish() or abandon() they
            // are equal, but finish() then returns because nothing is running.
            if (generation == m_generation)
                finish();
        },
        Qt::QueuedConnection);
}

void OvWaterfallRebuild::finish()
{
    if (!isRunning())
        return;
    // The jobs may be taken out only after this wait, since the threads write their images into
    // them.
    std::exchange(m_work, {})->finish();
    for (const Job &job : std::exchange(m_jobs, {})) {
        if (const std::shared_ptr<WaterFallLine> line = job.line.lock()) {
            line->image = job.image;
            // A picture still pending would otherwise replace the new one at the next makeImage(),
            // in the old settings.
            line->pendingBuilder.reset();
        }
    }
    Q_EMIT finished();
}

void OvWaterfallRebuild::abandon()
{
    if (!isRunning())
        return;
    m_abandoned = true;
    std::exchange(m_work, {})->finish();
    m_jobs.clear();
}

#include "moc_ovwaterfalllines_p.cpp"
