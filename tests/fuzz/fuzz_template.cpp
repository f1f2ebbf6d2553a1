// Loads a report template with its pages, saves it, and loads and saves what was saved, which must
// give the same bytes, as must saving the first again. Every file written must be well-formed XML.

#include "core/values/ovxml.h"
#include "report/document/ovzrtdocument.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

using OvFuzz::require;

/// Whether \a xml reads to its end. Like the loader, the reader takes entities that nothing declares,
/// such as the "&nbsp;" of HTML.
bool isWellFormed(const QByteArray &xml)
{
    Ov::XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&entities);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

/// \a xml with the attributes of each element in reverse order: a template that orders them otherwise.
QByteArray withAttributesReversed(const QByteArray &xml)
{
    Ov::XmlAnyEntity entities;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&entities);
    QByteArray reversed;
    QXmlStreamWriter writer(&reversed);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
        if (!reader.isStartElement()) {
            writer.writeCurrentToken(reader);
            continue;
        }
        writer.writeStartElement(reader.qualifiedName().toString());
        const QXmlStreamAttributes attributes = reader.attributes();
        for (auto attribute = attributes.crbegin(); attribute != attributes.crend(); ++attribute)
            writer.writeAttribute(attribute->qualifiedName().toString(), attribute->value().toString());
    }
    return reversed;
}

/// What \a document saves; null when the save fails.
QByteArray saved(OvZrtDocument &document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!document.saveTemplateDocument(&buffer))
        return QByteArray();
    require(isWellFormed(bytes), "a saved template is well-formed");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize(true);
    OvZrtDocument::registerDefaultPageClasses();

    QByteArray bytes = OvFuzz::bytesOf(data, size);
    QBuffer input(&bytes);
    OvZrtDocument document;
    if (!document.loadTemplateDocument(&input))
        return 0;
    QByteArray first = saved(document);
    require(!first.isNull(), "a loaded template saves");

    QBuffer again(&first);
    OvZrtDocument reloaded;
    require(reloaded.loadTemplateDocument(&again), "a saved template loads");
    require(saved(reloaded) == first, "saving what was loaded changes nothing");

    QByteArray otherOrder = withAttributesReversed(first);
    QBuffer other(&otherOrder);
    OvZrtDocument otherwise;
    otherwise.loadTemplateDocument(&other);
    require(saved(document) == first, "a template saves alike when another was loaded since");
    return 0;
}
