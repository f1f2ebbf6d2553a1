#pragma once

#include <QDomDocument>
#include <QList>

#include <utility>

namespace OvTest {

/// A text that does not parse ends the test program.
QDomDocument parseXml(const QByteArray &xml);

/// Stricter than QDomDocument, which also takes control characters and repeated attributes.
bool isWellFormed(const QByteArray &xml);

/// \a xml inside \a depth elements, each inside the one before: a file nested deeper than it needs.
QByteArray nestedIn(const QByteArray &xml, int depth);

/// The start of a file at each fault that QDomDocument reads on past, named: a byte that is not UTF-8, a control
/// character, the character reference "&#1;", a repeated attribute, XML 1.1 and an unknown encoding. Each leaves its
/// document element open.
QList<std::pair<const char *, QByteArray>> faultsTheDomReadsPast();

/// \a head and then \a depth elements, each inside the one before and none closed, whose attribute holds "/>".
QByteArray deepBehind(const QByteArray &head, int depth);

/// A tree as one line, with sorted attributes: tag[a=1 b=2](child 'text' #comment).
QString outline(const QDomNode &node);

/// Adds rows of a column "text" that each hold one character that XML cannot carry, between "a" and "b": a lone
/// surrogate of either half, a control character, U+FFFE.
void addUncarriedCharacterRows();
/// What a writer makes of each of those texts: "a", U+FFFD, "b".
QString replacedCharacterText();

} // namespace OvTest
