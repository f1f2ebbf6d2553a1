#pragma once

#include "report/template/ovzrtobject.h"
#include "report/template/ovzrttokenattributes.h"

#include <QColor>
#include <QMap>
#include <QPointer>

class OvGraphicsSpectrumScene;
class OvSpectrumTrace;

/// One curve of a spectrum page.
///
/// \code{.xml}
/// <trace type="max" enabled="1" label="at the curve" legend="in the legend" color="#ff0000" src="..."/>
/// \endcode
/// "type" is a processor trace ("end", "max", "avg", "min"), "limit" with the limit's name in "src",
/// or "static" with the path of a recording in "src", whose first sweep is shown.
class OVREPORT_EXPORT OvZrtSpectrumTrace : public OvZrtObject
{
    Q_OBJECT

public:
    /// The types beside those of the processor traces, which are their OvSweepProcessor::TraceId.
    enum StoredType { LimitType = 11, StaticType = 12 };

    explicit OvZrtSpectrumTrace(QObject *parent = nullptr);
    ~OvZrtSpectrumTrace() override;

    void reset() override;
    /// Always false.
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// Shows the curve in \a scene, in place of the one of an earlier call, or emits error(). A
    /// plot trace that has to be made for it belongs to the scene.
    void apply(OvGraphicsSpectrumScene *scene);

    /// Appends to \a page a "trace" for every curve of \a scene that a template can name.
    static void createTemplateFromScene(OvGraphicsSpectrumScene *scene, QDomElement &page);

    /// The types by keyword, once setupTypeMap() has run.
    static QMap<QString, int> typeMap;
    static void setupTypeMap();

private:
    static constexpr int NoTrace = -1;

    void withdraw(OvGraphicsSpectrumScene *scene);
    OvSpectrumTrace *findProcessorTrace(OvGraphicsSpectrumScene *scene);
    OvSpectrumTrace *createLimitTrace(OvGraphicsSpectrumScene *scene);
    OvSpectrumTrace *createStaticTrace(OvGraphicsSpectrumScene *scene);
    void reportNoTrace();
    void updateLegend(OvGraphicsSpectrumScene *scene) const;

    int m_type;
    int m_processorTraceId = NoTrace;
    bool m_enabled = true;
    QString m_legend;
    QString m_color;
    QString m_label;
    QString m_source;
    OvZrtTokenAttributes m_tokens;

    QPointer<OvSpectrumTrace> m_plotTrace;
    /// The colour without a "color". It is chosen once, so that every run gives the same plot.
    QColor m_defaultColor;
};
