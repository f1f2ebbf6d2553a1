/*
 * Loads an XML report template, splits it among the head, header, footer and page objects, and
 * writes it back. When values are given, loading parses twice: the first pass finds the variables,
 * then their tokens are replaced in the raw bytes and the result is parsed again. setTemplate()
 * hands the elements under the root to the parts. Saving goes the other way:
 * updateVariableDefinitions() runs first, and rewriteTemplateNode() places missing parts after the
 * node it returns. QDom handles share their nodes, so an edit through an element changes
 * m_template itself.
 */
#include "report/document/ovzrtdocument.h"

#include "core/values/ovfileio.h"
#include "core/values/ovxml.h"
#include "report/document/ovzrtxmlwriter_p.h"
#include "report/ovreportlogging_p.h"
#include "report/pages/ovzrtpageelement.h"
#include "report/template/ovzrthtmlcontent.h"

#include <QIODevice>
#include <QTimer>
#include <QVariant>

#include <utility>

namespace {

constexpr int ProgressIntervalMsecs = 200;
constexpr char RewoundProperty[] = "seeked";

const QLatin1String HeadTag("head");
const QLatin1String HeaderTag("header");
const QLatin1String FooterTag("footer");
const QLatin1String VariableTag("variable");
const QLatin1String NameAttribute("name");
const QLatin1String DefaultAttribute("default");

/// The first child \a tag of \a root; if there is none, a new one after \a anchor.
QDomElement findOrInsert(QDomElement root, const QString &tag, const QDomNode &anchor)
{
    QDomElement element = root.firstChildElement(tag);
    if (element.isNull()) {
        element = root.ownerDocument().createElement(tag);
        // The anchor must be a direct child of root, or null, in which case Qt appends the new
        // element as the last child.
        root.insertAfter(element, anchor);
    }
    return element;
}

} // namespace

OvZrtDocument::OvZrtDocument(QObject *parent)
    : OvZrtObject(parent)
    , m_header(new OvZrtPageElement(this))
    , m_footer(new OvZrtPageElement(this))
    , m_head(new OvZrtHtmlContent(this))
    , m_progressTimer(new QTimer(this))
{
    registerDefaultPageClasses();

    connect(m_header, &OvZrtObject::error, this, &OvZrtObject::error);
    connect(m_footer, &OvZrtObject::error, this, &OvZrtObject::error);
    connect(m_head, &OvZrtObject::error, this, &OvZrtObject::error);

    m_progressTimer->setInterval(ProgressIntervalMsecs);
    connect(m_progressTimer, &QTimer::timeout, this, &OvZrtDocument::emitProgress);
}

OvZrtDocument::~OvZrtDocument()
{
    abandonRun();
}

void OvZrtDocument::reset()
{
    cancelProcessing();
    OvZrtObject::reset();
    // The member is emptied before the objects are deleted, so code that runs during a delete
    // finds no dangling pointers in it.
    qDeleteAll(std::exchange(m_pages, {}));
    qDeleteAll(std::exchange(m_variables, {}));
    m_template.clear();
    m_attributeOrder.clear();
}

bool OvZrtDocument::isNull() const
{
    // A root element without children counts as null too, although saveTemplateDocument() would
    // still write it.
    return !m_template.documentElement().hasChildNodes();
}

QMap<QString, OvZrtVariable> OvZrtDocument::variables() const
{
    QMap<QString, OvZrtVariable> copies;
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        copies.insert(it.key(), *it.value());
    return copies;
}

// Loading

bool OvZrtDocument::loadTemplateDocument(QIODevice *device, QMap<QString, QString> values)
{
    // Comes before any reading, so even a load that fails ends the current run.
    cancelProcessing();

    const QByteArray bytes = readTemplate(device);
    QDomDocument parsed;
    // Empty bytes need no message here, as readTemplate() has already emitted one.
    if (bytes.isEmpty() || !parse(bytes, parsed, tr("Error parsing template document on line %1, column %2: %3")))
        return false;

    // The new variables go in before the second pass because substituteVariables() works on
    // m_variables; the previous ones are kept until that pass has succeeded.
    Variables outdated = std::exchange(m_variables, detectVariables(bytes, parsed));
    const bool loaded = values.isEmpty()
                        || parse(substituteVariables(bytes, values), parsed,
                                 tr("Error parsing template (pass 2) document on line %1, column %2: %3"));
    // A template that stays needs its own variables: they are saved with it.
    if (!loaded && !m_template.isNull())
        m_variables.swap(outdated);
    // After the swap this deletes the rejected new variables, otherwise the previous ones.
    qDeleteAll(outdated);
    if (!loaded)
        return false;

    m_template = parsed;
    // Taken from the bytes as read, before substitution, so markup inside the values has no
    // influence on the order.
    m_attributeOrder = OvZrtXmlWriter::attributeOrder(bytes);
    OvZrtXmlWriter::setCommonAttributeOrder(m_attributeOrder);
    setTemplate(m_template.documentElement());
    return true;
}

