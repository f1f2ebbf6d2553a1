#include "report/document/ovzrtxmlwriter_p.h"

#include "core/values/ovxml.h"

#include <QDomDocument>
#include <QHash>
#include <QReadWriteLock>
#include <QSet>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace {

constexpr int Indentation = 4;

struct CommonOrder
{
    QReadWriteLock lock;
    OvZrtXmlWriter::Orders namesByTag;
};

/// Whether \a names holds every one of \a part.
bool holdsAll(const QStringList &names, const QStringList &part)
{
    return std::all_of(part.cbegin(), part.cend(), [&names](const QString &name) { return names.contains(name); });
}

CommonOrder &commonOrder()
{
    static CommonOrder order;
    return order;
}

bool isText(const QDomNode &node)
{
    // As for Qt, a CDATA section is text: no line break or indentation goes next to either.
    return !node.isNull() && node.isText();
}

/// Whether the file shows \a node. An empty text node leaves nothing there, so the layout around it is that of
/// the file read back, which does not have it.
bool isShown(const QDomNode &node)
{
    return node.isCDATASection() || !node.isText() || !node.nodeValue().isEmpty();
}

QDomNode previousShown(QDomNode node)
{
    do
        node = node.previousSibling();
    while (!node.isNull() && !isShown(node));
    return node;
}

QDomNode nextShown(QDomNode node)
{
    do
        node = node.nextSibling();
    while (!node.isNull() && !isShown(node));
    return node;
}

QDomNode firstShownChild(const QDomNode &parent)
{
    const QDomNode first = parent.firstChild();
    return first.isNull() || isShown(first) ? first : nextShown(first);
}

QDomNode lastShownChild(const QDomNode &parent)
{
    const QDomNode last = parent.lastChild();
    return last.isNull() || isShown(last) ? last : previousShown(last);
}

bool isCommentOrInstruction(const QDomNode &node)
{
    return node.isComment() || node.isProcessingInstruction();
}

/// Whether the file shows text or a section among the children of \a element.
bool holdsText(const QDomNode &element)
{
    for (QDomNode child = firstShownChild(element); !child.isNull(); child = nextShown(child)) {
        if (isText(child))
            return true;
    }
    return false;
}

/// Whether a line break and indentation go between the siblings \a before and \a after, children of an element
/// that holds text if \a inText; a null node stands for the tag of the element at that end. As for Qt, nothing goes
/// next to text, and where comments and instructions meet in an element that holds text, nothing goes between them
/// either: a reader other than the loader, which drops text of blanks alone, would read the blanks as part of the
/// text. Beside an element or the element's own tags, Qt's layout stays.
bool breaksBetween(const QDomNode &before, const QDomNode &after, bool inText)
{
    if (isText(before) || isText(after))
        return false;
    return !(inText && isCommentOrInstruction(before) && isCommentOrInstruction(after));
}

enum class Quotes { Kept, Escaped };
enum class Breaks { Kept, Escaped };

/// Appends \a text to \a out escaped as Qt escapes text: "<", "&", the ">" of "]]>" and carriage returns always;
/// quotes in attributes and outside elements; line breaks and tabs in attributes. The "]]" of a "]]>" may end what
/// \a out holds already, as when text that code built of several nodes is parted there.
void appendEscaped(QString &out, const QString &text, Quotes quotes, Breaks breaks)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '>':
            out += out.endsWith(QLatin1String("]]")) ? QLatin1String("&gt;") : QLatin1String(">");
            break;
        case '"':
            out += quotes == Quotes::Escaped ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\n':
            out += breaks == Breaks::Escaped ? QLatin1String("&#xa;") : QLatin1String("\n");
            break;
        case '\t':
            out += breaks == Breaks::Escaped ? QLatin1String("&#x9;") : QLatin1String("\t");
            break;
        case '\r':
            out += QLatin1String("&#xd;");
            break;
        default:
            out += c;
        }
    }
}

/// Whether the loader, which drops text of blanks alone, would drop \a text: QString::trimmed() leaves nothing.
bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

/// Which characters of the section \a text leave it as text: each carriage return, the blanks after it and the next
/// character that is not blank, or if there is none, the blanks and the character before it. XML reads every line
/// break in a section as a line feed, so only a reference keeps a carriage return, and a reference that stands with
/// blanks alone the loader would drop. \a text is not blank.
QVector<bool> charactersOutsideSection(const QString &text)
{
    const int size = text.size();
    QVector<bool> outside(size, false);
    for (int carriageReturn = text.indexOf(QLatin1Char('\r')); carriageReturn >= 0;
         carriageReturn = text.indexOf(QLatin1Char('\r'), carriageReturn + 1)) {
        int begin = carriageReturn;
        int end = carriageReturn;
        while (end < size && text.at(end).isSpace())
            ++end;
        if (end < size) {
            end += text.at(end).isHighSurrogate() && end + 1 < size ? 2 : 1;
        } else {
            while (text.at(begin - 1).isSpace())
                --begin;
            begin -= text.at(begin - 1).isLowSurrogate() && begin > 1 ? 2 : 1;
        }
        std::fill(outside.begin() + begin, outside.begin() + end, true);
    }
    return outside;
}

} // namespace

