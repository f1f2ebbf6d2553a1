// Holds the bounds in front of every DOM reader against the tree that QDomDocument builds of the same bytes: a file
// that the check lets through builds no deeper than the depth bound and no more than its volume, and one that it
// refuses as too deep builds deeper. Holds them as well against what a QXmlStreamReader of the same bytes meets, with
// the attributes that the document type gives by default. Each input is read as it is, and also as the recipe of a
// document with entities used many times, nested, of elements, in attributes, with many attributes or declarations,
// empty tags and nesting, and of one whose document type declares attributes, with defaults, fixed and implied
// values, in parameter entities, in one of several encodings, which bytes alone seldom reach.

#include "core/values/ovxml.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDomDocument>
#include <QIODevice>
#include <QTextCodec>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using OvFuzz::require;

/// Enough stack for the DOM to build any tree of these inputs that the brake below lets it.
constexpr uint BigStack = 512u << 20;

/// How deep the tree below \a root goes, without recursion: elements count, and so does any other node that holds
/// children, such as an entity reference; a text or an empty entity reference does not.
int treeDepth(const QDomNode &root)
{
    int deepest = 0;
    int depth = 1;
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        if (node.isElement() || node.hasChildNodes())
            deepest = std::max(deepest, depth);
        if (node.hasChildNodes()) {
            node = node.firstChild();
            ++depth;
            continue;
        }
        for (; node.nextSibling().isNull() && depth > 1; --depth)
            node = node.parentNode();
        node = node.nextSibling();
    }
    return deepest;
}

/// How deep the last children of \a root go: the branch that the DOM is building while it parses.
int lastBranchDepth(const QDomNode &root)
{
    int depth = 0;
    for (QDomNode node = root.lastChild(); !node.isNull(); node = node.lastChild())
        ++depth;
    return depth;
}