QByteArray OvZrtDocument::readTemplate(QIODevice *device)
{
    if (!Ov::ensureReadable(device)) {
        Q_EMIT error(tr("Could not read template document"));
        return {};
    }

    QByteArray bytes = device->readAll();
    // A device left at its end by an earlier load yields nothing, so it is rewound and marked. If
    // one open file is loaded three times, the first load reads it, the second rewinds it, and the
    // third finds the mark and reports an empty document. Sequential devices cannot seek and are
    // left alone.
    if (bytes.isEmpty() && !device->isSequential() && !device->property(RewoundProperty).toBool()) {
        device->seek(0);
        device->setProperty(RewoundProperty, true);
        bytes = device->readAll();
    }
    if (bytes.isEmpty())
        Q_EMIT error(tr("Template document is empty"));
    return bytes;
}

bool OvZrtDocument::parse(const QByteArray &bytes, QDomDocument &document, const QString &errorPattern)
{
    QString message;
    int line = 0;
    int column = 0;
    if (Ov::setXmlContent(document, bytes, &message, &line, &column))
        return true;
    // One arg() call with three strings fills all places at once, so a "%1" inside the parser's
    // message stays as it is.
    Q_EMIT error(errorPattern.arg(QString::number(line), QString::number(column), message));
    return false;
}

OvZrtDocument::Variables OvZrtDocument::detectVariables(const QByteArray &bytes, const QDomDocument &document)
{
    Variables variables;
    const QStringList tokens = findVariableTokens(QString::fromUtf8(bytes.constData()));
    for (const QString &token : tokens)
        newVariable(token, variables);

    // Definitions come after the tokens, so a variable that is both used and defined keeps its one
    // object and gains the default and description. A definition without a token adds a variable,
    // and of two definitions with the same name the later wins.
    for (QDomElement definition = document.documentElement().firstChildElement(VariableTag); !definition.isNull();
         definition = definition.nextSiblingElement(VariableTag)) {
        const QString name = definition.attribute(NameAttribute);
        OvZrtVariable *variable = variables.contains(name) ? variables.value(name) : newVariable(name, variables);
        variable->setValue(definition.attribute(DefaultAttribute));
        variable->setDescription(definition.text());
        variable->setDefinedInTemplate(true);
    }
    return variables;
}

OvZrtVariable *OvZrtDocument::newVariable(const QString &name, Variables &variables)
{
    return *variables.insert(name, OvZrtVariable::createVariable(name, this));
}

QByteArray OvZrtDocument::substituteVariables(const QByteArray &bytes, QMap<QString, QString> values)
{
    QByteArray substituted = bytes;
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it) {
        OvZrtVariable *variable = it.value();
        // Most often a misspelt name, or a variable that the host did not create.
        if (!values.contains(it.key()) && !variable->isDefinedInTemplate())
            qCWarning(lcOvReport, "no value for the template's token %%%s%%", qUtf8Printable(it.key()));
        // A given value wins over the default. It stays in the variable, so a later save writes it
        // as the default of a defined variable.
        variable->setValue(values.value(it.key(), variable->value()));
        const QByteArray token = '%' + it.key().toLatin1() + '%';
        // Replacement is textual and unescaped, which lets a value bring markup, but the result
        // must still parse. It runs in key order on the growing text: if "#A" has the value
        // "%#B%", the later turn of "#B" replaces that too.
        substituted.replace(token, variable->value().toUtf8());
    }
    return substituted;
}

void OvZrtDocument::setTemplate(const QDomElement &root)
{
    // Ends the run while the pages it feeds still exist; they are deleted below.
    cancelProcessing();
    m_header->setTemplate(root.firstChildElement(HeaderTag));
    m_footer->setTemplate(root.firstChildElement(FooterTag));
    m_head->setTemplate(root.firstChildElement(HeadTag));

    qDeleteAll(std::exchange(m_pages, {}));
    m_pages = setupPages(root);
}

