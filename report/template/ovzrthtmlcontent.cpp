/*
 * Holds deep copies of an element's child nodes and writes further copies on request, so that
 * neither the source nor the target shares nodes with it.
 */
#include "report/template/ovzrthtmlcontent.h"

#include "report/template/ovzrtassembly.h"

OvZrtHtmlContent::OvZrtHtmlContent(QObject *parent)
    : OvZrtObject(parent)
{
}

void OvZrtHtmlContent::reset()
{
    OvZrtObject::reset();
    m_nodes.clear();
}

bool OvZrtHtmlContent::isNull() const
{
    return m_nodes.isEmpty();
}

void OvZrtHtmlContent::setTemplate(const QDomElement &element)
{
    reset();
    // The copies get no parent in m_document; the list holds them and their order.
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
        m_nodes.append(m_document.importNode(node, true));
}

QDomNode OvZrtHtmlContent::rewriteTemplateNode(QDomElement element)
{
    clearDomElement(element);
    return OvZrtAssembly::insertHtmlContent(element, QDomNode(), this);
}

QList<QDomNode> OvZrtHtmlContent::elements() const
{
    return m_nodes;
}

#include "moc_ovzrthtmlcontent.cpp"