OvZrtXmlWriter::Orders OvZrtXmlWriter::attributeOrder(const QByteArray &xml)
{
    Ov::XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&entities);

    Orders namesByTag;
    // The sets of names already learnt, each sorted, by tag: a template of many elements that each have other
    // attributes would otherwise compare every element with all before it.
    QHash<QString, QSet<QStringList>> learnt;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        QStringList names;
        for (const QXmlStreamAttribute &attribute : reader.attributes())
            names.append(attribute.qualifiedName().toString());
        QStringList set = names;
        set.sort();
        const QString tag = reader.qualifiedName().toString();
        QSet<QStringList> &sets = learnt[tag];
        if (!sets.contains(set)) {
            sets.insert(set);
            namesByTag[tag].append(names);
        }
    }
    return namesByTag;
}

void OvZrtXmlWriter::setCommonAttributeOrder(const Orders &orders)
{
    CommonOrder &common = commonOrder();
    const QWriteLocker locker(&common.lock);
    common.namesByTag = orders;
}

QByteArray OvZrtXmlWriter::write(const QDomDocument &document)
{
    Orders namesByTag;
    {
        CommonOrder &common = commonOrder();
        const QReadLocker locker(&common.lock);
        namesByTag = common.namesByTag;
    }
    return write(document, namesByTag);
}

QByteArray OvZrtXmlWriter::write(const QDomDocument &document, const Orders &orders)
{
    OvZrtXmlWriter writer(orders);

    writer.m_text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    writer.writeAsQtDoes(document.doctype());
    // Qt skips everything up to a declaration of the document's own, and writes its own instead.
    QDomNode node = document.firstChild();
    for (QDomNode declaration = node; !declaration.isNull(); declaration = declaration.nextSibling()) {
        if (declaration.isProcessingInstruction() && declaration.nodeName() == QLatin1String("xml")) {
            node = declaration.nextSibling();
            break;
        }
    }
    for (; !node.isNull(); node = node.nextSibling())
        writer.writeNode(node, 0, false);
    return writer.m_text.toUtf8();
}

OvZrtXmlWriter::OvZrtXmlWriter(Orders orders)
    : m_orders(std::move(orders))
{
    for (auto tag = m_orders.cbegin(); tag != m_orders.cend(); ++tag) {
        QHash<QStringList, int> &sets = m_firstOfSet[tag.key()];
        for (int i = 0; i < tag.value().size(); ++i) {
            QStringList set = tag.value().at(i);
            set.sort();
            if (!sets.contains(set))
                sets.insert(set, i);
        }
    }
}

void OvZrtXmlWriter::writeNode(const QDomNode &node, int depth, bool inText)
{
    if (node.isElement())
        writeElement(node.toElement(), depth, inText);
    else if (node.isCDATASection())
        writeCData(Ov::xmlSafeText(node.nodeValue()));
    else if (node.isText())
        writeText(Ov::xmlSafeText(node.nodeValue()), node.parentNode().isElement());
    else if (node.isComment())
        writeComment(node, depth, inText);
    else if (node.isProcessingInstruction())
        writeProcessingInstruction(node.toProcessingInstruction(), inText);
    else
        writeAsQtDoes(node);
}

void OvZrtXmlWriter::writeElement(const QDomElement &element, int depth, bool inText)
{
    if (breaksBetween(previousShown(element), element, inText))
        indent(depth);
    const QString tag = element.tagName();
    m_text += QLatin1Char('<') + tag;
    writeAttributes(element);

    const QDomNode firstChild = firstShownChild(element);
    if (!firstChild.isNull()) {
        const bool holdsItsText = holdsText(element);
        m_text += QLatin1Char('>');
        if (breaksBetween(QDomNode(), firstChild, holdsItsText))
            m_text += QLatin1Char('\n');
        for (QDomNode child = firstChild; !child.isNull(); child = nextShown(child))
            writeNode(child, depth + 1, holdsItsText);
        if (breaksBetween(lastShownChild(element), QDomNode(), holdsItsText))
            indent(depth);
        m_text += QLatin1String("</") + tag + QLatin1Char('>');
    } else {
        m_text += QLatin1String("/>");
    }
    if (breaksBetween(element, nextShown(element), inText))
        m_text += QLatin1Char('\n');
}

void OvZrtXmlWriter::writeAttributes(const QDomElement &element)
{
    const QStringList names = orderedNames(element);
    for (const QString &name : names) {
        m_text += QLatin1Char(' ') + name + QLatin1String("=\"");
        appendEscaped(m_text, Ov::xmlSafeText(element.attribute(name)), Quotes::Escaped, Breaks::Escaped);
        m_text += QLatin1Char('"');
    }
}

