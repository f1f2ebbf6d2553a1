#pragma once

#include "report/pages/ovzrtscenepage.h"

class OvGraphicsWaterfallScene;
class QTimer;

/// A waterfall of the last sweeps of the recording.
///
/// \code{.xml}
/// <waterfallpage><options lines="600" gauss="8"/></waterfallpage>
/// \endcode
class OVREPORT_EXPORT OvZrtWaterfallPage : public OvZrtScenePage
{
    Q_OBJECT

public:
    explicit OvZrtWaterfallPage(QObject *parent = nullptr);

    void reset() override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;
    void setProcessor(OvReplayProcessor *processor) override;

    /// Accepts an OvGraphicsWaterfallScene.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page);

public Q_SLOTS:
    void setupScene() override;

protected:
    void prepareSceneRender() override;

private:
    static constexpr int DefaultLineCount = 600;
    static constexpr int DefaultGaussRadius = 8;

    OvGraphicsWaterfallScene *const m_scene;
    /// The waterfall drops old lines only when it is advanced.
    QTimer *const m_advanceTimer;
    int m_lineCount = DefaultLineCount;
    int m_gaussRadius = DefaultGaussRadius;
};