QList<OvZrtPage *> OvZrtDocument::setupPages(const QDomElement &root)
{
    QList<OvZrtPage *> pages;
    for (QDomElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        const QString tag = element.tagName();
        const auto createPage = m_pageBuilders.value(tag);
        if (!createPage) {
            // An unknown tag has a null builder. Only names ending in "page" are reported, so
            // "variable" or "head" passes silently while an unregistered "xpage" gives an error.
            if (tag.endsWith(QLatin1String("page")))
                Q_EMIT error(tr("No page handler registered for tag %1").arg(tag));
            continue;
        }

        OvZrtPage *page = createPage(this);
        // createPageObject() returns null when the registered class is not an OvZrtPage.
        if (!page) {
            Q_EMIT error(tr("Could not Initialize page object for %1").arg(tag));
            continue;
        }
        // Connected before setTemplate() so that errors emitted while the page takes its element
        // are passed on.
        connect(page, &OvZrtObject::error, this, &OvZrtObject::error);
        page->setTemplate(element);
        page->setHeader(m_header);
        page->setFooter(m_footer);
        pages.append(page);
    }
    return pages;
}

// Saving

bool OvZrtDocument::saveTemplateDocument(QIODevice *device)
{
    if (m_template.documentElement().isNull()) {
        Q_EMIT error(tr("Cannot save empty template document"));
        return false;
    }

    if (Ov::ensureWritable(device)) {
        // Changes m_template in memory before anything is written, so the update stays even if the
        // write fails.
        rewriteTemplateNode(updateVariableDefinitions().toElement());
        const QByteArray bytes = OvZrtXmlWriter::write(m_template, m_attributeOrder);
        // A short write counts as a failure, and flushing brings out errors that buffering would
        // hide until later.
        if (device->write(bytes) == bytes.size() && Ov::flushDevice(device))
            return true;
    }
    Q_EMIT error(tr("Could not save template document"));
    return false;
}

QDomNode OvZrtDocument::updateVariableDefinitions()
{
    QDomElement root = m_template.documentElement();
    // Searches from the start each time, because a removed element no longer leads to its next
    // sibling.
    for (QDomElement old; !(old = root.firstChildElement(VariableTag)).isNull();)
        root.removeChild(old);

    const QDomElement anchor = root.firstChildElement();
    QDomNode last;
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it) {
        const OvZrtVariable &variable = *it.value();
        // Variables known only from a token get no definition.
        if (!variable.isDefinedInTemplate())
            continue;

        QDomElement definition = m_template.createElement(VariableTag);
        definition.setAttribute(NameAttribute, it.key());
        if (!variable.value().isEmpty())
            definition.setAttribute(DefaultAttribute, variable.value());
        if (!variable.description().isEmpty())
            definition.appendChild(m_template.createTextNode(variable.description()));
        // The first definition goes before the first remaining element, the others after one
        // another, which keeps key order: "#A" and "#B" before a head give "#A", "#B", head. In an
        // empty root the anchor is null and Qt inserts the first one as first child.
        last = last.isNull() ? root.insertBefore(definition, anchor) : root.insertAfter(definition, last);
    }
    return last.isNull() ? QDomNode(anchor) : last;
}

QDomNode OvZrtDocument::rewriteTemplateNode(QDomElement anchor)
{
    const QDomElement root = m_template.documentElement();
    // Each part returns the node after which the next missing one is inserted; elements that exist
    // already stay where they are.
    QDomNode last = anchor;
    last = m_head->rewriteTemplateNode(findOrInsert(root, HeadTag, last));
    last = m_header->rewriteTemplateNode(findOrInsert(root, HeaderTag, last));
    last = m_footer->rewriteTemplateNode(findOrInsert(root, FooterTag, last));
    for (OvZrtPage *page : qAsConst(m_pages)) {
        const QDomElement own = page->templateNode();
        // A page with its own element must use that one: pages can share a tag, and a search by
        // tag would find the first element for all of them.
        last = page->rewriteTemplateNode(own.isNull() ? findOrInsert(root, page->defaultTagName(), last) : own);
    }
    return last;
}

QByteArray OvZrtDocument::toXml(const QDomDocument &document)
{
    return OvZrtXmlWriter::write(document);
}

#include "moc_ovzrtdocument.cpp"
