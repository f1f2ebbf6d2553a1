// QDomDocument parses with QXmlSimpleReader, which the project's cut of deprecated Qt hides; the bounds check runs that
// same reader, so this file lets it be seen.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "core/values/ovxml.h"

#include "core/values/ovfileio.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <utility>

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

/// Whether the character after a '<' makes it the start of an element, rather than of an end tag, a comment, a
/// declaration or a processing instruction.
bool startsElement(QChar next)
{
    return next != QLatin1Char('/') && next != QLatin1Char('!') && next != QLatin1Char('?');
}

/// What the reader is about to build, charged as it reads, and the first bound that the document goes past.
class Budget
{
public:
    Budget(qint64 volume, int maxDepth)
        : m_volume(volume)
        , m_maxDepth(maxDepth)
    {
    }

    const std::optional<Ov::XmlExcess> &excess() const { return m_excess; }
    void setLocator(QXmlLocator *locator) { m_locator = locator; }

    /// False, and the excess kept as \a bound, once \a volume more characters go past the volume of the document.
    bool charge(qint64 volume, Ov::XmlExcess::Bound bound = Ov::XmlExcess::Volume)
    {
        m_spent += volume;
        return m_spent <= m_volume || exceed(bound, m_volume);
    }

    /// False, and the excess kept, where \a count goes past \a limit.
    bool count(Ov::XmlExcess::Bound bound, qint64 count, qint64 limit)
    {
        return count <= limit || exceed(bound, limit);
    }

    bool enter() { return count(Ov::XmlExcess::Depth, ++m_depth, m_maxDepth); }
    void leave() { --m_depth; }

    bool declare() { return count(Ov::XmlExcess::Declarations, ++m_declarations, Ov::MaxXmlDeclarations); }

    /// Keeps the text of the entity \a name, "%name" for a parameter entity, for the references to it.
    void defineEntity(const QString &name, const QString &text)
    {
        // As for the reader, the first definition holds.
        if (m_texts.contains(name))
            return;
        m_texts.insert(name, text);
        m_longestName = std::max(m_longestName, name.size());
        // An entity charged before as referring to this one, then undefined, builds more now.
        if (m_undefined.remove(name))
            m_volumes.clear();
    }

    /// The longest name of an entity defined so far; a reference to a longer name cannot be to one.
    int longestName() const { return m_longestName; }

    /// What a reference to \a name builds: nothing beyond the reference itself for an entity that none defines, else
    /// its text with the entities that the text refers to, each as often as it does.
    qint64 referenceVolume(const QString &name)
    {
        const auto text = m_texts.constFind(name);
        if (text == m_texts.cend()) {
            m_undefined.insert(name);
            return 0;
        }
        const auto known = m_volumes.constFind(name);
        if (known != m_volumes.cend())
            return *known;
        // An entity that refers to itself, at any remove, is one that the reader refuses; a reference to it must
        // not be charged before then as if it built nothing.
        m_volumes.insert(name, RecursiveVolume);
        const qint64 volume = std::min(textVolume(*text), RecursiveVolume);
        m_volumes.insert(name, volume);
        return volume;
    }

private:
    /// More than any document may build, yet far from the largest count.
    static constexpr qint64 RecursiveVolume = qint64(1) << 50;

    /// What the DOM builds of \a text, as an entity holds it: characters, elements and the entities it refers to.
    qint64 textVolume(const QString &text)
    {
        qint64 volume = text.size();
        for (int i = 0; i < text.size() && volume < RecursiveVolume; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('<') && i + 1 < text.size() && startsElement(text.at(i + 1))) {
                volume += Ov::XmlElementVolume;
            } else if (c == QLatin1Char('&')) {
                const int end = text.indexOf(QLatin1Char(';'), i + 1);
                if (end > i + 1 && end - i - 1 <= m_longestName)
                    volume += referenceVolume(text.mid(i + 1, end - i - 1));
            }
        }
        return volume;
    }

    bool exceed(Ov::XmlExcess::Bound bound, qint64 limit)
    {
        if (!m_excess) {
            m_excess = Ov::XmlExcess{bound, limit, 0, 0};
            if (m_locator) {
                m_excess->line = m_locator->lineNumber();
                m_excess->column = m_locator->columnNumber();
            }
        }
        return false;
    }

    const qint64 m_volume;
    const int m_maxDepth;
    QXmlLocator *m_locator = nullptr;
    qint64 m_spent = 0;
    int m_depth = 0;
    int m_declarations = 0;
    QHash<QString, QString> m_texts;
    QHash<QString, qint64> m_volumes;
    QSet<QString> m_undefined; // names referred to in the texts of entities, not defined then
    int m_longestName = 0;
    std::optional<Ov::XmlExcess> m_excess;
};

