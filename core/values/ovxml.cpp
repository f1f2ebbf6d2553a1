#include "core/values/ovxml.h"

namespace {

/// The element that follows \a element in document order, within \a root.
QDomElement nextElement(const QDomNode &root, QDomNode element)
{
    QDomElement next = element.firstChildElement();
    for (; next.isNull() && element != root; element = element.parentNode())
        next = element.nextSiblingElement();
    return next;
}

/// The first descendant of \a root named \a tagName that comes after \a position.
QDomElement nextDescendant(const QDomNode &root, const QDomNode &position, const QString &tagName)
{
    QDomElement element = nextElement(root, position);
    while (!element.isNull() && element.tagName() != tagName)
        element = nextElement(root, element);
    return element;
}

} // namespace

QList<QDomElement> Ov::descendants(const QDomNode &root, const QString &tagName)
{
    QList<QDomElement> found;
    for (QDomElement element = firstDescendant(root, tagName); !element.isNull();
         element = nextDescendant(root, element, tagName))
        found.append(element);
    return found;
}

QDomElement Ov::firstDescendant(const QDomNode &root, const QString &tagName)
{
    return nextDescendant(root, root, tagName);
}
