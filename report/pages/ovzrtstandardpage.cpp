/*
 * Puts one HTML fragment, owned by the page from construction on, behind the base page's own
 * template data, and reads and writes it under the same child element.
 */
#include "report/pages/ovzrtstandardpage.h"

#include "report/template/ovzrthtmlcontent.h"

namespace {
const QLatin1String ContentTag("content");
}

OvZrtStandardPage::OvZrtStandardPage(QObject *parent)
    : OvZrtPage(parent)
    , m_content(new OvZrtHtmlContent(this))
{
    connect(m_content, &OvZrtObject::error, this, &OvZrtObject::error);
}

bool OvZrtStandardPage::isNull() const
{
    return OvZrtPage::isNull() && m_content->isNull();
}

void OvZrtStandardPage::setTemplate(const QDomElement &element)
{
    OvZrtPage::setTemplate(element);
    // Without such a child the content gets a null element, which empties it instead of keeping
    // the previous HTML.
    m_content->setTemplate(element.firstChildElement(ContentTag));
}

QDomNode OvZrtStandardPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtPage::rewriteTemplateNode(element);
    // An empty fragment writes no element at all.
    if (!m_content->isNull())
        m_content->rewriteTemplateNode(appendElement(element, ContentTag));
    return element;
}

OvZrtHtmlContent *OvZrtStandardPage::mainContent(QMap<QString, QImage> &)
{
    return m_content;
}

QString OvZrtStandardPage::defaultTagName() const
{
    return QStringLiteral("custompage");
}

void OvZrtStandardPage::updateContent() {}

#include "moc_ovzrtstandardpage.cpp"
