// Loads a report template with its pages and saves it three times, loading what was saved each time: from the first
// save on, the bytes must stay the same. The input is taken both as a template and as a recipe for one with the shapes
// that raw bytes seldom make: processing instructions, comments and references in text, carriage returns and blanks
// in text, sections and attributes, empty tags, repeated tags and nesting. The recipe also builds the same tree in
// code, with what no file can hold, and writes it: every file written must be well-formed, its text and attributes
// must read back as they were given, to the loader and to a reader that keeps to the line-end rule of XML, the text
// of an element also to a reader that keeps every character, and what is read back must write the same bytes again.

#include "core/values/ovxml.h"
#include "report/document/ovzrtdocument.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using OvFuzz::require;

/// Whether \a xml reads to its end. Like the loader, the reader takes entities that nothing declares,
/// such as the "&nbsp;" of HTML.
bool isWellFormed(const QByteArray &xml)
{
    Ov::XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&entities);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

/// \a xml with the attributes of each element in reverse order: a template that orders them otherwise.
QByteArray withAttributesReversed(const QByteArray &xml)
{
    Ov::XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&entities);
    QByteArray reversed;
    QXmlStreamWriter writer(&reversed);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
        if (!reader.isStartElement()) {
            writer.writeCurrentToken(reader);
            continue;
        }
        writer.writeStartElement(reader.qualifiedName().toString());
        const QXmlStreamAttributes attributes = reader.attributes();
        for (auto attribute = attributes.crbegin(); attribute != attributes.crend(); ++attribute)
            writer.writeAttribute(attribute->qualifiedName().toString(), attribute->value().toString());
    }
    return reversed;
}

QString withLineFeeds(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

/// \a xml as the loader reads it.
QDomDocument parsed(const QByteArray &xml)
{
    QDomDocument document;
    require(Ov::setXmlContent(document, xml), "a written file loads");
    return document;
}

/// \a xml as a reader that keeps to the line-end rule of XML reads it, as browsers do and the loader does not: a
/// carriage return, alone or before a line feed, is a line feed.
QDomDocument parsedWithLineFeeds(QByteArray xml)
{
    return parsed(xml.replace("\r\n", "\n").replace('\r', '\n'));
}

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

enum class Blanks { AsGiven, WithLineFeeds };

/// What of \a node must read back: of every element its name, its attributes by name and each run of text and
/// sections between other nodes that is not empty. With Blanks::WithLineFeeds, a line break in a text or section of
/// blanks alone is a line feed: XML has no other form for it that the loader keeps.
QStringList textsOf(const QDomNode &node, Blanks blanks)
{
    QStringList texts;
    for (QDomNode child = node.firstChild(); !child.isNull();) {
        if (!child.isText()) {
            if (child.isElement()) {
                const QDomElement element = child.toElement();
                QStringList attributes;
                const QDomNamedNodeMap map = element.attributes();
                for (int i = 0; i < map.count(); ++i)
                    attributes.append(map.item(i).nodeName() + '=' + Ov::xmlSafeText(map.item(i).nodeValue()));
                attributes.sort();
                texts.append('<' + element.tagName() + ' ' + attributes.join(' '));
                texts += textsOf(element, blanks);
                texts.append(QStringLiteral(">"));
            }
            child = child.nextSibling();
            continue;
        }
        QString run;
        for (; !child.isNull() && child.isText(); child = child.nextSibling()) {
            const QString text = Ov::xmlSafeText(child.nodeValue());
            run += blanks == Blanks::WithLineFeeds && isBlank(text) ? withLineFeeds(text) : text;
        }
        if (!run.isEmpty())
            texts.append(run);
    }
    return texts;
}

/// For each element below \a node in document order, the text right inside it as a reader that keeps every
/// character must read it from a file written of \a node, where the element holds text and no reference: a text or
/// section of blanks alone has its line breaks as line feeds, since a file holds it as a section.
void addTextsInElements(const QDomNode &node, std::vector<std::optional<QString>> &texts)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const std::size_t index = texts.size();
        texts.emplace_back();
        QString text;
        bool holdsText = false;
        bool holdsReference = false;
        for (QDomNode inside = child.firstChild(); !inside.isNull(); inside = inside.nextSibling()) {
            holdsReference = holdsReference || inside.isEntityReference();
            if (!inside.isText())
                continue;
            const QString value = Ov::xmlSafeText(inside.nodeValue());
            holdsText = holdsText || inside.isCDATASection() || !value.isEmpty();
            text += isBlank(value) ? withLineFeeds(value) : value;
        }
        if (holdsText && !holdsReference)
            texts[index] = text;
        addTextsInElements(child, texts);
    }
}