QStringList OvZrtXmlWriter::orderedNames(const QDomElement &element) const
{
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    names.reserve(attributes.count());
    for (int i = 0; i < attributes.count(); ++i)
        names.append(attributes.item(i).nodeName());
    if (names.size() < 2)
        return names;

    // The template's order of the most of these names that one of its elements had together, the first of those.
    // Most often one of its elements had them all; else each set that part of these names makes is looked up, or,
    // where the template gave fewer orders than there are such sets, each of its orders is tried.
    const QString tag = element.tagName();
    const QList<QStringList> orders = m_orders.value(tag);
    const QHash<QStringList, int> sets = m_firstOfSet.value(tag);
    names.sort();
    QStringList learnt;
    if (const auto all = sets.constFind(names); all != sets.cend()) {
        learnt = orders.at(*all);
    } else if (names.size() < 20 && (1 << names.size()) <= orders.size()) {
        int best = -1;
        for (int mask = (1 << names.size()) - 2; mask > 0; --mask) {
            QStringList part;
            for (int i = 0; i < names.size(); ++i) {
                if (mask & (1 << i))
                    part.append(names.at(i));
            }
            const auto found = sets.constFind(part);
            if (found != sets.cend()
                && (best < 0 || part.size() > orders.at(best).size()
                    || (part.size() == orders.at(best).size() && *found < best)))
                best = *found;
        }
        if (best >= 0)
            learnt = orders.at(best);
    } else {
        for (const QStringList &order : orders) {
            if (order.size() > learnt.size() && holdsAll(names, order))
                learnt = order;
        }
    }
    const auto rank = [&learnt](const QString &name) {
        const int index = learnt.indexOf(name);
        return index < 0 ? learnt.size() : index;
    };
    std::sort(names.begin(), names.end(), [&rank](const QString &a, const QString &b) {
        const int rankA = rank(a);
        const int rankB = rank(b);
        return rankA != rankB ? rankA < rankB : a < b;
    });
    return names;
}

void OvZrtXmlWriter::writeText(const QString &text, bool inElement)
{
    // The loader would drop it, but keeps a section.
    if (!text.isEmpty() && isBlank(text) && inElement)
        writeSection(text);
    else
        appendEscaped(m_text, text, inElement ? Quotes::Kept : Quotes::Escaped, Breaks::Kept);
}

void OvZrtXmlWriter::writeComment(const QDomNode &comment, int depth, bool inText)
{
    if (breaksBetween(previousShown(comment), comment, inText))
        indent(depth);
    // A comment holds no "--" and does not end in "-", so a space goes after every dash that another follows and
    // after a last one.
    m_text += QLatin1String("<!--");
    const QString text = Ov::xmlSafeText(comment.nodeValue());
    for (int i = 0; i < text.size(); ++i) {
        m_text += text.at(i);
        if (text.at(i) == QLatin1Char('-') && (i + 1 == text.size() || text.at(i + 1) == QLatin1Char('-')))
            m_text += QLatin1Char(' ');
    }
    m_text += QLatin1String("-->");
    if (breaksBetween(comment, nextShown(comment), inText))
        m_text += QLatin1Char('\n');
}

void OvZrtXmlWriter::writeCData(const QString &text)
{
    // Blanks alone keep their carriage returns raw, since as text the loader would drop them.
    if (isBlank(text)) {
        writeSection(text);
        return;
    }
    const QVector<bool> outside = charactersOutsideSection(text);
    for (int begin = 0, end = 0; begin < text.size(); begin = end) {
        while (end < text.size() && outside.at(end) == outside.at(begin))
            ++end;
        const QString part = text.mid(begin, end - begin);
        if (outside.at(begin))
            appendEscaped(m_text, part, Quotes::Kept, Breaks::Kept);
        else
            writeSection(part);
    }
}

void OvZrtXmlWriter::writeSection(QString text)
{
    // A section ends at the first "]]>", so one that holds it is split between its "]]" and its ">".
    text.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    m_text += QLatin1String("<![CDATA[") + text + QLatin1String("]]>");
}

void OvZrtXmlWriter::writeProcessingInstruction(const QDomProcessingInstruction &instruction, bool inText)
{
    // Its data ends at the first "?>", and blanks before it part it from the target.
    QString data = Ov::xmlSafeText(instruction.data());
    data.replace(QLatin1String("?>"), QLatin1String("? >"));
    const auto isXmlSpace = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    data.remove(0, int(std::find_if_not(data.cbegin(), data.cend(), isXmlSpace) - data.cbegin()));
    writeAsQtDoes(instruction.ownerDocument().createProcessingInstruction(instruction.target(), data));
    // Qt ends it with a line break, which text after it would keep, one more with every save.
    if (!breaksBetween(instruction, nextShown(instruction), inText) && m_text.endsWith(QLatin1Char('\n')))
        m_text.chop(1);
}

void OvZrtXmlWriter::writeAsQtDoes(const QDomNode &node)
{
    QByteArray bytes;
    QTextStream stream(&bytes);
    stream.setCodec("UTF-8");
    node.save(stream, Indentation, QDomNode::EncodingFromTextStream);
    stream.flush();
    m_text += QString::fromUtf8(bytes);
}

void OvZrtXmlWriter::indent(int depth)
{
    m_text += QString(depth * Indentation, QLatin1Char(' '));
}
