/*
 * Keeps the fields of a page header or footer and lays them out as three tables, one per column.
 * setTemplate() makes an OvZrtPageElementField for each "field" element and rewriteTemplateNode()
 * lets each write itself back. mainContent() hands out the laid-out columns, which layOutColumns()
 * builds from the fields and stores as the template of m_columns.
 */
#include "report/pages/ovzrtpageelement.h"

#include "core/values/ovxml.h"
#include "report/pages/ovzrtpageelementfield.h"
#include "report/pages/ovzrtpagetools_p.h"
#include "report/template/ovzrthtmlcontent.h"

#include <algorithm>

namespace {
const QLatin1String FieldTag("field");
}

OvZrtPageElement::OvZrtPageElement(QObject *parent)
    : OvZrtAssembly(parent)
    , m_columns(new OvZrtHtmlContent(this))
{
}

void OvZrtPageElement::reset()
{
    OvZrtAssembly::reset();
    // The fields are children of this object and would otherwise live as long as it does, piling
    // up with each new template. The list is cleared at once because its pointers are dangling
    // now.
    qDeleteAll(m_fields);
    m_fields.clear();
}

bool OvZrtPageElement::isNull() const
{
    // One field with a label or content is enough to make the element count; without fields
    // all_of() is true and the base class alone decides.
    return OvZrtAssembly::isNull()
           && std::all_of(m_fields.cbegin(), m_fields.cend(), [](const auto *field) { return field->isNull(); });
}

void OvZrtPageElement::setTemplate(const QDomElement &element)
{
    reset();
    if (element.isNull())
        return;
    OvZrtAssembly::setTemplate(element);

    for (const QDomElement &fieldElement : Ov::descendants(element, FieldTag)) {
        auto *field = new OvZrtPageElementField(this);
        field->setTemplate(fieldElement);
        m_fields.append(field);
    }
}

QDomNode OvZrtPageElement::rewriteTemplateNode(QDomElement element)
{
    OvZrtAssembly::rewriteTemplateNode(element);
    // QDomElement is a handle to a shared node, so what a field writes into its copy lands in the
    // element just appended here.
    for (OvZrtPageElementField *field : qAsConst(m_fields))
        field->rewriteTemplateNode(appendElement(element, FieldTag));
    return element;
}

OvZrtHtmlContent *OvZrtPageElement::mainContent(QMap<QString, QImage> &)
{
    // Null keeps three empty tables off the page.
    if (m_fields.isEmpty())
        return nullptr;
    if (m_columns->isNull())
        layOutColumns();
    return m_columns;
}

void OvZrtPageElement::layOutColumns()
{
    QDomDocument scratch;
    const QDomElement columns = scratch.createElement(QStringLiteral("div"));

    // Style sheets float the columns to the right, so the rightmost comes first.
    for (const int position : {Qt::AlignRight, Qt::AlignCenter, Qt::AlignLeft}) {
        QDomElement column = appendElement(columns, QStringLiteral("div"));
        column.setAttribute(QStringLiteral("class"),
                            QStringLiteral("field-") + OvZrtPageElementField::positionName(position));
        const QDomElement table = appendElement(column, QStringLiteral("table"));
        // The blank heading gives a column without fields a row and a cell all the same.
        appendElement(appendElement(table, QStringLiteral("tr")), QStringLiteral("th"), QStringLiteral(" "));

        // Each column goes through the whole list and picks its own fields, so these keep their
        // template order. Fields placed left, right, left give a right table with the second
        // field, a center table with none and a left table with the first and third.
        for (const OvZrtPageElementField *field : qAsConst(m_fields)) {
            if (field->position() != position)
                continue;
            const QDomElement row = appendElement(table, QStringLiteral("tr"));
            appendElement(row, QStringLiteral("td"), field->label());
            QDomElement cell = appendElement(row, QStringLiteral("td"));
            insertHtmlContent(cell, QDomNode(), field->content());
        }
    }
    m_columns->setTemplate(columns);
}

void OvZrtPageElement::createDefaultTemplate(QDomElement &element)
{
    QDomDocument document = element.ownerDocument();
    // For a "header" element the text reads "header fields will show up on every page".
    element.appendChild(
        document.createComment(QStringLiteral("%1 fields will show up on every page").arg(element.tagName())));

    // This order only decides how the new template reads; layOutColumns() sorts by the "position"
    // attribute whatever the order.
    for (const int position : {Qt::AlignLeft, Qt::AlignCenter, Qt::AlignRight}) {
        QDomElement field = appendElement(element, FieldTag);
        field.setAttribute(QStringLiteral("label"), QLatin1String(""));
        field.setAttribute(QStringLiteral("position"), OvZrtPageElementField::positionName(position));
        field.appendChild(document.createComment(QStringLiteral("add content here")));
    }
}

#include "moc_ovzrtpageelement.cpp"
