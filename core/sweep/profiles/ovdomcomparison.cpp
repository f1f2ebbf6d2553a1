#include "core/sweep/profiles/ovdomcomparison_p.h"

#include <QDomElement>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>

namespace {

QString normalized(const QString &text)
{
    static const QRegularExpression zeroDecimals(QStringLiteral(R"(\.0+(?!\d))"));
    return text.toLower().trimmed().remove(zeroDecimals);
}

bool haveSameAttributes(const QDomNode &a, const QDomNode &b)
{
    const QDomNamedNodeMap ours = a.attributes();
    const QDomNamedNodeMap theirs = b.attributes();
    if (ours.size() != theirs.size())
        return false;

    for (int i = 0; i < ours.size(); ++i) {
        const QDomNode attribute = ours.item(i);
        if (attribute.nodeName() == QLatin1String("color"))
            continue;
        const QDomNode partner = theirs.namedItem(attribute.nodeName());
        if (partner.isNull() || partner.nodeValue().toLower() != attribute.nodeValue().toLower())
            return false;
    }
    return true;
}

bool haveSameChildren(const QDomNode &a, const QDomNode &b)
{
    QVector<QDomNode> unmatched;
    for (QDomNode child = b.firstChild(); !child.isNull(); child = child.nextSibling())
        unmatched.append(child);

    for (QDomNode child = a.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const auto partner = std::find_if(unmatched.begin(), unmatched.end(),
                                          [&](const QDomNode &other) { return compareDomNodes(child, other); });
        if (partner == unmatched.end())
            return false;
        unmatched.erase(partner);
    }
    return unmatched.isEmpty();
}

QString labelOf(const QDomNode &node)
{
    return node.toElement().attribute(QStringLiteral("label"));
}

} // namespace

bool compareDomNodes(const QDomNode &a, const QDomNode &b)
{
    if (a == b)
        return true;

    return a.nodeType() == b.nodeType() && normalized(a.nodeName()) == normalized(b.nodeName())
           && normalized(a.nodeValue()) == normalized(b.nodeValue()) && normalized(labelOf(a)) == normalized(labelOf(b))
           && haveSameAttributes(a, b) && haveSameChildren(a, b);
}
