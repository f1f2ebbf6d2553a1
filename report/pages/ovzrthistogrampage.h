#pragma once

#include "report/pages/ovzrtscenepage.h"

class OvGraphicsHistogramScene;

/// A histogram of how often each level occurred at each frequency.
///
/// \code{.xml}
/// <histogrampage>
///     <options raise="500" drain="80" max="5000" gauss="3" resolution="full" mode="filled"/>
/// </histogrampage>
/// \endcode
/// "resolution" is "full", "half", "low" or "verylow"; "mode" is "filled", "lines" or "points".
/// New levels empty a histogram, so automatic ones are fitted to the first sweep and then kept.
class OVREPORT_EXPORT OvZrtHistogramPage : public OvZrtScenePage
{
    Q_OBJECT

public:
    explicit OvZrtHistogramPage(QObject *parent = nullptr);

    void reset() override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// Accepts an OvGraphicsHistogramScene.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page);

public Q_SLOTS:
    void setupScene() override;

protected:
    /// The picture's size.
    QSize playingSize() const override;
    bool sceneLacksMemory() const override;
    void restoreLevels() override;
    void prepareSceneRender() override;

private:
    struct Options
    {
        /// The defaults.
        Options();
        QMap<QString, QString> counterAttributes() const;
        QMap<QString, QString> lookAttributes() const;

        int raise = 500;
        int drain = 80;
        int bufferSize = 5000;
        int gaussRadius = 3;
        int resolution = 1;
        int displayMode;
    };

    OvGraphicsHistogramScene *const m_scene;
    Options m_options;
};
