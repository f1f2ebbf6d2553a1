#include "core/values/ovxml.h"

#include "core/values/ovfileio.h"

#include <QByteArray>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>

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

/// How deep the elements of \a xml nest at the most, told by their brackets alone, for text that the stream reader
/// gave up on. Comments, CDATA sections, declarations and instructions are skipped; the NUL bytes of UTF-16 are
/// left out first.
int roughDepth(QByteArray xml)
{
    xml.replace('\0', QByteArray());
    const auto skipTo = [&xml](int from, const char *end) {
        const int found = xml.indexOf(end, from);
        return found < 0 ? xml.size() : found + int(qstrlen(end));
    };
    int depth = 0;
    int deepest = 0;
    for (int at = xml.indexOf('<'); at >= 0 && at + 1 < xml.size(); at = xml.indexOf('<', at)) {
        const char next = xml.at(at + 1);
        if (xml.mid(at, 4) == "<!--")
            at = skipTo(at + 4, "-->");
        else if (xml.mid(at, 9) == "<![CDATA[")
            at = skipTo(at + 9, "]]>");
        else if (next == '?' || next == '!')
            at = skipTo(at + 2, ">");
        else if (next == '/')
            --depth, at += 2;
        else {
            const int end = skipTo(at + 1, ">");
            if (xml.at(end - 2) != '/')
                deepest = std::max(deepest, ++depth);
            at = end;
        }
    }
    return deepest;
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
    // The DOM parser takes undeclared entities and prefixes, so the count must read on past them to a deep
    // nesting behind them.
    XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setEntityResolver(&entities);
    reader.setNamespaceProcessing(false);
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
    // A cut document ends where it ends; on any other fault the DOM parser may still read on, so the brackets
    // of the rest are counted.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError
        && roughDepth(xml) > maxDepth) {
        if (line)
            *line = int(reader.lineNumber());
        if (column)
            *column = int(reader.columnNumber());
        return false;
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
