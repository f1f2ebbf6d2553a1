#pragma once

#include <QDomNode>
#include <QHash>
#include <QString>
#include <QStringList>

class QByteArray;
class QDomDocument;

/// Writes a report or a template as QDomNode::save() writes it with an indentation of 4, but with
/// the attributes of each element in an order that stays from process to process.
///
/// Qt 5 keeps an element's attributes in a hash that each process seeds anew, so the same report
/// came out in other bytes every time, which those who sign, compare or checksum reports cannot
/// have. Here an element's attributes come in the order in which the template read last gave them
/// to elements of that name, the first of each name first; those that it never gave them follow by
/// name, which is also the order of those that the pages set from a map.
///
/// All text and attribute values are written through Ov::xmlSafeText().
class OvZrtXmlWriter
{
public:
    /// Takes the order of the attributes in \a xml for every document written from now on, in
    /// place of that of the template before. Any thread may call it.
    static void learnAttributeOrder(const QByteArray &xml);

    /// The file content: UTF-8 with declaration and, if \a document has one, document type.
    static QByteArray write(const QDomDocument &document);

private:
    explicit OvZrtXmlWriter(QHash<QString, QStringList> order);

    void writeNode(const QDomNode &node, int depth);
    void writeElement(const QDomElement &element, int depth);
    void writeAttributes(const QDomElement &element);
    void writeComment(const QDomNode &comment, int depth);
    /// Qt's own form of a node that depends on nothing around it.
    void writeAsQtDoes(const QDomNode &node);
    void indent(int depth);
    QStringList orderedNames(const QDomElement &element) const;

    const QHash<QString, QStringList> m_order;
    QString m_text;
};