/// The text right inside each element of \a xml in document order, as a reader that keeps every character reads
/// it, but for the blanks beside a tag, where Qt lays out elements.
std::vector<QString> streamedTextsInElements(const QByteArray &xml)
{
    Ov::XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&entities);
    std::vector<QString> texts;
    std::vector<std::size_t> open;
    // The characters since the last other token, and whether they are blanks alone that no section holds.
    QString characters;
    bool layoutBlanks = true;
    bool afterTag = false;
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isCharacters()) {
            characters += reader.text();
            layoutBlanks = layoutBlanks && reader.isWhitespace() && !reader.isCDATA();
            continue;
        }
        const bool isTag = reader.isStartElement() || reader.isEndElement();
        if (!open.empty() && !(layoutBlanks && (afterTag || isTag)))
            texts[open.back()] += characters;
        characters.clear();
        layoutBlanks = true;
        afterTag = isTag;
        if (reader.isStartElement()) {
            open.push_back(texts.size());
            texts.emplace_back();
        } else if (reader.isEndElement()) {
            open.pop_back();
        }
    }
    return texts;
}

/// What \a document saves; null when the save fails.
QByteArray saved(OvZrtDocument &document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!document.saveTemplateDocument(&buffer))
        return QByteArray();
    require(isWellFormed(bytes), "a saved template is well-formed");
    return bytes;
}

/// \a xml, written of \a given, read back by the three readers.
void checkReadBack(const QByteArray &xml, const QDomNode &given)
{
    require(isWellFormed(xml), "a written file is well-formed");
    const QDomDocument loaded = parsed(xml);
    require(textsOf(loaded, Blanks::AsGiven) == textsOf(given, Blanks::AsGiven),
            "text and attributes load as they were given");
    require(textsOf(parsedWithLineFeeds(xml), Blanks::AsGiven) == textsOf(given, Blanks::WithLineFeeds),
            "text and attributes read back as they were given to a reader that keeps to XML");
    std::vector<std::optional<QString>> givenTexts;
    addTextsInElements(given, givenTexts);
    const std::vector<QString> streamed = streamedTextsInElements(xml);
    require(streamed.size() == givenTexts.size(), "a reader that keeps every character reads every element");
    for (std::size_t i = 0; i < givenTexts.size(); ++i)
        require(!givenTexts[i] || *givenTexts[i] == streamed[i],
                "the text in an element reads back as it was given to a reader that keeps every character");
    require(OvZrtDocument::toXml(loaded) == xml, "what was loaded writes the same bytes");
}

void checkTemplate(QByteArray bytes)
{
    QBuffer input(&bytes);
    OvZrtDocument document;
    if (!document.loadTemplateDocument(&input))
        return;
    QByteArray first = saved(document);
    require(!first.isNull(), "a loaded template saves");
    checkReadBack(first, parsed(first));

    QByteArray last = first;
    for (int time = 2; time <= 3; ++time) {
        QBuffer again(&last);
        OvZrtDocument reloaded;
        require(reloaded.loadTemplateDocument(&again), "a saved template loads");
        last = saved(reloaded);
        require(last == first, "saving what was loaded changes nothing");
    }

    QByteArray otherOrder = withAttributesReversed(first);
    QBuffer other(&otherOrder);
    OvZrtDocument otherwise;
    otherwise.loadTemplateDocument(&other);
    require(saved(document) == first, "a template saves alike when another was loaded since");
}