/// Hands the reader the characters of a document and charges each to the budget, with what the elements it opens
/// and the entities it refers to will build; ends the document at the character that goes past the budget, so
/// that the reader does not build it. The reader takes all of its input through next(), the text of an entity
/// not: that it reads from its own copy, so a reference is charged when its ';' comes in.
class ChargedInput : public QXmlInputSource
{
public:
    ChargedInput(QIODevice *device, Budget &budget)
        : QXmlInputSource(device)
        , m_budget(budget)
    {
    }

    QChar next() override
    {
        if (m_budget.excess())
            return EndOfDocument;
        const QChar c = QXmlInputSource::next();
        if (c == EndOfData || c == EndOfDocument)
            return c;
        return charge(c) ? c : EndOfDocument;
    }

private:
    bool charge(QChar c)
    {
        qint64 volume = 1;
        if (m_afterAngle && startsElement(c))
            volume += Ov::XmlElementVolume;
        m_afterAngle = c == QLatin1Char('<');

        if (m_inReference) {
            if (c == QLatin1Char(';')) {
                m_inReference = false;
                volume += m_budget.referenceVolume(m_reference);
            } else if (m_reference.size() < m_budget.longestName() && !endsName(c)) {
                m_reference += c;
            } else {
                m_inReference = false;
            }
        }
        if (c == QLatin1Char('&') || c == QLatin1Char('%')) {
            m_inReference = true;
            // A parameter entity is defined, and so looked up, under its name with the '%'.
            m_reference = c == QLatin1Char('%') ? QStringLiteral("%") : QString();
        }
        return m_budget.charge(volume);
    }

    /// Whether \a c ends a name before its ';': then the text was no reference.
    static bool endsName(QChar c)
    {
        return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('&') || c == QLatin1Char('%')
               || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('>');
    }

    Budget &m_budget;
    bool m_afterAngle = false;
    bool m_inReference = false;
    QString m_reference;
};

/// An attribute that the document type gives an element by default, and what it counts for each time it does.
struct DefaultAttribute
{
    QString name;
    qint64 volume = 0;
};

/// The attributes that a QXmlStreamReader gives by default to each of \a elements, none of which is empty, in reading
/// \a xml. It reads the document type of \a xml and then one empty tag of each element after it, so that the defaults
/// are the reader's own: in its decoding, with the entities of their values expanded and the first of namesakes.
QHash<QString, QVector<DefaultAttribute>> streamedDefaults(const QByteArray &xml, const QStringList &elements)
{
    // As far as the readers that take an undeclared entity, such as one in a default, for its name.
    Ov::XmlAnyEntity anyEntity;
    QXmlStreamReader prolog(xml);
    prolog.setEntityResolver(&anyEntity);
    while (!prolog.atEnd() && prolog.readNext() != QXmlStreamReader::DTD) {
        if (prolog.tokenType() == QXmlStreamReader::StartElement)
            return {};
    }
    if (prolog.tokenType() != QXmlStreamReader::DTD)
        return {};

    const QString root = elements.first();
    QString probe = prolog.text() + QLatin1Char('<') + root + QLatin1Char('>');
    for (const QString &element : elements)
        probe += QLatin1Char('<') + element + QLatin1String("/>");
    probe += QLatin1String("</") + root + QLatin1Char('>');

    QXmlStreamReader reader(probe);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&anyEntity);
    QHash<QString, QVector<DefaultAttribute>> defaults;
    bool inRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!std::exchange(inRoot, true))
            continue;
        QVector<DefaultAttribute> given;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            if (attribute.isDefault())
                given.append(
                    {attribute.qualifiedName().toString(),
                     attribute.qualifiedName().size() + attribute.value().size() + Ov::XmlDefaultAttributeVolume});
        }
        if (!given.isEmpty())
            defaults.insert(reader.qualifiedName().toString(), given);
    }
    return defaults;
}

/// Follows the elements, attributes and declarations that QDomDocument builds while the reader reads, and stops the
/// reader at the first that goes past a bound, before it reads any further. Everything else it takes, as the DOM's
/// own handler does with all that the reader hands on, so that the reader goes at least as far as under the DOM.
/// An element also counts for the attributes that its document type gives it by default: the DOM leaves them out, a
/// QXmlStreamReader of the same bytes adds them.
class DomLimits : public QXmlDefaultHandler
{
public:
    DomLimits(Budget &budget, const QByteArray &xml)
        : m_budget(budget)
        , m_xml(xml)
    {
    }

    void setDocumentLocator(QXmlLocator *locator) override { m_budget.setLocator(locator); }

