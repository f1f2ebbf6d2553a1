#pragma once

#include "report/template/ovzrtobject.h"
#include "report/template/ovzrttokenattributes.h"

#include <QMap>

class OvGraphicsLimitScene;

/// Shows or hides one bar of a limit check: <tt>\<check type="timeavg" enabled="1"/\></tt>.
class OVREPORT_EXPORT OvZrtLimitBar : public OvZrtObject
{
    Q_OBJECT

public:
    enum Type : int {
        Current = 0,         ///< "end"
        Average = 1,         ///< "timeavg"
        Maximum = 2,         ///< "timemax"
        MaximumAverage = 3,  ///< "absavg"
        MaximumAbsolute = 4, ///< "absmax"
    };
    Q_ENUM(Type)

    explicit OvZrtLimitBar(QObject *parent = nullptr);

    Type type() const;
    bool isEnabled() const;

    void reset() override;
    /// Always false.
    bool isNull() const override;
    /// An unknown "type" leaves the type as it is.
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// Shows or hides the bar in \a scene.
    void apply(OvGraphicsLimitScene *scene) const;

    /// Appends to \a limit a "check" for each of the five bars of \a scene.
    static void createTemplateFromScene(OvGraphicsLimitScene *scene, QDomElement &limit);

    /// The types by keyword, once setupTypeMap() has run.
    static QMap<QString, Type> typeMap;
    static void setupTypeMap();

private:
    Type m_type = Average;
    bool m_enabled = true;
    OvZrtTokenAttributes m_tokens;
};
