/*
 * Picks out the attributes whose value has two or more percent signs, so "%AB%" is kept and "50%"
 * is not.
 */
#include "report/template/ovzrttokenattributes.h"

#include <QDomElement>

OvZrtTokenAttributes::OvZrtTokenAttributes(const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // A "variable" element can give a token any name.
        if (attribute.value().count(QLatin1Char('%')) >= 2)
            m_attributes.insert(attribute.name(), attribute.value());
    }
}

void OvZrtTokenAttributes::restore(QDomElement element) const
{
    // Overwrites what the object has just written under these names and leaves other attributes
    // alone.
    for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it)
        element.setAttribute(it.key(), it.value());
}
