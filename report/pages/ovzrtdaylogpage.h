#pragma once

#include "report/pages/ovzrtscenepage.h"

class OvGraphicsDaylogScene;

/// The highest level of every sweep over time.
///
/// \code{.xml}
/// <daylogpage><options timeframe="auto"/></daylogpage>
/// \endcode
/// "timeframe" is the length of the time axis in seconds, at least 6. "auto" takes the shortest
/// round length that covers the recording.
class OVREPORT_EXPORT OvZrtDaylogPage : public OvZrtScenePage
{
    Q_OBJECT

public:
    explicit OvZrtDaylogPage(QObject *parent = nullptr);

    void reset() override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// Accepts an OvGraphicsDaylogScene.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page);

public Q_SLOTS:
    void setupScene() override;

private:
    OvGraphicsDaylogScene *const m_scene;
    /// Not set for automatic.
    std::optional<int> m_timeFrame;
};
