#pragma once

#include "report/ovreport_export.h"

#include <QMap>
#include <QString>

class QDomElement;

/// Remembers the attributes of a template element that still hold a variable token.
///
/// Such a text reads as no number, so an object that writes its element anew from its fields would
/// lose the token. It keeps one of these per element and calls restore() after writing.
class OVREPORT_EXPORT OvZrtTokenAttributes
{
public:
    OvZrtTokenAttributes() = default;
    /// \a element may be null.
    explicit OvZrtTokenAttributes(const QDomElement &element);

    bool isEmpty() const { return m_attributes.isEmpty(); }
    /// Sets the remembered attributes on \a element, as they were read.
    void restore(QDomElement element) const;

private:
    QMap<QString, QString> m_attributes;
};
