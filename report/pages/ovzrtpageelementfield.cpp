/*
 * Moves one header or footer field from its template element into a label, a column and HTML
 * content, and back into such an element. setTemplate() does not begin with reset(), so it expects
 * a fresh field, which is what OvZrtPageElement gives it.
 */
#include "report/pages/ovzrtpageelementfield.h"

#include "report/template/ovzrthtmlcontent.h"

namespace {
const QLatin1String LabelAttribute("label");
const QLatin1String PositionAttribute("position");
} // namespace

OvZrtPageElementField::OvZrtPageElementField(QObject *parent)
    : OvZrtObject(parent)
    , m_content(new OvZrtHtmlContent(this))
{
    // Errors of the content come out as the field's own, so a listener needs to know only the
    // field.
    connect(m_content, &OvZrtObject::error, this, &OvZrtObject::error);
}

void OvZrtPageElementField::reset()
{
    OvZrtObject::reset();
    m_position = Qt::AlignLeft;
    m_label.clear();
    m_tokens = {};
}

bool OvZrtPageElementField::isNull() const
{
    // The position does not count, as it shows nothing by itself.
    return m_label.isEmpty() && m_content->isNull();
}

void OvZrtPageElementField::setTemplate(const QDomElement &element)
{
    if (element.isNull())
        return;

    m_label = element.attribute(LabelAttribute);
    // Only the exact lower-case words match. "Right" or a missing attribute leaves the position as
    // it was, which is left in a new field.
    for (const int position : {Qt::AlignLeft, Qt::AlignCenter, Qt::AlignRight}) {
        if (element.attribute(PositionAttribute) == positionName(position))
            m_position = position;
    }
    m_content->setTemplate(element);
    m_tokens = OvZrtTokenAttributes(element);
}

QDomNode OvZrtPageElementField::rewriteTemplateNode(QDomElement element)
{
    if (!m_label.isEmpty())
        element.setAttribute(LabelAttribute, m_label);
    element.setAttribute(PositionAttribute, positionName(m_position));
    // Comes after the plain values, so that whatever it writes has the last word.
    m_tokens.restore(element);
    return m_content->rewriteTemplateNode(element);
}

QString OvZrtPageElementField::positionName(int position)
{
    switch (position) {
    case Qt::AlignRight:
        return QStringLiteral("right");
    case Qt::AlignCenter:
        return QStringLiteral("center");
    // Qt::AlignCenter combines two flags, so Qt::AlignHCenter alone ends here as "left".
    default:
        return QStringLiteral("left");
    }
}

#include "moc_ovzrtpageelementfield.cpp"
