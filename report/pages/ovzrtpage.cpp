/*
 * Turns the block that OvZrtAssembly builds into a report page: result() adds the imported header
 * and the title in front of the assembly's own children and the footer behind them. setTemplate()
 * and rewriteTemplateNode() read and write the title next to what the base class does with the
 * same element. Header and footer are borrowed pointers that reset() forgets, and setTemplate()
 * begins with reset(), so they have to be set after the template.
 */
#include "report/pages/ovzrtpage.h"

#include "report/pages/ovzrtpageelement.h"

namespace {

const QLatin1String ClassAttribute("class");
const QLatin1String TitleTag("title");

QDomElement importBlock(QDomDocument &page, OvZrtPageElement &source, const QString &styleClass,
                        QMap<QString, QImage> &images)
{
    // A node belongs to the document that created it, so the root of the other result is copied
    // with its whole subtree into this one. The copy has no parent until the caller inserts it.
    QDomElement block = page.importNode(source.result(images).documentElement(), true).toElement();
    block.setAttribute(ClassAttribute, styleClass);
    return block;
}

} // namespace

int OvZrtPage::imgCounter = 0;

OvZrtPage::OvZrtPage(QObject *parent)
    : OvZrtAssembly(parent)
{
}

void OvZrtPage::reset()
{
    OvZrtAssembly::reset();
    m_header = nullptr;
    m_footer = nullptr;
    m_title.clear();
}

bool OvZrtPage::isNull() const
{
    // Header and footer do not count, so a page with nothing else of its own is still null.
    return OvZrtAssembly::isNull() && m_title.isEmpty();
}

void OvZrtPage::setTemplate(const QDomElement &element)
{
    reset();
    OvZrtAssembly::setTemplate(element);
    m_title = element.firstChildElement(TitleTag).text();
}

QDomNode OvZrtPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtAssembly::rewriteTemplateNode(element);
    // Taken before the title is appended, while the first child is still what the base class
    // wrote.
    const QDomNode texts = element.firstChild();
    if (!m_title.isEmpty()) {
        const QDomElement title = appendElement(element, TitleTag, m_title);
        if (!texts.isNull())
            element.insertBefore(title, texts);
    }
    return element;
}

QDomDocument OvZrtPage::result(QMap<QString, QImage> &images)
{
    QDomDocument page = OvZrtAssembly::result(images);
    QDomElement block = page.documentElement();
    block.setAttribute(ClassAttribute, block.attribute(ClassAttribute) + QLatin1String(" page"));

    const QDomNode pretext = block.firstChild();
    if (m_header)
        block.insertBefore(importBlock(page, *m_header, QStringLiteral("page-header"), images), pretext);
    if (!m_title.isEmpty()) {
        QDomElement heading = appendElement(block, QStringLiteral("h1"), m_title);
        heading.setAttribute(ClassAttribute, QStringLiteral("page-title"));
        // appendElement() has put the heading last. Inserting a node that already has a place
        // moves it, so no second heading stays behind.
        block.insertBefore(heading, pretext);
    }
    if (m_footer)
        block.appendChild(importBlock(page, *m_footer, QStringLiteral("page-footer"), images));
    return page;
}

QString OvZrtPage::defaultTagName() const
{
    return QStringLiteral("page");
}

void OvZrtPage::setProcessor(OvReplayProcessor *) {}

int OvZrtPage::reserveImageNumbers(int first)
{
    return first;
}

void OvZrtPage::setHeader(OvZrtPageElement *header)
{
    m_header = header;
}

void OvZrtPage::setFooter(OvZrtPageElement *footer)
{
    m_footer = footer;
}

QString OvZrtPage::title() const
{
    return m_title;
}

int OvZrtPage::getNextImageNumber()
{
    // Neither reset() nor a new run sets the counter back, so image names built from it do not
    // repeat within the process.
    return ++imgCounter;
}

bool OvZrtPage::createTemplateFromScene(OvGraphicsScene *, QDomElement &)
{
    return false;
}

#include "moc_ovzrtpage.cpp"