    bool startElement(const QString &, const QString &, const QString &name, const QXmlAttributes &attributes) override
    {
        if (!m_budget.count(Ov::XmlExcess::Attributes, attributes.count(), Ov::MaxXmlAttributes))
            return false;
        // The document type is whole by the first element.
        if (!std::exchange(m_defaultsKnown, true) && !m_attributeOwners.isEmpty())
            m_defaults = streamedDefaults(m_xml, m_attributeOwners);
        // A stream reader looks at every attribute that the document type declares at every start tag.
        qint64 volume = m_attributeDeclarations;
        int count = attributes.count();
        if (const auto defaults = m_defaults.constFind(name); defaults != m_defaults.cend()) {
            QSet<QString> given;
            for (int i = 0; i < attributes.count(); ++i)
                given.insert(attributes.qName(i));
            for (const DefaultAttribute &attribute : *defaults) {
                if (!given.contains(attribute.name)) {
                    ++count;
                    volume += attribute.volume;
                }
            }
        }
        return m_budget.count(Ov::XmlExcess::Attributes, count, Ov::MaxXmlAttributes)
               && m_budget.charge(volume, Ov::XmlExcess::DeclaredAttributes) && m_budget.enter();
    }

    bool endElement(const QString &, const QString &, const QString &) override
    {
        m_budget.leave();
        return true;
    }

    bool internalEntityDecl(const QString &name, const QString &value) override
    {
        m_budget.defineEntity(name, value);
        return m_budget.declare();
    }
    bool externalEntityDecl(const QString &, const QString &, const QString &) override { return m_budget.declare(); }
    bool attributeDecl(const QString &element, const QString &, const QString &, const QString &,
                       const QString &) override
    {
        // The DOM's reader names the attribute, but not its default.
        ++m_attributeDeclarations;
        if (!m_attributeOwners.contains(element))
            m_attributeOwners.append(element);
        return m_budget.declare();
    }
    bool notationDecl(const QString &, const QString &, const QString &) override { return m_budget.declare(); }
    bool unparsedEntityDecl(const QString &, const QString &, const QString &, const QString &) override
    {
        return m_budget.declare();
    }

private:
    Budget &m_budget;
    const QByteArray &m_xml;
    int m_attributeDeclarations = 0;
    QStringList m_attributeOwners; // the elements that the document type declares attributes of
    bool m_defaultsKnown = false;
    QHash<QString, QVector<DefaultAttribute>> m_defaults;
};

/// Reads \a xml as QDomDocument::setContent() reads it without namespace processing: from a buffer, with the reader
/// features that it sets and a handler that keeps to \a budget in each of the places where it puts its own.
void readAsTheDomReads(const QByteArray &xml, Budget &budget)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    ChargedInput source(&buffer, budget);
    DomLimits handler(budget, xml);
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

QString Ov::XmlExcess::message() const
{
    switch (bound) {
    case Depth:
        return xmlDepthMessage(int(limit));
    case Volume:
        return QStringLiteral("entities that expand past %1 characters").arg(limit);
    case Attributes:
        return QStringLiteral("an element with more than %1 attributes").arg(limit);
    case Declarations:
        return QStringLiteral("a document type with more than %1 declarations").arg(limit);
    case DeclaredAttributes:
        return QStringLiteral("declared attributes that build past %1 characters").arg(limit);
    }
    return {};
}

std::optional<Ov::XmlExcess> Ov::findXmlExcess(const QByteArray &xml, int maxDepth)
{
    // A parser of its own would read some faults, encodings or entities otherwise than the DOM does, and so let
    // through a nesting or a volume that the DOM builds behind them, or refuse a file that it reads well.
    Budget budget(std::max(MinXmlBuildVolume, MaxXmlBuildRatio * xml.size()), maxDepth);
    readAsTheDomReads(xml, budget);
    return budget.excess();
}

bool Ov::isWithinXmlDepth(const QByteArray &xml, int maxDepth, int *line, int *column)
{
    const std::optional<XmlExcess> excess = findXmlExcess(xml, maxDepth);
    if (!excess)
        return true;
    if (line)
        *line = excess->line;
    if (column)
        *column = excess->column;
    return false;
}

bool Ov::refuseDeclaredEntities(QXmlStreamReader &reader)
{
    if (reader.tokenType() != QXmlStreamReader::DTD || reader.entityDeclarations().isEmpty())
        return false;
    reader.raiseError(QStringLiteral("a document type that declares entities"));
    return true;
}

QString Ov::xmlDepthMessage(int maxDepth)
{
    return QStringLiteral("elements nested deeper than %1").arg(maxDepth);
}

bool Ov::setXmlContent(QDomDocument &document, const QByteArray &xml, QString *errorMessage, int *errorLine,
                       int *errorColumn)
{
    if (const std::optional<XmlExcess> excess = findXmlExcess(xml)) {
        document.clear();
        if (errorMessage)
            *errorMessage = excess->message();
        if (errorLine)
            *errorLine = excess->line;
        if (errorColumn)
            *errorColumn = excess->column;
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
