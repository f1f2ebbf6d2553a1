#pragma once

#include "core/ovcore_export.h"

#include <QDomElement>
#include <QList>
#include <QXmlStreamReader>

#include <optional>

class QByteArray;
class QIODevice;
class QString;

namespace Ov {

/// The deepest nesting of elements that a file the libraries read may have. No file of ours needs more; a deeper
/// one is refused as damaged before a DOM parse or a recursive walk could run out of stack on it.
constexpr int MaxXmlDepth = 64;

/// Lets a QXmlStreamReader read on past an entity that no document type declares, such as the "&nbsp;" of HTML,
/// as QDomDocument does. The entity stands for its own name.
class OVCORE_EXPORT XmlAnyEntity : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override;
};

/// The elements named \a tagName at any depth below \a root, in document order. Unlike a QDomNodeList, the result
/// does not follow later changes to the tree.
OVCORE_EXPORT QList<QDomElement> descendants(const QDomNode &root, const QString &tagName);

/// The first of descendants(), without looking any further; null if there is none.
OVCORE_EXPORT QDomElement firstDescendant(const QDomNode &root, const QString &tagName);

/// What a document may make a reader build, in characters: a multiple of its own size in bytes, but never less
/// than MinXmlBuildVolume, so that a small file may still expand a few entities freely. A document without entities
/// never comes near it: its densest element, "<a/>", counts for 68 characters in four bytes. One that would build
/// more is refused before its entities are expanded, since a few declarations used many times build any volume from
/// a small file. At the bound a megabyte builds a DOM of about 140 MiB in under a second.
constexpr qint64 MaxXmlBuildRatio = 32;
constexpr qint64 MinXmlBuildVolume = 4 << 20;

/// The characters that an element counts for in the volume above: about what the DOM spends on one, beside its
/// tag and attributes.
constexpr qint64 XmlElementVolume = 64;

/// The characters that an attribute which the document type gives an element by default counts for in the volume
/// above, beside its name and value: about what a QXmlStreamReader spends on one at each start tag of the element.
/// The DOM does not apply such defaults, a stream reader of the same bytes does; a megabyte that gives 250,000
/// elements a thousand each would keep one busy for half a minute and more.
constexpr qint64 XmlDefaultAttributeVolume = 32;

/// The most attributes that an element may have, those that its document type gives it by default included. Ours
/// have a few at most; a stream reader checks each new attribute against all before it, which takes a minute on an
/// element of a hundred thousand.
constexpr int MaxXmlAttributes = 1024;

/// The most declarations that a document type may hold. Ours hold none; the DOM's parser checks each new entity
/// against all before it, which takes a minute on a megabyte of them.
constexpr int MaxXmlDeclarations = 1024;

/// A bound of the ones above that a document goes past, and where.
struct OVCORE_EXPORT XmlExcess
{
    /// DeclaredAttributes: the volume, gone past at an element by the attributes that the document type declares.
    enum Bound { Depth, Volume, Attributes, Declarations, DeclaredAttributes };
    Bound bound = Depth;
    /// The bound that the document goes past: a depth, characters, attributes or declarations.
    qint64 limit = 0;
    /// Where the reader stopped, as the DOM counts lines and columns.
    int line = 0;
    int column = 0;

    /// "elements nested deeper than 64", "entities that expand past 4194304 characters", "an element with more than
    /// 1024 attributes", "a document type with more than 1024 declarations" or "declared attributes that build past
    /// 4194304 characters".
    QString message() const;
};

/// The first bound that QDomDocument::setContent() without namespace processing would go past in reading \a xml:
/// elements nested deeper than \a maxDepth, also behind a fault that it reads past and inside the entities that it
/// expands, more built than \a xml may build (MaxXmlBuildRatio), an element with more than MaxXmlAttributes or a
/// document type with more than MaxXmlDeclarations. So that the bounds hold for a QXmlStreamReader of the same bytes
/// too, an element also counts for the attributes that the document type gives it by default, as that reader gives
/// them, and every start tag for a character per attribute that the document type declares, each of which that
/// reader looks at there. Nothing for everything else, a document that is not
/// well-formed included: its own parser says what is wrong with it. Reads the bytes with the DOM's own parser, and
/// stops it before it builds what goes past the bound: before the element too deep, and before the entity whose
/// expansion would build too much, which it charges at its reference with what its text holds, nested entities
/// included.
OVCORE_EXPORT std::optional<XmlExcess> findXmlExcess(const QByteArray &xml, int maxDepth = MaxXmlDepth);

/// False where findXmlExcess() finds a bound that \a xml goes past; \a line and \a column, if given, then point
/// where the reader stopped.
OVCORE_EXPORT bool isWithinXmlDepth(const QByteArray &xml, int maxDepth = MaxXmlDepth, int *line = nullptr,
                                    int *column = nullptr);

/// The message for a file nested deeper than \a maxDepth: "elements nested deeper than 64".
OVCORE_EXPORT QString xmlDepthMessage(int maxDepth = MaxXmlDepth);

/// Raises an error on \a reader, and returns true, where it stands at a document type that declares entities. A
/// stream reader expands every use of one without bound, so one that reads files that declare none, such as
/// recordings, refuses those that do before their first use: "a document type that declares entities".
OVCORE_EXPORT bool refuseDeclaredEntities(QXmlStreamReader &reader);

/// QDomDocument::setContent() without namespace processing, after findXmlExcess(): a file that goes past a bound
/// fails with XmlExcess::message() where the reader stopped, and \a document stays empty.
OVCORE_EXPORT bool setXmlContent(QDomDocument &document, const QByteArray &xml, QString *errorMessage = nullptr,
                                 int *errorLine = nullptr, int *errorColumn = nullptr);

/// The same for all that \a device holds from its position on; false for a null device or one that cannot be read.
OVCORE_EXPORT bool setXmlContent(QDomDocument &document, QIODevice *device, QString *errorMessage = nullptr,
                                 int *errorLine = nullptr, int *errorColumn = nullptr);

/// \a text with every character that XML 1.0 cannot carry replaced by U+FFFD: a lone surrogate, a control character
/// other than tab, line feed and carriage return, and U+FFFE and U+FFFF. Text without any is returned as it is.
OVCORE_EXPORT QString xmlSafeText(const QString &text);

} // namespace Ov
