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
/// have. Here an element's attributes come in the order in which the template read last gave the
/// same attributes to an element of that name. An element that has more, because code added them,
/// takes the order of the most of them that the template gave together, and the others follow by
/// name, which is also the order of those that the pages set from a map. Read again, a file written
/// so gives the same order back.
///
/// All text and attribute values are written through Ov::xmlSafeText(), and a comment, a CDATA
/// section or a processing instruction that holds what would end it early is parted where it does.
class OvZrtXmlWriter
{
public:
    /// Takes the order of the attributes in \a xml for every document written from now on, in
    /// place of that of the template before. Any thread may call it.
    static void learnAttributeOrder(const QByteArray &xml);

    /// The file content: UTF-8 with declaration and, if \a document has one, document type.
    static QByteArray write(const QDomDocument &document);

private:
    /// For each element name, the orders of attributes that the template gave, the first of each set of names.
    using Orders = QHash<QString, QList<QStringList>>;

    explicit OvZrtXmlWriter(Orders orders);

    void writeNode(const QDomNode &node, int depth);
    void writeElement(const QDomElement &element, int depth);
    void writeAttributes(const QDomElement &element);
    void writeComment(const QDomNode &comment, int depth);
    void writeCData(const QDomNode &section);
    void writeProcessingInstruction(const QDomProcessingInstruction &instruction);
    /// Qt's own form of a node that depends on nothing around it.
    void writeAsQtDoes(const QDomNode &node);
    void indent(int depth);
    QStringList orderedNames(const QDomElement &element) const;

    const Orders m_orders;
    QString m_text;
};