/// Hands the DOM its bytes four at a time, and none once the branch it is building is deeper than a bound, so that
/// it builds a tree deeper than the bound, where it would, without building one that no stack holds.
class BrakedBytes : public QIODevice
{
public:
    BrakedBytes(const QByteArray &bytes, const QDomDocument &document, int bound)
        : m_bytes(bytes)
        , m_document(document)
        , m_bound(bound)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool braked() const { return m_braked; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        m_braked = m_braked || lastBranchDepth(m_document) > m_bound;
        if (m_braked || m_at >= m_bytes.size())
            return -1;
        // Four bytes hold what the DOM's input source looks at for a byte-order mark, and at least one character in
        // any encoding: a read that gives none ends its document.
        const qint64 size = std::min({maxSize, qint64(m_bytes.size() - m_at), qint64(4)});
        std::copy_n(m_bytes.constData() + m_at, size, data);
        m_at += size;
        return size;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    const QDomDocument &m_document;
    const int m_bound;
    qint64 m_at = 0;
    bool m_braked = false;
};

/// What the DOM built of \a document, as the check counts it: the characters of every name, text and value, and
/// XmlElementVolume for every element.
qint64 builtVolume(const QDomDocument &document)
{
    qint64 volume = 0;
    std::vector<QDomNode> pending{document.documentElement()};
    while (!pending.empty()) {
        const QDomNode node = pending.back();
        pending.pop_back();
        if (node.isNull())
            continue;
        volume += node.nodeValue().size();
        if (node.isElement() || node.isEntityReference() || node.isProcessingInstruction())
            volume += node.nodeName().size();
        if (node.isElement()) {
            volume += Ov::XmlElementVolume;
            const QDomNamedNodeMap attributes = node.attributes();
            for (int i = 0; i < attributes.count(); ++i)
                volume += attributes.item(i).nodeName().size() + attributes.item(i).nodeValue().size();
        }
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            pending.push_back(child);
    }
    return volume;
}

/// Makes a document of the bytes of an input, each of which picks what comes next.
class Recipe
{
public:
    Recipe(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    QByteArray document()
    {
        QByteArray declarations;
        QByteArray body;
        int open = 0;
        while (m_at < m_size && declarations.size() + body.size() < MaxSize) {
            switch (next() % 12) {
            case 0: // an entity of what came before in the body, or of the next pieces
                declarations += "<!ENTITY e" + QByteArray::number(m_entities++) + " '" + piece() + "'>";
                break;
            case 1:
                body += reference().repeated(1 + next() * next());
                break;
            case 2:
                body += QByteArray("<a/>").repeated(1 + next());
                break;
            case 3:
                body += "<n>";
                ++open;
                break;
            case 4:
                if (open > 0) {
                    body += "</n>";
                    --open;
                }
                break;
            case 5:
                body += QByteArray(next(), 'x');
                break;
            case 6: {
                const int count = next() * 8 + next();
                body += "<m";
                for (int i = 0; i < count; ++i)
                    body += " a" + QByteArray::number(i) + "=''";
                body += "/>";
                break;
            }
            case 7:
                for (int i = next() * 8 + next(); i > 0; --i)
                    declarations += "<!ENTITY d" + QByteArray::number(m_declarations++) + " 'x'>";
                break;
            case 8:
                declarations += "<!ENTITY % p" + QByteArray::number(m_parameters) + " '<!-- " + QByteArray(next(), 'p')
                                + " -->'>" + ("%p" + QByteArray::number(m_parameters) + ';').repeated(next());
                ++m_parameters;
                break;
            case 9:
                body += "<v w='" + reference().repeated(1 + next()) + "'/>";
                break;
            case 10:
                body += "<r></r><q a='1' a='2'/><>";
                break;
            case 11:
                body += QByteArray("<n>").repeated(next()) + piece() + QByteArray("</n>").repeated(next());
                break;
            }
        }
        return "<!DOCTYPE r [" + declarations + "]><r>" + body + QByteArray("</n>").repeated(open) + "</r>";
    }

private:
    static constexpr int MaxSize = 1 << 16;

    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

    QByteArray reference()
    {
        return m_entities == 0 ? QByteArray("&undeclared;") : "&e" + QByteArray::number(next() % m_entities) + ';';
    }

    /// Text for an entity: text, empty elements, nesting and references to the entities before it.
    QByteArray piece()
    {
        QByteArray text;
        for (int pieces = next() % 8; pieces > 0; --pieces) {
            switch (next() % 4) {
            case 0:
                text += QByteArray(next(), 'y');
                break;
            case 1:
                text += QByteArray("<b/>").repeated(next());
                break;
            case 2:
                text += reference().repeated(next());
                break;
            case 3:
                text += "<c>" + reference() + "</c>";
                break;
            }
        }
        return text;
    }

    const uint8_t *const m_data;
    const size_t m_size;
    size_t m_at = 0;
    int m_entities = 0;
    int m_declarations = 0;
    int m_parameters = 0;
};

/// Makes a document whose type declares attributes of the elements that its body uses many times, of the bytes of an
/// input: defaults of any length, fixed and implied values, namesakes, entities in defaults, parameter entities of
/// attribute lists used often, tags that give some of the attributes themselves, and an encoding.
class DeclarationRecipe
{
public:
    DeclarationRecipe(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    QByteArray document()
    {
        const uint8_t encoding = next();
        QByteArray declarations;
        QByteArray body;
        while (m_at < m_size && declarations.size() + body.size() < MaxSize) {
            switch (next() % 7) {
            case 0:
                declarations += attributeList('\'');
                break;
            case 1: {
                const QByteArray name = "l" + QByteArray::number(m_parameters++);
                declarations +=
                    "<!ENTITY % " + name + " '" + attributeList('"') + "'>" + ('%' + name + ';').repeated(next());
                break;
            }
            case 2:
                declarations +=
                    "<!ENTITY e" + QByteArray::number(m_entities++) + " '" + QByteArray(next() * next(), 'y') + "'>";
                break;
            case 3:
                body += ('<' + element() + "/>").repeated(1 + next() * next());
                break;
            case 4: {
                body += '<' + element();
                for (int i = next() * 4; i > 0; --i)
                    body += (next() % 2 ? " d" : " x") + QByteArray::number(i) + "='1'";
                body += "/>";
                break;
            }
            case 5:
                declarations += "<!ATTLIST " + element() + QByteArray(" x CDATA #IMPLIED").repeated(next()) + '>';
                break;
            case 6:
                body += QByteArray(next(), 't');
                break;
            }
        }
        return encoded("<!DOCTYPE r [" + declarations + "]><r>" + body + "</r>", encoding);
    }

private:
    static constexpr int MaxSize = 1 << 16;

    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

    QByteArray element()
    {
        static const char *const names[] = {"a", "b", "r", "z", "p:q"};
        return names[next() % std::size(names)];
    }

    /// An attribute list of one element, with its values between \a quote characters. Its names repeat after 64, or
    /// not at all.
    QByteArray attributeList(char quote)
    {
        const auto quoted = [quote](const QByteArray &value) { return quote + value + quote; };
        QByteArray list = "<!ATTLIST " + element();
        const int count = next() % 4 == 0 ? next() * 5 : next() % 16;
        const int names = next() % 2 == 0 ? 64 : count + 1;
        for (int i = 0; i < count; ++i) {
            list += " d" + QByteArray::number(i % names) + " CDATA ";
            switch (next() % 6) {
            case 0:
                list += "#IMPLIED";
                break;
            case 1:
                list += "#REQUIRED";
                break;
            case 2:
                list += "#FIXED " + quoted(QByteArray(next(), 'f'));
                break;
            case 3:
                list += quoted(m_entities == 0 ? QByteArray("&undeclared;")
                                               : "&e" + QByteArray::number(next() % m_entities) + ';');
                break;
            default:
                list += quoted(QByteArray(next() % 4 == 0 ? next() * next() : next() % 8, 'v'));
                break;
            }
        }
        return list + '>';
    }

    /// \a text in one of the encodings that files come in, named in a declaration or not, with a byte-order mark or
    /// not, or in EBCDIC behind a declaration in ASCII.
    static QByteArray encoded(const QByteArray &text, uint8_t encoding)
    {
        struct Encoding
        {
            const char *codec;
            const char *declared; // nothing for no declaration
            bool byteOrderMark;
        };
        static const Encoding encodings[] = {
            {"UTF-8", nullptr, false},     {"UTF-8", "UTF-8", false},         {"ISO-8859-1", "ISO-8859-1", false},
            {"UTF-16LE", "UTF-16", true},  {"UTF-16BE", nullptr, false},      {"UTF-32LE", "UTF-32", true},
            {"UTF-32BE", "UTF-32", false}, {"Shift_JIS", "Shift_JIS", false}, {"IBM037", "IBM037", false}};
        const Encoding &chosen = encodings[encoding % std::size(encodings)];
        const QByteArray declaration =
            chosen.declared ? "<?xml version=\"1.0\" encoding=\"" + QByteArray(chosen.declared) + "\"?>" : QByteArray();
        QTextCodec *const codec = QTextCodec::codecForName(chosen.codec);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString content = QString::fromLatin1(qstrcmp(chosen.codec, "IBM037") == 0 ? text : declaration + text);
        const QByteArray bytes = codec->fromUnicode(content.constData(), content.size(), &state);
        if (qstrcmp(chosen.codec, "IBM037") == 0)
            return declaration + bytes;
        return chosen.byteOrderMark ? codec->fromUnicode(QString(QChar(QChar::ByteOrderMark))) + bytes : bytes;
    }

    const uint8_t *const m_data;
    const size_t m_size;
    size_t m_at = 0;
    int m_entities = 0;
    int m_parameters = 0;
};

struct Built
{
    int depth = 0;
    bool braked = false;
    bool parsed = false;
    qint64 volume = 0;
};

/// What the DOM builds of \a xml read through BrakedBytes with \a bound.
Built buildBraked(const QByteArray &xml, int bound)
{
    QDomDocument document;
    BrakedBytes bytes(xml, document, bound);
    Built built;
    built.parsed = document.setContent(&bytes, false);
    built.depth = treeDepth(document);
    built.braked = bytes.braked();
    return built;
}

/// What QDomDocument::setContent() itself builds of \a xml.
Built buildWhole(const QByteArray &xml)
{
    QDomDocument document;
    Built built;
    built.parsed = document.setContent(xml, false);
    built.depth = treeDepth(document);
    built.volume = builtVolume(document);
    return built;
}

/// Runs \a work on a thread with a stack big enough for the DOM's recursion, in parsing and in freeing a tree.
template<typename Work>
void onBigStack(Work work)
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(BigStack);
    thread->start();
    thread->wait();
}

/// The most that the check lets the DOM build of \a xml.
qint64 allowedVolume(const QByteArray &xml)
{
    return std::max(Ov::MinXmlBuildVolume, Ov::MaxXmlBuildRatio * xml.size());
}

struct Streamed
{
    int mostAttributes = 0;
    qint64 volume = 0;
};

/// What a QXmlStreamReader meets in reading \a xml as the readers behind the check read it, and what it would build of
/// it, as the check counts it: with the attributes that the document type gives by default.
Streamed readStreamed(const QByteArray &xml, bool namespaces)
{
    Ov::XmlAnyEntity anyEntity;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(namespaces);
    reader.setEntityResolver(&anyEntity);
    Streamed streamed;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = reader.attributes();
            streamed.mostAttributes = std::max(streamed.mostAttributes, int(attributes.size()));
            streamed.volume += Ov::XmlElementVolume + reader.qualifiedName().size();
            for (const QXmlStreamAttribute &attribute : attributes)
                streamed.volume += attribute.qualifiedName().size() + attribute.value().size()
                                   + (attribute.isDefault() ? Ov::XmlDefaultAttributeVolume : 0);
            break;
        }
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::EntityReference:
            streamed.volume += reader.text().size();
            break;
        default:
            break;
        }
    }
    return streamed;
}

