#pragma once

#include "report/template/ovzrtobject.h"
#include "report/template/ovzrttokenattributes.h"

class OvZrtHtmlContent;

/// One field of a page header or footer: a label, a column and free HTML.
class OVREPORT_EXPORT OvZrtPageElementField : public OvZrtObject
{
    Q_OBJECT

public:
    explicit OvZrtPageElementField(QObject *parent = nullptr);

    void reset() override;
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// Qt::AlignLeft, Qt::AlignCenter or Qt::AlignRight.
    int position() const { return m_position; }
    QString label() const { return m_label; }
    OvZrtHtmlContent *content() const { return m_content; }

    /// The word for \a position in templates and style classes: "left", "center" or "right".
    static QString positionName(int position);

private:
    int m_position = Qt::AlignLeft;
    QString m_label;
    OvZrtHtmlContent *const m_content;
    OvZrtTokenAttributes m_tokens;
};
