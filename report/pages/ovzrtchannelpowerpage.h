#pragma once

#include "report/pages/ovzrtscenepage.h"

#include <QList>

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
    /// A "trace" element.
    struct Trace
    {
        int id;
        bool bars = false;
        bool line = false;
        OvZrtTokenAttributes tokens = {};
    };

    /// What the elements among \a traces that name the trace \a id ask for together.
    static Trace combined(const QList<Trace> &traces, int id);
    static void appendTrace(const QDomElement &page, const Trace &trace);

    OvGraphicsChannelPowerScene *const m_scene;
    /// An OvGraphicsChannelPowerWidget::ValueMode.
    int m_valueMode;
    QString m_channelProfile;
    QList<Trace> m_traces;
};
