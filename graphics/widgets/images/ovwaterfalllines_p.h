#pragma once

#include "graphics/widgets/base/ovfrequencyscale.h"
#include "graphics/widgets/images/ovgaussblur.h"
#include "graphics/widgets/images/ovlevelcolors_p.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QMap>

#include <memory>
#include <optional>
#include <vector>

class ConcurrentLineBuilder;
class OvColorLookupTable;
class OvGraphicsWidget;

/// The strongest of \a points in each column of a graph that is \a width pixels wide.
QList<OvMeasurementValue> ovStrongestInColumns(double width, const QList<OvMeasurementValue> &points);

/// One sweep of a waterfall.
struct WaterFallLine
{
    /// Makes the picture if it is still to be made.
    void makeImage();

    OvFrequency startFrequency;
    OvFrequency stopFrequency;
    QDateTime startTime;
    QDateTime stopTime;
    QImage image;
    QList<OvMeasurementValue> values;
    QRectF rect; ///< where it was last drawn; null if it was not

    /// Most lines of a fast replay are gone before anyone sees them, so the picture waits until the
    /// line is kept or drawn. Until then this holds the settings at the time of the sweep.
    std::shared_ptr<const ConcurrentLineBuilder> pendingBuilder;
    /// The width of the graph at the time of the sweep, which the picture has at most.
    double pendingWidth = 0.0;
};

/// The lines by their start times in milliseconds since the epoch.
using OvWaterfallLineCache = QMap<qint64, std::shared_ptr<WaterFallLine>>;

/// Makes the pictures of waterfall lines. It keeps copies of all it needs, so any thread may use it.
class ConcurrentLineBuilder
{
public:
    ConcurrentLineBuilder(const OvGraphicsWidget &plot, const OvColorLookupTable &colors, const OvGaussBlur &blur);

    /// Whether a builder made of these would give the same pictures as this one.
    bool hasSettingsOf(const OvGraphicsWidget &plot, const OvColorLookupTable &colors, const OvGaussBlur &blur) const;

    QRgb colorOf(const OvMeasurementValue &value) const;
    /// An ARGB32 picture, one pixel high; null without \a values.
    QImage build(const QList<OvMeasurementValue> &values) const;
    /// The same picture in the format that is quickest to stretch.
    QImage buildForDrawing(const QList<OvMeasurementValue> &values) const;

private:
    void placeEvenly(const QList<OvMeasurementValue> &values, QRgb *pixels, int pixelsPerValue) const;
    void placeByFrequency(const QList<OvMeasurementValue> &values, QRgb *pixels, int width) const;

    OvLevelSettings m_levels;
    std::optional<OvFrequencyScale> m_logarithmicScale;
    QVector<QRgb> m_colors;
    OvGaussBlur m_blur;
};

/// Makes the pictures of many lines anew on the global thread pool. The pool never sees the lines
/// themselves, which may come and go meanwhile.
class OvWaterfallRebuild : public QObject
{
    Q_OBJECT

public:
    OvWaterfallRebuild();
    ~OvWaterfallRebuild() override;

    bool isRunning() const;
    /// Begins with \a lines, in place of a rebuild that is still running.
    void start(const OvWaterfallLineCache &lines, const ConcurrentLineBuilder &builder);
    /// Waits for the pictures and gives them to those lines that still exist.
    void finish();
    /// Stops as soon as possible and leaves the lines as they are.
    void abandon();

Q_SIGNALS:
    /// The lines have their new pictures.
    void finished();

private:
    struct Job
    {
        std::weak_ptr<WaterFallLine> line;
        QList<OvMeasurementValue> values;
        QImage image;
    };

    std::vector<Job> m_jobs;
    QFutureWatcher<void> m_watcher;
};
