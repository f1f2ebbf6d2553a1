// Reads a file of exposure limits.

#include "core/sweep/limits/ovlimit.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QString path = OvFuzz::writeFile(QStringLiteral("limits.xml"), OvFuzz::bytesOf(data, size));
    QList<const OvLimit *> limits;
    QString error;
    const bool read = OvLimit::readAll(path, limits, &error);
    // A successful read passes whatever the error text holds; only a refusal without one fails.
    OvFuzz::require(read || !error.isEmpty(), "a refused file says why");
    // The list does not own its limits, so they are deleted here, after a refused read too.
    qDeleteAll(limits);
    return 0;
}
