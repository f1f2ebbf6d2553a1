/*
 * Builds the block of a report from a text before, a main content and a text after, and lists the
 * files it refers to. The two texts live in the block and follow the template, while result() asks
 * the subclass for the main content each time. Copies of the nodes go into a new document, so a
 * block can be built repeatedly from the same template.
 */
#include "report/template/ovzrtassembly.h"

#include "report/ovreportlogging_p.h"
#include "report/template/ovzrthtmlcontent.h"

#include <QDir>

namespace {

const QLatin1String PretextTag("pretext");
const QLatin1String PosttextTag("posttext");

void appendParagraph(const QDomElement &block, const QString &role, const OvZrtHtmlContent *content)
{
    QDomElement paragraph = OvZrtObject::appendElement(block, QStringLiteral("p"));
    paragraph.setAttribute(QStringLiteral("class"), QStringLiteral("block ") + role);
    OvZrtAssembly::insertHtmlContent(paragraph, QDomNode(), content);
}

bool leavesFolder(const QString &link)
{
    // Cleaning folds inner steps up: "img/../logo.png" becomes "logo.png" and stays inside, while
    // "img/../../logo.png" becomes "../logo.png" and leaves. The slash in the last test keeps a
    // name such as "..logo.png" inside.
    const QString path = QDir::cleanPath(link);
    return QDir::isAbsolutePath(path) || path == QLatin1String("..") || path.startsWith(QLatin1String("../"));
}

} // namespace

OvZrtAssembly::OvZrtAssembly(QObject *parent)
    : OvZrtObject(parent)
    , m_pretext(new OvZrtHtmlContent(this))
    , m_posttext(new OvZrtHtmlContent(this))
{
    connect(m_pretext, &OvZrtObject::error, this, &OvZrtObject::error);
    connect(m_posttext, &OvZrtObject::error, this, &OvZrtObject::error);
}

void OvZrtAssembly::reset()
{
    OvZrtObject::reset();
    // The base class has already emptied both texts, since they are child objects.
    m_templateNode = QDomElement();
}

bool OvZrtAssembly::isNull() const
{
    return m_pretext->isNull() && m_posttext->isNull();
}

void OvZrtAssembly::setTemplate(const QDomElement &element)
{
    if (element.isNull())
        return;
    m_pretext->setTemplate(element.firstChildElement(PretextTag));
    m_posttext->setTemplate(element.firstChildElement(PosttextTag));
    m_templateNode = element;
}

QDomNode OvZrtAssembly::rewriteTemplateNode(QDomElement element)
{
    // Old children go first, so that rewriting the same element twice does not double the texts.
    clearDomElement(element);
    if (!m_pretext->isNull())
        m_pretext->rewriteTemplateNode(appendElement(element, PretextTag));
    if (!m_posttext->isNull())
        m_posttext->rewriteTemplateNode(appendElement(element, PosttextTag));
    return element;
}

const QDomElement &OvZrtAssembly::templateNode() const
{
    return m_templateNode;
}

QDomDocument OvZrtAssembly::result(QMap<QString, QImage> &images)
{
    QDomDocument document;
    QDomElement block = document.createElement(QStringLiteral("div"));
    block.setAttribute(QStringLiteral("class"), QStringLiteral("assembly"));
    document.appendChild(block);

    appendParagraph(block, PretextTag, m_pretext);
    appendParagraph(block, QStringLiteral("content"), mainContent(images));
    appendParagraph(block, PosttextTag, m_posttext);
    // Comes last because it looks through the finished block, and because an image that
    // mainContent() has stored under a linked name must be there already to keep its place.
    insertExternalReferences(block, images, templateNode().tagName());
    return document;
}

QDomElement OvZrtAssembly::insertHtmlContent(QDomElement &parent, const QDomNode &before,
                                             const OvZrtHtmlContent *content)
{
    // The paragraph of a missing main content is therefore still written, but empty.
    if (!content)
        return parent;

    QDomDocument document = parent.ownerDocument();
    const bool appends = before.isNull() || before.parentNode() != parent;
    const QList<QDomNode> nodes = content->elements();
    for (const QDomNode &node : nodes) {
        // The nodes belong to the content's document, and inserting them directly would take them
        // from there. A deep copy leaves the fragment ready for the next use.
        const QDomNode copy = document.importNode(node, true);
        if (appends)
            parent.appendChild(copy);
        else
            parent.insertBefore(copy, before);
    }
    return parent;
}

void OvZrtAssembly::insertExternalReferences(const QDomNode &node, QMap<QString, QImage> &images,
                                             const QString &templateName)
{
    const QStringList links = findExternalLinks(node);
    for (const QString &link : links) {
        if (leavesFolder(link))
            qCDebug(lcOvReport) << "the link" << link << "in" << templateName << "leaves the report's folder";
        else if (!images.contains(link))
            images.insert(link, QImage());
    }
}

#include "moc_ovzrtassembly.cpp"