/// Reads the fuzzer's bytes as choices; when they run out, every choice is the first.
class Recipe
{
public:
    explicit Recipe(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    bool isDone() const { return m_at >= m_bytes.size(); }
    int choose(int count) { return isDone() ? 0 : int(uchar(m_bytes.at(m_at++))) % count; }

private:
    const QByteArray &m_bytes;
    int m_at = 0;
};

/// What text, sections, comments, instructions and attributes are made of.
const QStringList &textPieces()
{
    static const QStringList pieces = {
        QStringLiteral("a"),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QStringLiteral("\n"),
        QStringLiteral("\r"),
        QStringLiteral("\r\n"),
        QString(QChar(0xA0)),
        QStringLiteral("&"),
        QStringLiteral("<"),
        QStringLiteral(">"),
        QStringLiteral("]]"),
        QStringLiteral("-"),
        QStringLiteral("?"),
        QStringLiteral("\""),
        QStringLiteral("\x01"),
        QString::fromUtf8("\xf0\x9f\x93\xa1"),
        QStringLiteral("%VORANTIX_MODEL%"),
    };
    return pieces;
}

QString pieces(Recipe &recipe, int most)
{
    QString text;
    for (int count = recipe.choose(most + 1); count > 0; --count)
        text += textPieces().at(recipe.choose(textPieces().size()));
    return text;
}

/// A tree that the recipe makes, to be written as a file or built in code.
struct Node
{
    enum Kind { Text, Section, Comment, Instruction, Entity, Element };
    Kind kind = Element;
    QString name;
    QString value;
    /// Whether a file gives the carriage returns of the text as they are, which only the loader reads back.
    bool rawBreaks = false;
    QList<QPair<QString, QString>> attributes;
    std::vector<Node> children;
};

constexpr int MostNodes = 300;
constexpr int MostDepth = 10;

QString tagAt(int depth, Recipe &recipe)
{
    static const QStringList rootTags = {"variable",  "head",      "header",     "footer", "custompage",
                                         "titlepage", "limitpage", "markerpage", "x"};
    static const QStringList pageTags = {"title", "pretext", "posttext", "field", "p"};
    static const QStringList htmlTags = {"b", "i", "p", "br", "span", "script", "td", "pretext"};
    const QStringList &tags = depth == 1 ? rootTags : depth == 2 ? pageTags : htmlTags;
    return tags.at(recipe.choose(tags.size()));
}

/// Adds up to five children to \a parent, elements half of the time; an element may stay empty.
void addChildren(Node &parent, int depth, Recipe &recipe, int &nodes)
{
    static const QStringList attributeNames = {"name", "default", "t", "label"};
    static const QStringList targets = {"php", "pi", "x-y"};
    for (int count = recipe.choose(6); count > 0 && nodes < MostNodes && !recipe.isDone(); --count) {
        ++nodes;
        Node node;
        const int kind = recipe.choose(10);
        node.kind = kind < 5 || depth == MostDepth ? Node::Kind(kind % 5) : Node::Element;
        switch (node.kind) {
        case Node::Element:
            node.name = tagAt(depth, recipe);
            for (int attribute = recipe.choose(3); attribute > 0; --attribute)
                node.attributes.append({attributeNames.at(recipe.choose(attributeNames.size())), pieces(recipe, 4)});
            addChildren(node, depth + 1, recipe, nodes);
            break;
        case Node::Text:
            node.rawBreaks = recipe.choose(2) == 0;
            node.value = pieces(recipe, 5);
            break;
        case Node::Section:
        case Node::Comment:
            node.value = pieces(recipe, 5);
            break;
        case Node::Instruction:
            node.name = targets.at(recipe.choose(targets.size()));
            node.value = pieces(recipe, 3);
            break;
        case Node::Entity:
            node.name = QStringLiteral("nbsp");
            break;
        }
        parent.children.push_back(std::move(node));
    }
}

/// \a text escaped for a file, with its carriage returns as references unless \a rawBreaks.
QString fileText(const QString &text, bool rawBreaks)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\r':
            out += rawBreaks ? QLatin1String("\r") : QLatin1String("&#xd;");
            break;
        default:
            out += c;
        }
    }
    return out.replace(QLatin1String("]]>"), QLatin1String("]]&gt;"));
}

/// The tree as a file would hold it, where the nodes that would end early are parted.
QString toFile(const Node &node)
{
    switch (node.kind) {
    case Node::Element: {
        QString out = '<' + node.name;
        QStringList names;
        for (const auto &attribute : node.attributes) {
            if (names.contains(attribute.first))
                continue;
            names.append(attribute.first);
            out += ' ' + attribute.first + "=\"" + fileText(attribute.second, false) + '"';
        }
        if (node.children.empty())
            return out + "/>";
        out += '>';
        for (const Node &child : node.children)
            out += toFile(child);
        return out + "</" + node.name + '>';
    }
    case Node::Text:
        return fileText(node.value, node.rawBreaks);
    case Node::Section:
        return "<![CDATA[" + QString(node.value).replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"))
               + "]]>";
    case Node::Comment: {
        QString text = node.value;
        while (text.contains(QLatin1String("--")))
            text.replace(QLatin1String("--"), QLatin1String("- -"));
        return "<!--" + text + (text.endsWith('-') ? " -->" : "-->");
    }
    case Node::Instruction:
        return "<?" + node.name + ' ' + QString(node.value).replace(QLatin1String("?>"), QLatin1String("? >")) + "?>";
    case Node::Entity:
        return '&' + node.name + ';';
    }
    return {};
}

/// \a node built in code below \a parent, as it stands.
void build(const Node &node, QDomNode parent)
{
    QDomDocument document = parent.ownerDocument();
    switch (node.kind) {
    case Node::Element: {
        QDomElement element = document.createElement(node.name);
        for (const auto &attribute : node.attributes)
            element.setAttribute(attribute.first, attribute.second);
        for (const Node &child : node.children)
            build(child, element);
        parent.appendChild(element);
        return;
    }
    case Node::Text:
        parent.appendChild(document.createTextNode(node.value));
        return;
    case Node::Section:
        parent.appendChild(document.createCDATASection(node.value));
        return;
    case Node::Comment:
        parent.appendChild(document.createComment(node.value));
        return;
    case Node::Instruction:
        parent.appendChild(document.createProcessingInstruction(node.name, node.value));
        return;
    case Node::Entity:
        parent.appendChild(document.createEntityReference(node.name));
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize(true);
    OvZrtDocument::registerDefaultPageClasses();

    const QByteArray bytes = OvFuzz::bytesOf(data, size);
    checkTemplate(bytes);

    Recipe recipe(bytes);
    Node root;
    root.name = QStringLiteral("zrt");
    int nodes = 0;
    addChildren(root, 1, recipe, nodes);
    checkTemplate(toFile(root).toUtf8());

    QDomDocument made;
    const QDomElement madeRoot = made.appendChild(made.createElement(root.name)).toElement();
    for (const Node &child : root.children)
        build(child, madeRoot);
    const QByteArray written = OvZrtDocument::toXml(made);
    checkReadBack(written, made);
    checkTemplate(written);
    return 0;
}
