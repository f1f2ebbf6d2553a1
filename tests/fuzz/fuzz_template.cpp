// Loads a report template with its pages, saves it, and loads and saves what was saved, which must
// give the same bytes.

#include "report/document/ovzrtdocument.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>

namespace {

using OvFuzz::require;

/// What \a document saves; null when the save fails.
QByteArray saved(OvZrtDocument &document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return document.saveTemplateDocument(&buffer) ? bytes : QByteArray();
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
    return 0;
}
