/*
 * Builds XML inputs for reader tests and turns DOM trees into text that is easy to compare. The
 * inputs are small or around a megabyte, but several of them expand to far more when parsed; the
 * root name is a parameter where a reader may insist on its own.
 */
#include "tests/support/ovtestdom.h"

#include <QStringList>
#include <QTest>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace OvTest {

QDomDocument parseXml(const QByteArray &xml)
{
    QDomDocument document;
    QString problem;
    if (!document.setContent(xml, &problem))
        qFatal("%s in %s", qPrintable(problem), xml.constData());
    return document;
}

bool isWellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // An error also counts as the end, so the loop stops at the first fault.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// Besides the fault it is named for, each text breaks off with its r element still open.
QList<std::pair<const char *, QByteArray>> faultsTheDomReadsPast()
{
    return {
        {"byte that is not UTF-8", "<r>\xff"},   {"control character", "<r>\x01"},
        {"bad character reference", "<r>&#1;"},  {"repeated attribute", "<r x='1' x='2'>"},
        {"XML 1.1", "<?xml version='1.1'?><r>"}, {"unknown encoding", "<?xml version='1.0' encoding='no-such'?><r>"}};
}

QList<std::pair<const char *, QByteArray>> filesThatBuildTooMuch(const QByteArray &root)
{
    // Repeating this 4000-character entity 270,000 times makes 1.08 billion characters out of
    // about 814 kB of file.
    const QByteArray text = "<!DOCTYPE " + root + " [<!ENTITY e '" + QByteArray(4000, 'x') + "'>]>";
    // 7000 uses of 1000 elements make 7 million elements from about 25 kB.
    const QByteArray empties = "<!DOCTYPE " + root + " [<!ENTITY e '" + QByteArray("<a/>").repeated(1000) + "'>]>";
    // Two levels multiply: 1000 uses of 1000 references to 4000 characters make 4 billion
    // characters from about 10 kB.
    const QByteArray built = "<!DOCTYPE " + root + " [<!ENTITY x '" + QByteArray(4000, 'x') + "'><!ENTITY e '"
                             + QByteArray("&x;").repeated(1000) + "'>]>";
    QByteArray attributes = '<' + root;
    for (int i = 0; i < 87'000; ++i)
        attributes += " a" + QByteArray::number(i) + "='1'";
    QByteArray declarations = "<!DOCTYPE " + root + " [";
    // The 100 bytes held back from 1 MiB leave room for the last declaration, about 20 bytes, and
    // for the closing and root tags if the root's name is short.
    for (int i = 0; declarations.size() < (1 << 20) - 100; ++i)
        declarations += "<!ENTITY e" + QByteArray::number(i) + " 'x'>";
    const QByteArray start = '<' + root + '>';
    const QByteArray end = "</" + root + '>';
    return {{"an entity used 270,000 times", text + start + QByteArray("&e;").repeated(270'000) + end},
            {"in an attribute", text + '<' + root + " a='" + QByteArray("&e;").repeated(270'000) + "'/>"},
            {"an entity of empty elements", empties + start + QByteArray("&e;").repeated(7000) + end},
            {"an entity of entities", built + start + QByteArray("&e;").repeated(1000) + end},
            {"87,000 attributes", attributes + "/>"},
            {"a megabyte of declarations", declarations + "]>" + start + end}};
}

QList<std::pair<const char *, QByteArray>> filesThatCostAStreamReader(const QByteArray &root)
{
    // Declared for "a", the list gives 250,000 elements 1000 defaults each, 250 million in all.
    // Declared for "z", it applies to none of the "a" elements but still has to be read.
    const auto attributeList = [](const QByteArray &element, const QByteArray &value) {
        QByteArray list = "<!ATTLIST " + element;
        for (int i = 0; i < 1000; ++i)
            list += " x" + QByteArray::number(i) + " CDATA " + value;
        return list + '>';
    };
    const QByteArray start = '<' + root + '>';
    const QByteArray end = "</" + root + '>';
    const QByteArray elements = QByteArray("<a/>").repeated(250'000);
    QByteArray attributes = '<' + root;
    for (int i = 0; i < 90'000; ++i)
        attributes += " a" + QByteArray::number(i) + "='1'";
    // Only the root tag is converted; the XML declaration put before it stays in ASCII. Needs a Qt
    // whose codecs include IBM037.
    const QByteArray ebcdic = QTextCodec::codecForName("IBM037")->fromUnicode(QString::fromLatin1(attributes + "/>"));
    return {{"a thousand defaults on each of 250,000 elements",
             "<!DOCTYPE " + root + " [" + attributeList("a", "'v'") + "]>" + start + elements + end},
            {"a thousand defaults of another element",
             "<!DOCTYPE " + root + " [" + attributeList("z", "'v'") + "]>" + start + elements + end},
            {"90,000 attributes in EBCDIC", "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + ebcdic}};
}

// The "/>" inside the attribute value does not close the element, so every level stays open; a
// scan that ignores quotes would see them as closed.
QByteArray deepBehind(const QByteArray &head, int depth)
{
    return head + QByteArray("<a b=\"/>\">").repeated(depth);
}

// Writes a node and its children recursively: a root r with b=2, a=1, the text x, an empty c and a
// comment n becomes r[a=1 b=2]('x' c #n).
QString outline(const QDomNode &node)
{
    if (node.isComment())
        return '#' + node.nodeValue();
    if (node.isText())
        return '\'' + node.nodeValue() + '\'';

    QStringList attributes;
    const QDomNamedNodeMap map = node.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes += map.item(i).nodeName() + '=' + map.item(i).nodeValue();
    // The attribute map promises no order, so sorting keeps equal trees equal as text.
    attributes.sort();

    QStringList children;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        children += outline(child);

    QString text = node.nodeName();
    if (!attributes.isEmpty())
        text += '[' + attributes.join(' ') + ']';
    if (!children.isEmpty())
        text += '(' + children.join(' ') + ')';
    return text;
}

// Each row is a single UTF-16 unit between "a" and "b". Belongs in a test's data function, as it
// adds the column itself.
void addUncarriedCharacterRows()
{
    QTest::addColumn<QString>("text");
    for (const auto &[name, unit] : {std::pair("lone high surrogate", 0xD800), std::pair("lone low surrogate", 0xDFFF),
                                     std::pair("control character", 0x1B), std::pair("U+FFFE", 0xFFFE)})
        QTest::newRow(name) << QLatin1Char('a') + QChar(unit) + QLatin1Char('b');
}

QString replacedCharacterText()
{
    return QLatin1Char('a') + QChar(QChar::ReplacementCharacter) + QLatin1Char('b');
}

} // namespace OvTest

// A depth of 2 puts two nest elements around the text; 0 returns it unchanged.
QByteArray OvTest::nestedIn(const QByteArray &xml, int depth)
{
    return QByteArray("<nest>").repeated(depth) + xml + QByteArray("</nest>").repeated(depth);
}
