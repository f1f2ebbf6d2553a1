#pragma once

#include <QDomDocument>

namespace OvTest {

/// A text that does not parse ends the test program.
QDomDocument parseXml(const QByteArray &xml);

/// Stricter than QDomDocument, which also takes control characters and repeated attributes.
bool isWellFormed(const QByteArray &xml);

/// A tree as one line, with sorted attributes: tag[a=1 b=2](child 'text' #comment).
QString outline(const QDomNode &node);

} // namespace OvTest