/// Holds the bounds against what a stream reader meets in \a xml, which the check lets through and the DOM reads: each
/// reader behind the check streams a file only once the DOM has read it.
void checkStreamed(const QByteArray &xml)
{
    for (const bool namespaces : {false, true}) {
        const Streamed streamed = readStreamed(xml, namespaces);
        require(streamed.mostAttributes <= Ov::MaxXmlAttributes,
                "a stream reader meets no element of more attributes than the check lets through");
        require(streamed.volume <= allowedVolume(xml), "a stream reader builds no more than the check lets it");
    }
}

/// Holds the bounds against what the DOM builds of \a xml, read whole and read four bytes at a time, and against what
/// a stream reader builds of it.
void checkBytes(const QByteArray &xml)
{
    // A small bound as well, so that short inputs reach it.
    constexpr int SmallBound = 3;
    const std::optional<Ov::XmlExcess> excess = Ov::findXmlExcess(xml);
    const std::optional<Ov::XmlExcess> smallExcess = Ov::findXmlExcess(xml, SmallBound);
    // Past any other bound, the DOM would build too much to compare with.
    const auto otherThanDepth = [](const std::optional<Ov::XmlExcess> &found) {
        return found && found->bound != Ov::XmlExcess::Depth;
    };
    require(otherThanDepth(excess) == otherThanDepth(smallExcess)
                || (smallExcess && smallExcess->bound == Ov::XmlExcess::Depth),
            "a smaller depth bound stops the reader no later");
    if (otherThanDepth(excess))
        return;
    const bool within = !excess;

    Built braked;
    onBigStack([&] { braked = buildBraked(xml, Ov::MaxXmlDepth + 1); });
    require(within == (braked.depth <= Ov::MaxXmlDepth), "the check refuses exactly what the DOM builds too deep");
    if (!otherThanDepth(smallExcess))
        require(!smallExcess == (braked.depth <= SmallBound), "the check refuses exactly what the DOM builds too deep");
    require(!braked.braked || braked.depth > Ov::MaxXmlDepth, "the brake holds only a tree that is too deep");
    if (within) {
        // The bytes handed over four at a time build as deep a tree as the whole of them, and are as well-formed.
        // The texts may differ where a byte that its encoding cannot read falls at the end of four.
        const Built whole = buildWhole(xml);
        require(whole.depth == braked.depth && whole.parsed == braked.parsed,
                "the DOM reads the braked bytes as it reads them whole");
        require(whole.volume <= allowedVolume(xml), "the DOM builds no more than the check lets it");
        if (whole.parsed)
            checkStreamed(xml);
    }
}

/// Holds the bounds against what the DOM and a stream reader build of \a xml, a document of a recipe, where the check
/// lets it through. How the DOM reads bytes the inputs themselves try.
void checkDocument(const QByteArray &xml)
{
    if (Ov::findXmlExcess(xml))
        return;
    const Built whole = buildWhole(xml);
    require(whole.depth <= Ov::MaxXmlDepth, "the check refuses what the DOM builds too deep");
    require(whole.volume <= allowedVolume(xml), "the DOM builds no more than the check lets it");
    if (whole.parsed)
        checkStreamed(xml);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    checkBytes(OvFuzz::bytesOf(data, size));
    checkDocument(Recipe(data, size).document());
    checkDocument(DeclarationRecipe(data, size).document());
    return 0;
}
