#pragma once

#include "report/pages/ovzrtscenepage.h"

class OvGraphicsSpectrumScene;
class OvZrtMarkerPage;
class OvZrtSpectrumTrace;

/// A spectrum plot, followed by the table of its markers.
///
/// \code{.xml}
/// <spectrumpage>
///     <options smooth="0" filled="0" channelprofile="name of a channel definition"/>
///     <trace type="max"/>
///     <markerpage>...</markerpage>
/// </spectrumpage>
/// \endcode
/// See OvZrtSpectrumTrace and OvZrtMarkerPage for their elements.
class OVREPORT_EXPORT OvZrtSpectrumPage : public OvZrtScenePage
{
    Q_OBJECT

public:
    explicit OvZrtSpectrumPage(QObject *parent = nullptr);

    void reset() override;
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;
    void setProcessor(OvReplayProcessor *processor) override;

    /// Accepts an OvGraphicsSpectrumScene.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page);

public Q_SLOTS:
    void setupScene() override;

protected:
    void prepareSceneRender() override;
    void updateExtraContent(QDomElement &div) override;

private:
    void applyPrintLook();
    void setupChannelOverlay();
    void setupMarkers();

    OvGraphicsSpectrumScene *const m_scene;
    OvZrtMarkerPage *const m_markerPage;
    QList<OvZrtSpectrumTrace *> m_traces;
    bool m_smooth = false;
    bool m_filled = false;
    QString m_channelProfile;
};
