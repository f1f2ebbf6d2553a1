/*
 * Reads the limit checks of a page from a template, writes them back and gathers their results
 * into one piece of content. Each "limit" element becomes a check owned by the page, and most
 * other methods loop over that list, so setTemplate() has to come first. updateContent() then lets
 * the checks write into a common element and image map, and mainContent() hands out both.
 */
#include "report/limits/ovzrtlimitpage.h"

#include "core/recording/replay/ovreplayprocessor.h"
#include "core/values/ovxml.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "report/limits/ovzrtlimit.h"
#include "report/pages/ovzrtpagetools_p.h"
#include "report/template/ovzrthtmlcontent.h"

OvZrtLimitPage::OvZrtLimitPage(QObject *parent)
    : OvZrtPage(parent)
    , m_content(new OvZrtHtmlContent(this))
{
}

void OvZrtLimitPage::reset()
{
    OvZrtPage::reset();
    // The member is emptied before the checks are deleted, so m_limits holds no dangling pointer
    // while their destructors run.
    qDeleteAll(std::exchange(m_limits, {}));
}

bool OvZrtLimitPage::isNull() const
{
    return OvZrtPage::isNull() && m_limits.isEmpty();
}

void OvZrtLimitPage::setTemplate(const QDomElement &element)
{
    OvZrtPage::setTemplate(element);
    for (const QDomElement &limitElement : Ov::descendants(element, QStringLiteral("limit"))) {
        auto *limit = new OvZrtLimit(this);
        // Connected before the template is read, so that an error found while reading already
        // reaches the page's own signal.
        connect(limit, &OvZrtObject::error, this, &OvZrtObject::error);
        limit->setTemplate(limitElement);
        m_limits.append(limit);
    }
}

QDomNode OvZrtLimitPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtPage::rewriteTemplateNode(element);
    for (OvZrtLimit *limit : qAsConst(m_limits)) {
        if (!limit->isNull())
            limit->rewriteTemplateNode(appendElement(element, QStringLiteral("limit")));
    }
    return element;
}

bool OvZrtLimitPage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    auto *limitScene = qobject_cast<OvGraphicsLimitScene *>(scene);
    if (!limitScene)
        return false;

    appendElement(page, QStringLiteral("title"), scene->name());
    QDomElement limit = appendElement(page, QStringLiteral("limit"));
    OvZrtLimit::createTemplateFromScene(limitScene, limit);
    return true;
}

void OvZrtLimitPage::setProcessor(OvReplayProcessor *processor)
{
    for (OvZrtLimit *limit : qAsConst(m_limits))
        limit->setProcessor(processor);
}

int OvZrtLimitPage::reserveImageNumbers(int first)
{
    m_firstImageNumber = first;
    // Returns the first number that is still free: with first = 10 and three checks it is 13. The
    // count comes from m_limits, so the template must have been read before.
    return first + m_limits.size();
}

void OvZrtLimitPage::updateContent()
{
    QDomDocument document;
    QDomElement div = document.createElement(QStringLiteral("div"));
    m_images.clear();
    for (OvZrtLimit *limit : qAsConst(m_limits))
        limit->updateContent(div, m_images, m_firstImageNumber);
    m_content->setTemplate(div);
}

OvZrtHtmlContent *OvZrtLimitPage::mainContent(QMap<QString, QImage> &images)
{
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        // An image that the caller already holds under the same key stays; the page does not
        // replace it.
        if (!images.contains(it.key()))
            images.insert(it.key(), it.value());
    }
    return m_content;
}

#include "moc_ovzrtlimitpage.cpp"
