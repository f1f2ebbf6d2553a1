#include "report/template/ovzrttokenattributes.h"

#include "report/template/ovzrtobject.h"

OvZrtTokenAttributes::OvZrtTokenAttributes(const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (!OvZrtObject::findVariableTokens(attribute.value()).isEmpty())
            m_attributes.insert(attribute.name(), attribute.value());
    }
}

void OvZrtTokenAttributes::restore(QDomElement element) const
{
    for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it)
        element.setAttribute(it.key(), it.value());
}
