#pragma once

#include "core/ovcore_export.h"

#include <QDomElement>
#include <QList>
#include <QXmlStreamReader>

class QByteArray;
class QIODevice;
class QString;

namespace Ov {

/// The deepest nesting of elements that a file the libraries read may have. No file of ours needs more; a deeper
/// one is refused as damaged before a DOM parse or a recursive walk could run out of stack on it.
constexpr int MaxXmlDepth = 64;

/// Lets a QXmlStreamReader read on past an entity that no document type declares, such as the "&nbsp;" of HTML,
/// as QDomDocument does. The entity stands for its own name.
class OVCORE_EXPORT XmlAnyEntity : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override;
};

/// The elements named \a tagName at any depth below \a root, in document order. Unlike a QDomNodeList, the result
/// does not follow later changes to the tree.
OVCORE_EXPORT QList<QDomElement> descendants(const QDomNode &root, const QString &tagName);

/// The first of descendants(), without looking any further; null if there is none.
OVCORE_EXPORT QDomElement firstDescendant(const QDomNode &root, const QString &tagName);

/// False where QDomDocument::setContent() without namespace processing would build elements nested deeper than
/// \a maxDepth, also behind a fault that it reads past and inside the entities that it expands; \a line and
/// \a column, if given, then point where the DOM puts the first element too deep. True for everything else, a
/// document that is not well-formed included: its own parser says what is wrong with it. Reads the bytes with the
/// DOM's own parser, which stops at that element, before its recursion could go any deeper.
OVCORE_EXPORT bool isWithinXmlDepth(const QByteArray &xml, int maxDepth = MaxXmlDepth, int *line = nullptr,
                                    int *column = nullptr);

/// The message for a file refused by isWithinXmlDepth(): "elements nested deeper than 64".
OVCORE_EXPORT QString xmlDepthMessage(int maxDepth = MaxXmlDepth);

/// QDomDocument::setContent() without namespace processing, after isWithinXmlDepth(): a file nested too deeply fails
/// with xmlDepthMessage() at the element too deep, and \a document stays empty.
OVCORE_EXPORT bool setXmlContent(QDomDocument &document, const QByteArray &xml, QString *errorMessage = nullptr,
                                 int *errorLine = nullptr, int *errorColumn = nullptr);

/// The same for all that \a device holds from its position on; false for a null device or one that cannot be read.
OVCORE_EXPORT bool setXmlContent(QDomDocument &document, QIODevice *device, QString *errorMessage = nullptr,
                                 int *errorLine = nullptr, int *errorColumn = nullptr);

/// \a text with every character that XML 1.0 cannot carry replaced by U+FFFD: a lone surrogate, a control character
/// other than tab, line feed and carriage return, and U+FFFE and U+FFFF. Text without any is returned as it is.
OVCORE_EXPORT QString xmlSafeText(const QString &text);

} // namespace Ov
