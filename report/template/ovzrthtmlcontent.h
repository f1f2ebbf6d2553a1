#pragma once

#include "report/template/ovzrtobject.h"

#include <QDomDocument>
#include <QList>

/// A fragment of HTML, kept as its author wrote it: copies of the child nodes of one element.
class OVREPORT_EXPORT OvZrtHtmlContent : public OvZrtObject
{
    Q_OBJECT

public:
    explicit OvZrtHtmlContent(QObject *parent = nullptr);

    void reset() override;
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// The top-level nodes of the fragment, of every kind, in document order.
    QList<QDomNode> elements() const;

private:
    QDomDocument m_document;
    QList<QDomNode> m_nodes;
};
