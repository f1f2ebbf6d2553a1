#pragma once

#include "report/pages/ovzrtscenepage.h"

#include <QSet>

class OvGraphicsChannelPowerScene;

/// One bar for each channel of a channel definition and each chosen trace.
///
/// \code{.xml}
/// <channelpowerpage>
///     <options mode="weighted average" channelprofile=""/>
///     <trace type="max" enabled="1" background-trace="0"/>
/// </channelpowerpage>
/// \endcode
/// "mode" may also be "average", "absolute peaks" or "channel power". An empty "channelprofile"
/// stands for the channels of the recording's profile. "enabled" shows the bars of a trace and
/// "background-trace", or "background", its line.
class OVREPORT_EXPORT OvZrtChannelpowerPage : public OvZrtScenePage
{
    Q_OBJECT

public:
    explicit OvZrtChannelpowerPage(QObject *parent = nullptr);

    void reset() override;
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// Accepts an OvGraphicsChannelPowerScene.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page);

public Q_SLOTS:
    void setupScene() override;

private:
    OvGraphicsChannelPowerScene *const m_scene;
    /// An OvGraphicsChannelPowerWidget::ValueMode.
    int m_valueMode;
    QString m_channelProfile;
    QSet<int> m_barTraces;
    QSet<int> m_lineTraces;
};
