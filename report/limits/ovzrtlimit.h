#pragma once

#include "core/values/ovfrequency.h"
#include "report/template/ovzrtobject.h"
#include "report/template/ovzrttokenattributes.h"

#include <QImage>
#include <QMap>

#include <memory>

class OvGraphicsLimitScene;
class OvLimitLevelBounds;
class OvSweep;
class OvSweepProcessor;
class OvZrtLimitBar;

/// Checks the recording against one limit, and shows the result as bars and a table of peaks.
///
/// \code{.xml}
/// <limit src="name of the limit" width="1000" height="auto">
///     <list peaks="10" unique-frequencies="1"/>
///     <scaling dynamic="100" mode="linear"/>
///     <options timeframe="360" peaks="1"/>
///     <check type="end" enabled="0"/>
/// </limit>
/// \endcode
/// "list" sizes the table. "dynamic" is the percentage at the end of the bars, or "auto". "options"
/// gives the seconds that the bars look back on and the peaks taken from every sweep. For "check"
/// see OvZrtLimitBar. Where bars and table would understate the recording, the image says so.
class OVREPORT_EXPORT OvZrtLimit : public OvZrtObject
{
    Q_OBJECT

public:
    explicit OvZrtLimit(QObject *parent = nullptr);
    ~OvZrtLimit() override;

    /// Also takes the processor from the scene.
    void reset() override;
    bool isNull() const override;
    /// A null element changes nothing.
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// The bars; they belong to the check.
    OvGraphicsLimitScene *scene() const;
    /// Applies the template to the scene, which discards what it has gathered.
    void setupScene();
    /// Has the scene evaluate the sweeps of \a processor from now on, against the limit as the data
    /// manager knows it now. Null ends that and keeps the result.
    void setProcessor(OvSweepProcessor *processor);

    /// Appends caption, image and table to \a div. The image goes into \a images as "limit_N.png",
    /// where N is \a firstImageNumber plus the number of images there already. A named limit that the
    /// data manager does not know is drawn as no limit, and emits error().
    void updateContent(QDomElement &div, QMap<QString, QImage> &images, int firstImageNumber = 0);

    /// Fills the element \a limit from \a scene, unless that has no limit.
    static void createTemplateFromScene(OvGraphicsLimitScene *scene, QDomElement &limit);

private:
    struct Settings
    {
        QString limitName;
        int reportCount = 0;
        bool uniqueFrequencies = true;
        /// In percent; automatic unless above 0.
        double scale = 100.0;
        bool logarithmic = false;
        int timeFrame = 360;
        int peakCount = 1;
        /// In pixels; 0 for automatic.
        int width = 0;
        int height = 0;
        OvZrtTokenAttributes limitTokens;
        OvZrtTokenAttributes listTokens;
        OvZrtTokenAttributes scalingTokens;
        OvZrtTokenAttributes optionTokens;
    };

    /// Of the whole run, in percent of the limit. Unlike the bars, they outlast a change of settings in the recording.
    struct Extremes
    {
        double bar = 0.0;
        /// Of all points. The bars see only peaks, and miss a flat top or a level at the edge of the range.
        double point = 0.0;
        OvFrequency pointFrequency;
    };

    void noteExtremes(const OvSweep &sweep);
    QSize imageSize() const;
    QImage renderBars();
    double absoluteMaximum() const;
    QString caveat() const;
    void appendPeakTable(const QDomElement &div) const;

    Settings m_settings;
    QList<OvZrtLimitBar *> m_bars;
    OvGraphicsLimitScene *const m_scene;
    Extremes m_extremes;
    const std::unique_ptr<OvLimitLevelBounds> m_levelBounds;
    QMetaObject::Connection m_sweepWatch;
};
