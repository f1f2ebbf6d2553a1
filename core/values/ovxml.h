#pragma once

#include "core/ovcore_export.h"

#include <QDomElement>
#include <QList>

namespace Ov {

/// The elements named \a tagName at any depth below \a root, in document order. Unlike a QDomNodeList, the result
/// does not follow later changes to the tree.
OVCORE_EXPORT QList<QDomElement> descendants(const QDomNode &root, const QString &tagName);

/// The first of descendants(), without looking any further; null if there is none.
OVCORE_EXPORT QDomElement firstDescendant(const QDomNode &root, const QString &tagName);

} // namespace Ov
