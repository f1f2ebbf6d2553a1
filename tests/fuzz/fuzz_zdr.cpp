// Reads a recording in memory and as a stream from a pipe, which must agree sweep for sweep; writes
// what was read and reads it again, which must keep every level, frequency and text.

#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/ovsweep.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>

#include <memory>

namespace {

using OvFuzz::require;
using OvFuzz::sameBits;

/// A buffer that says it is a pipe, so that the reader takes the stream path.
class Pipe : public QBuffer
{
public:
    explicit Pipe(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
};

bool samePoints(const OvSweep &a, const OvSweep &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].frequency != b[i].frequency || !sameBits(a[i].value, b[i].value) || !sameBits(a[i].extra, b[i].extra)
            || a[i].unitId != b[i].unitId)
            return false;
    }
    return true;
}

struct Reading
{
    std::unique_ptr<OvZdrDocument> document;
    QList<OvSweep> sweeps;
};

Reading readAll(OvZdrDocument *opened)
{
    Reading reading{std::unique_ptr<OvZdrDocument>(opened), {}};
    if (opened) {
        for (int i = 0; i < opened->sweepCount(); ++i)
            reading.sweeps.append(opened->sweepAt(i));
    }
    return reading;
}

QByteArray written(const Reading &reading)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    OvZdrDocument writer;
    writer.setOutputDevice(&buffer);
    QMap<QString, QString> metadata = reading.document->recordingMetadata();
    metadata.remove(QStringLiteral("RecordingStarted"));
    metadata.remove(QStringLiteral("RecordingStopped"));
    writer.addMetadata(metadata);
    writer.startWriter();
    for (const OvSweep &sweep : reading.sweeps)
        writer.writeSweep(sweep, true, true);
    writer.closeWriter();
    return bytes;
}

void requireSame(const Reading &a, const Reading &b, bool metadataToo)
{
    require(a.sweeps.size() == b.sweeps.size(), "the same number of sweeps");
    for (int i = 0; i < a.sweeps.size(); ++i) {
        require(samePoints(a.sweeps[i], b.sweeps[i]), "the same points in every sweep");
        require(a.sweeps[i].userData() == b.sweeps[i].userData(), "the same user text in every sweep");
    }
    if (metadataToo) {
        QMap<QString, QString> first = a.document->recordingMetadata();
        QMap<QString, QString> second = b.document->recordingMetadata();
        for (const char *stamp : {"RecordingStarted", "RecordingStopped"}) {
            first.remove(QLatin1String(stamp));
            second.remove(QLatin1String(stamp));
        }
        require(first == second, "the same metadata");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    QByteArray bytes = OvFuzz::bytesOf(data, size);

    const Reading inMemory = readAll(OvZdrDocument::fromXml(&bytes));
    const QString memoryError = OvZdrDocument::lastError();
    Pipe pipe(bytes);
    const Reading streamed = readAll(OvZdrDocument::fromXml(&pipe));
    const QString streamError = OvZdrDocument::lastError();

    require(!inMemory.document == !streamed.document, "both readers open the same recordings");
    if (!inMemory.document)
        return 0;
    require(memoryError.isEmpty() == streamError.isEmpty(), "both readers find the same fault");
    requireSame(inMemory, streamed, true);

    QByteArray copy = written(inMemory);
    const Reading again = readAll(OvZdrDocument::fromXml(&copy));
    require(again.document != nullptr && OvZdrDocument::lastError().isEmpty(), "a written recording reads whole");
    requireSame(inMemory, again, true);
    return 0;
}
