#pragma once

#include <QDomNode>
#include <QHash>
#include <QString>
#include <QStringList>

class QByteArray;
class QDomDocument;
class QDomProcessingInstruction;

/// Writes a report or a template as QDomNode::save() writes it with an indentation of 4, but with
/// the attributes of each element in an order that stays from process to process.
///
/// Qt 5 keeps an element's attributes in a hash that each process seeds anew, so the same report
/// came out in other bytes every time, which those who sign, compare or checksum reports cannot
/// have. Here an element's attributes come in the order in which a template, most often the one
/// the document was read from, gave the same attributes to an element of that name. An element that
/// has more, because code added them, takes the order of the most of them that the template gave
/// together, and the others follow by name, which is also the order of those that the pages set
/// from a map. Read again, a file written so gives the same order back.
///
/// All text and attribute values are written through Ov::xmlSafeText(), and a comment, a CDATA
/// section or a processing instruction that holds what would end it early is parted where it does.
/// Text reads back as it was given, and what is read back writes the same bytes again: a carriage
/// return leaves a CDATA section as a reference, since XML reads a line break there as a line feed;
/// text of blanks alone, which QDomDocument drops, is written as a section; and in an element that
/// holds text, no line break or indentation goes between text, comments and processing instructions.
class OvZrtXmlWriter
{
public:
    /// For each element name, the orders of attributes that a template gave, the first of each set
    /// of names.
    using Orders = QHash<QString, QList<QStringList>>;

    /// The order of the attributes in \a xml.
    static Orders attributeOrder(const QByteArray &xml);
    /// Makes \a orders those of write() without orders of its own, in place of those set before. Any
    /// thread may call it.
    static void setCommonAttributeOrder(const Orders &orders);

    /// The file content: UTF-8 with declaration and, if \a document has one, document type; the
    /// attributes in \a orders.
    static QByteArray write(const QDomDocument &document, const Orders &orders);
    /// The same in the orders set last with setCommonAttributeOrder().
    static QByteArray write(const QDomDocument &document);

private:
    explicit OvZrtXmlWriter(Orders orders);

    /// Writes \a node at \a depth; \a inText tells whether its parent element holds text.
    void writeNode(const QDomNode &node, int depth, bool inText);
    void writeElement(const QDomElement &element, int depth, bool inText);
    void writeAttributes(const QDomElement &element);
    void writeText(const QString &text, bool inElement);
    void writeComment(const QDomNode &comment, int depth, bool inText);
    void writeCData(const QString &text);
    void writeSection(QString text);
    void writeProcessingInstruction(const QDomProcessingInstruction &instruction, bool inText);
    /// Qt's own form of a node that depends on nothing around it.
    void writeAsQtDoes(const QDomNode &node);
    void indent(int depth);
    QStringList orderedNames(const QDomElement &element) const;

    const Orders m_orders;
    /// For each element name, the index in m_orders of the first order of each set of names, sorted.
    QHash<QString, QHash<QStringList, int>> m_firstOfSet;
    QString m_text;
};
