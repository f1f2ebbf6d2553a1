/*
 * Gives template objects their common tools for resetting, for building and emptying DOM elements,
 * and for reading attributes, tokens and links. The attribute readers report no failure: they
 * answer with a value of the caller's or, for a boolean, with false. DOM parameters taken by value
 * are handles to the same node, so changes to them reach the caller's tree.
 */
#include "report/template/ovzrtobject.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isExternalLink(const QString &link)
{
    // Only the start of the text counts, in the given letter case: "img/logo.png" is collected,
    // "#top" and "/logo.png" are not.
    constexpr const char *ignoredStarts[] = {"ftp:/", "http:/", "#", "/"};
    return !link.isEmpty()
           && std::none_of(std::begin(ignoredStarts), std::end(ignoredStarts),
                           [&link](const char *start) { return link.startsWith(QLatin1String(start)); });
}

void collectLinks(const QDomNode &node, const QStringList &elements, const QStringList &attributes, QStringList &links)
{
    const QDomElement element = node.toElement();
    // A missing attribute reads as an empty link, which isExternalLink() refuses. Elements that do
    // not match are still searched below.
    if (!element.isNull() && elements.contains(element.tagName())) {
        for (const QString &attribute : attributes) {
            const QString link = element.attribute(attribute);
            if (isExternalLink(link))
                links.append(link);
        }
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        collectLinks(child, elements, attributes, links);
}

} // namespace

OvZrtObject::OvZrtObject(QObject *parent)
    : QObject(parent)
{
}

void OvZrtObject::reset()
{
    // Direct children are enough, as each part resets its own parts in turn.
    const auto parts = findChildren<OvZrtObject *>(QString(), Qt::FindDirectChildrenOnly);
    for (OvZrtObject *part : parts)
        part->reset();
}

void OvZrtObject::clearDomElement(QDomElement element)
{
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
}

QDomElement OvZrtObject::appendElement(QDomElement parent, const QString &tagName, const QString &text)
{
    QDomDocument document = parent.ownerDocument();
    QDomElement element = document.createElement(tagName);
    // An empty text that is not null still gets a text node.
    if (!text.isNull())
        element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
    return element;
}

bool OvZrtObject::testBoolean(const QDomElement &element, const QString &name, bool defaultValue)
{
    if (!element.hasAttribute(name))
        return defaultValue;

    const QString text = element.attribute(name).toLower();
    bool isInteger = false;
    // "2" is true, "0" and "-1" are false. "1.5" is no integer and none of the words below, so it
    // is false as well, not the default.
    const qlonglong number = text.toLongLong(&isInteger);
    if (isInteger)
        return number > 0;
    return text == QLatin1String("true") || text == QLatin1String("on") || text == QLatin1String("yes");
}

double OvZrtObject::numericOrAuto(const QDomElement &element, const QString &name, double autoValue,
                                  double defaultValue, const QString &autoWord)
{
    if (!element.hasAttribute(name))
        return defaultValue;

    const QString text = element.attribute(name).toLower();
    if (text == autoWord)
        return autoValue;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber && std::isfinite(number) ? number : defaultValue;
}

int OvZrtObject::integerOrAuto(const QDomElement &element, const QString &name, int autoValue, int defaultValue,
                               const QString &autoWord)
{
    // "8.9" becomes 8 and "-8.9" becomes -8. The range is checked before the conversion, as
    // converting a double beyond int is undefined; "3e9" gives the default.
    const double number = std::trunc(numericOrAuto(element, name, autoValue, defaultValue, autoWord));
    const bool fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    return fits ? int(number) : defaultValue;
}

QStringList OvZrtObject::findVariableTokens(const QString &text)
{
    // A name has at least two characters, begins with a letter and does not end in an underscore,
    // so "%A%" and "%AB_%" are no tokens. A match uses up its closing percent sign: "%AB%CD%"
    // yields AB alone.
    static const QRegularExpression token(QStringLiteral("%([A-Z][A-Z_1-9]*[A-Z1-9]#?)%"));

    QStringList names;
    QSet<QString> seen;
    for (auto matches = token.globalMatch(text); matches.hasNext();) {
        const QString name = matches.next().captured(1);
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

QStringList OvZrtObject::findExternalLinks(const QDomNode &node, QStringList elements, QStringList attributes)
{
    // Each list is replaced on its own, so a caller can narrow the elements and keep the usual
    // attributes.
    if (elements.isEmpty())
        elements =
            QStringList{QStringLiteral("img"), QStringLiteral("a"), QStringLiteral("link"), QStringLiteral("script")};
    if (attributes.isEmpty())
        attributes = QStringList{QStringLiteral("src"), QStringLiteral("href")};

    QStringList links;
    collectLinks(node, elements, attributes, links);
    return links;
}

#include "moc_ovzrtobject.cpp"
