#pragma once

#include <QDomElement>
#include <QList>

/// The child elements of \a parent, or only those called \a tag. The list outlasts changes to \a parent.
inline QList<QDomElement> childElements(const QDomElement &parent, const QString &tag = QString())
{
    QList<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        children.append(child);
    return children;
}
