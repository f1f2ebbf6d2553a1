#pragma once

#include "graphics/widgets/base/ovfrequencyscale.h"
#include "graphics/widgets/images/ovgaussblur.h"
#include "graphics/widgets/images/ovlevelcolors_p.h"

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class ConcurrentLineBuilder;
class OvColorLookupTable;
class OvGraphicsWidget;
class OvPoolWork;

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

/// Makes the pictures of many lines anew on idle threads of the global pool. The pool never sees
/// the lines themselves, which may come and go meanwhile.
///
/// Pictures that no thread has begun are made by the thread that needs them: by start() when the
/// pool has no idle thread, by finish() and abandon() otherwise. So a busy pool, or one without
/// threads, makes a rebuild slower but never holds it up.
class OvWaterfallRebuild : public QObject
{
    Q_OBJECT

public:
    OvWaterfallRebuild();
    ~OvWaterfallRebuild() override;

    bool isRunning() const;
    /// Begins with \a lines, in place of a rebuild that is still running.
    void start(const OvWaterfallLineCache &lines, const ConcurrentLineBuilder &builder);
    /// Makes the pictures still to be made, waits for those underway and gives them all to the
    /// lines that still exist.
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

    /// Called on the thread that made the last picture.
    void lastPictureMade(quint64 generation);

    std::vector<Job> m_jobs;
    std::shared_ptr<OvPoolWork> m_work;
    std::atomic<bool> m_abandoned = false;
    std::atomic<int> m_picturesLeft = 0;
    quint64 m_generation = 0; ///< tells a late notice of an earlier rebuild from that of the present one
};
