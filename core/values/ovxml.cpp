// QDomDocument parses with QXmlSimpleReader, which the project's cut of deprecated Qt hides; the depth check runs that
// same reader, so this file lets it be seen.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "core/values/ovxml.h"

#include "core/values/ovfileio.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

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

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

/// Follows the elements that QDomDocument builds while the reader reads, and stops the reader at the first one nested
/// deeper than the bound, before it reads that element's content. Everything else it takes, as the DOM's own handler
/// does with all that the reader hands on, so that the reader goes at least as far as under the DOM.
class DomDepthLimit : public QXmlDefaultHandler
{
public:
    explicit DomDepthLimit(int maxDepth)
        : m_maxDepth(maxDepth)
    {
    }

    bool isTooDeep() const { return m_tooDeep; }
    int line() const { return m_line; }
    int column() const { return m_column; }

    void setDocumentLocator(QXmlLocator *locator) override { m_locator = locator; }

    bool startElement(const QString &, const QString &, const QString &, const QXmlAttributes &) override
    {
        if (++m_depth <= m_maxDepth)
            return true;
        m_tooDeep = true;
        if (m_locator) {
            m_line = m_locator->lineNumber();
            m_column = m_locator->columnNumber();
        }
        return false;
    }

    bool endElement(const QString &, const QString &, const QString &) override
    {
        --m_depth;
        return true;
    }

private:
    const int m_maxDepth;
    QXmlLocator *m_locator = nullptr;
    int m_depth = 0;
    bool m_tooDeep = false;
    int m_line = 0;
    int m_column = 0;
};

/// Reads \a xml as QDomDocument::setContent() reads it without namespace processing: from a buffer, with the reader
/// features that it sets and \a handler in each of the places where it puts its own.
void readAsTheDomReads(const QByteArray &xml, DomDepthLimit &handler)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    QXmlInputSource source(&buffer);
    QXmlSimpleReader reader;
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), false);
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    reader.setLexicalHandler(&handler);
    reader.setDeclHandler(&handler);
    reader.setDTDHandler(&handler);
    reader.parse(&source);
}

QT_WARNING_POP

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
    // A parser of its own would read some faults, encodings or entities otherwise than the DOM does, and so let
    // through a nesting that the DOM builds behind them, or refuse a file that it reads well.
    DomDepthLimit limit(maxDepth);
    readAsTheDomReads(xml, limit);
    if (!limit.isTooDeep())
        return true;
    if (line)
        *line = limit.line();
    if (column)
        *column = limit.column();
    return false;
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
