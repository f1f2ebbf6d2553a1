#include "core/values/ovxml.h"

#include "core/values/ovfileio.h"

#include <QByteArray>
#include <QIODevice>
#include <QXmlStreamReader>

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

/// Whether XML 1.0 can carry the character \a unicode.
bool isXmlCharacter(char32_t unicode)
{
    if (unicode < 0x20)
        return unicode == 0x09 || unicode == 0x0A || unicode == 0x0D;
    if (unicode >= 0xD800 && unicode <= 0xDFFF)
        return false;
    return unicode != 0xFFFE && unicode != 0xFFFF && unicode <= 0x10FFFF;
}

} // namespace

QString Ov::XmlAnyEntity::resolveUndeclaredEntity(const QString &name)
{
    return name;
}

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

bool Ov::isWithinXmlDepth(const QByteArray &xml, int maxDepth, int *line, int *column)
{
    // Else such an entity would end the count before a deep nesting after it.
    XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setEntityResolver(&entities);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) {
                if (line)
                    *line = int(reader.lineNumber());
                if (column)
                    *column = int(reader.columnNumber());
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

QString Ov::xmlDepthMessage(int maxDepth)
{
    return QStringLiteral("elements nested deeper than %1").arg(maxDepth);
}

bool Ov::setXmlContent(QDomDocument &document, const QByteArray &xml, QString *errorMessage, int *errorLine,
                       int *errorColumn)
{
    int line = 0;
    int column = 0;
    if (!isWithinXmlDepth(xml, MaxXmlDepth, &line, &column)) {
        document.clear();
        if (errorMessage)
            *errorMessage = xmlDepthMessage();
        if (errorLine)
            *errorLine = line;
        if (errorColumn)
            *errorColumn = column;
        return false;
    }
    return document.setContent(xml, false, errorMessage, errorLine, errorColumn);
}

bool Ov::setXmlContent(QDomDocument &document, QIODevice *device, QString *errorMessage, int *errorLine,
                       int *errorColumn)
{
    if (!ensureReadable(device)) {
        document.clear();
        if (errorMessage)
            *errorMessage = device ? device->errorString() : QStringLiteral("no device");
        return false;
    }
    return setXmlContent(document, device->readAll(), errorMessage, errorLine, errorColumn);
}

QString Ov::xmlSafeText(const QString &text)
{
    const QChar *const begin = text.constData();
    const int size = text.size();
    int i = 0;
    // Most text is plain: find the first character that needs replacing before copying anything.
    for (; i < size; ++i) {
        const char16_t unit = begin[i].unicode();
        if (unit >= 0x20 && unit < 0xD800)
            continue;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(begin[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (!isXmlCharacter(unit))
            break;
    }
    if (i == size)
        return text;

    QString safe = text;
    QChar *const out = safe.data();
    for (; i < size; ++i) {
        const char16_t unit = out[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(out[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (!isXmlCharacter(unit))
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return safe;
}
