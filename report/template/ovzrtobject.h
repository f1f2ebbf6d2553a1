#pragma once

#include "report/ovreport_export.h"

#include <QDomElement>
#include <QObject>
#include <QStringList>

/// Base of every object of a report template tree.
///
/// The Qt parent of a template object is its owner in the tree. Owners connect the error() signal
/// of their parts to their own, so that every problem reaches the document. GUI thread only.
class OVREPORT_EXPORT OvZrtObject : public QObject
{
    Q_OBJECT

public:
    explicit OvZrtObject(QObject *parent = nullptr);

    /// Returns the object to its empty state. This version resets every child that is a template
    /// object; overrides call it first.
    virtual void reset();
    /// True when the object holds nothing that rewriteTemplateNode() would write.
    virtual bool isNull() const = 0;
    /// Reads the object's state from \a element and the elements below it.
    virtual void setTemplate(const QDomElement &element) = 0;
    /// Writes the object's state into \a element and returns it.
    virtual QDomNode rewriteTemplateNode(QDomElement element) = 0;

    /// Removes every child node; the attributes stay.
    static void clearDomElement(QDomElement element);
    /// Appends a new element to \a parent and returns it. A \a text that is not null becomes its
    /// text node.
    static QDomElement appendElement(QDomElement parent, const QString &tagName, const QString &text = QString());

    /// Reads an attribute as true when it is an integer above 0, "true", "on" or "yes", in any
    /// letter case. Only a missing attribute gives \a defaultValue.
    static bool testBoolean(const QDomElement &element, const QString &name, bool defaultValue);
    /// Reads an attribute as a finite number. \a autoWord, given in lower case, yields
    /// \a autoValue; a missing or unreadable attribute yields \a defaultValue.
    static double numericOrAuto(const QDomElement &element, const QString &name, double autoValue, double defaultValue,
                                const QString &autoWord = QStringLiteral("auto"));
    /// Like numericOrAuto(), with the fraction dropped. A number beyond int is unreadable.
    static int integerOrAuto(const QDomElement &element, const QString &name, int autoValue, int defaultValue,
                             const QString &autoWord = QStringLiteral("auto"));

    /// The distinct names of the tokens in \a text ("%NAME%", "%NAME#%"), without the percent
    /// signs, in order of first appearance. The digit 0 cannot be part of a name.
    static QStringList findVariableTokens(const QString &text);
    /// The links at and below \a node in document order, except those that begin with "ftp:/",
    /// "http:/", "#" or "/". Empty lists stand for img, a, link, script and for src, href.
    static QStringList findExternalLinks(const QDomNode &node, QStringList elements = {}, QStringList attributes = {});

Q_SIGNALS:
    /// A problem, worded for the user.
    void error(const QString &msg);
};
