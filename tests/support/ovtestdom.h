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

/// Files of a megabyte at most, named, each with the document element \a root, that ask the DOM to build gigabytes
/// or take minutes: an entity used many times in text, in an attribute, one of empty elements, one built of
/// another, an element with 87,000 attributes and a megabyte of entity declarations.
QList<std::pair<const char *, QByteArray>> filesThatBuildTooMuch(const QByteArray &root);

/// Files of a megabyte at most, named, each with the document element \a root, that the DOM reads at once but that
/// keep a QXmlStreamReader of the same bytes busy for seconds or minutes: a thousand attributes that the document
/// type gives each of 250,000 elements by default, a thousand that it declares for an element that none of 250,000
/// others is, and an element of 90,000 attributes in EBCDIC behind a declaration in ASCII.
QList<std::pair<const char *, QByteArray>> filesThatCostAStreamReader(const QByteArray &root);

/// How long a reader may take in a child process to refuse all of filesThatBuildTooMuch(), on a busy machine, and
/// the address space that the child keeps within: each takes minutes or gigabytes without a bound.
constexpr int HostileFilesTimeoutMs = 20'000;
constexpr int HostileFilesMemoryMiB = 768;

/// A tree as one line, with sorted attributes: tag[a=1 b=2](child 'text' #comment).
QString outline(const QDomNode &node);

/// Adds rows of a column "text" that each hold one character that XML cannot carry, between "a" and "b": a lone
/// surrogate of either half, a control character, U+FFFE.
void addUncarriedCharacterRows();
/// What a writer makes of each of those texts: "a", U+FFFD, "b".
QString replacedCharacterText();

} // namespace OvTest
