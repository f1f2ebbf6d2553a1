// Reads a recording in memory, as a stream from a pipe and as a stream from a buffer that it can seek in, which must
// agree sweep for sweep, then writes what was read and reads it again, which must keep every text and, once written,
// every number. A recording that they refuse for an element of too many attributes must be one in which the XML
// reader itself meets such an element, and none that they read may hold one, nor an attribute that its document type
// gives it by default. Each input is read as it is, and also as the plan of a recording that the harness writes
// itself, with document types of attribute lists, defaults, notations and entities, wide elements and a declared
// encoding, EBCDIC and UTF-32 among them, which bytes alone seldom reach.

#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/ovsweep.h"
#include "core/values/ovxml.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using OvFuzz::require;
using OvFuzz::sameBits;

/// A device that reads like a pipe: no size, no seeking, so that the reader takes the stream path.
class Pipe : public QIODevice
{
public:
    explicit Pipe(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 count = std::min<qint64>(size, m_bytes.size() - m_read);
        if (count <= 0)
            return count;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_read = 0;
};

/// Two readers of the same bytes must give the same bits; a written level need only keep its number, since
/// the writer gives -0 as 0.
enum class Sameness { Bits, Number };

bool same(double a, double b, Sameness sameness)
{
    return sameness == Sameness::Bits ? sameBits(a, b) : a == b || (std::isnan(a) && std::isnan(b));
}

bool samePoints(const OvSweep &a, const OvSweep &b, Sameness sameness)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].frequency != b[i].frequency || !same(a[i].value, b[i].value, sameness)
            || !same(a[i].extra, b[i].extra, sameness) || a[i].unitId != b[i].unitId)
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

void requireSameText(const Reading &a, const Reading &b)
{
    require(a.sweeps.size() == b.sweeps.size(), "the same number of sweeps");
    for (int i = 0; i < a.sweeps.size(); ++i)
        require(a.sweeps[i].userData() == b.sweeps[i].userData(), "the same user text in every sweep");
    QMap<QString, QString> first = a.document->recordingMetadata();
    QMap<QString, QString> second = b.document->recordingMetadata();
    for (const char *stamp : {"RecordingStarted", "RecordingStopped"}) {
        first.remove(QLatin1String(stamp));
        second.remove(QLatin1String(stamp));
    }
    require(first == second, "the same metadata");
}

void requireSamePoints(const Reading &a, const Reading &b, Sameness sameness)
{
    for (int i = 0; i < a.sweeps.size(); ++i)
        require(samePoints(a.sweeps[i], b.sweeps[i], sameness), "the same points in every sweep");
}

/// What the XML reader, on its own, meets first in the recording \a bytes, before the end of its root.
enum class Met { Nothing, WideElement, DefaultAttribute, Error };

Met firstMet(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (reader.attributes().size() > Ov::MaxXmlAttributes)
                return Met::WideElement;
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (attribute.isDefault())
                    return Met::DefaultAttribute;
            }
            if (++depth > Ov::MaxXmlDepth)
                return Met::Error;
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 0)
                return Met::Nothing;
            break;
        case QXmlStreamReader::DTD:
            if (Ov::refuseDeclaredEntities(reader))
                return Met::Error;
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? Met::Error : Met::Nothing;
}

/// Reads the plan of a recording from the bytes of an input, a choice at a time; 0 for every choice once they end.
class Plan
{
public:
    explicit Plan(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    /// A choice from 0 to \a count - 1.
    int next(int count) { return m_at < m_bytes.size() ? uchar(m_bytes.at(m_at++)) % count : 0; }

    /// The recording of the plan, a few kilobytes or less than a hundred: a document type of up to eight pieces, a
    /// head of elements with up to some 1,500 attributes, two sweeps, in one of the encodings, declared as it is or
    /// as another.
    QByteArray recording()
    {
        static const char *const encodings[] = {"UTF-8",    "ISO-8859-1", "IBM037", "IBM500",   "Shift_JIS", "UTF-16",
                                                "UTF-16LE", "UTF-16BE",   "UTF-32", "UTF-32BE", "X-UNKNOWN"};
        constexpr int encodingCount = int(std::size(encodings));
        const char *const written = encodings[next(encodingCount - 1)];
        const char *const declared = next(4) == 0 ? encodings[next(encodingCount)] : written;

        QByteArray subset;
        for (int pieces = next(9); pieces > 0; --pieces)
            subset += declaration();
        QByteArray head;
        for (int elements = next(4); elements > 0; --elements) {
            head += "<x";
            for (int i = 0, count = next(4) * 500 + next(16); i < count; ++i)
                head += " b" + QByteArray::number(i) + "='1'";
            head += "/>";
        }
        const QByteArray sweep =
            "<Sweep><StartDate>2024-01-01T00:00:00.000</StartDate><StopDate>2024-01-01T00:00:01.000"
            "</StopDate><Frequencies count='2'>1000; 2000; </Frequencies><Values count='2' "
            "unit='1'>-50; -51; </Values></Sweep>";
        const QByteArray declaration = QByteArray("<?xml version=\"1.0\" encoding=\"") + declared + "\"?>";
        const QByteArray type = next(2) ? "<!DOCTYPE ZynDataRecording [" + subset + "]>" : QByteArray();
        const QString body = QString::fromUtf8(type + "<ZynDataRecording><DocumentSettings/>" + head + sweep + sweep
                                               + "</ZynDataRecording>");
        QTextCodec *const codec = QTextCodec::codecForName(written);
        if (!codec)
            return declaration + body.toUtf8();
        // The parser reads a declaration in ASCII before it knows the encoding, unless the document begins as UTF-16
        // or UTF-32 does.
        if (QByteArray(written).startsWith("UTF-16") || QByteArray(written).startsWith("UTF-32"))
            return codec->fromUnicode(QString::fromLatin1(declaration) + body);
        return declaration + codec->fromUnicode(body);
    }

private:
    /// One piece of a document type.
    QByteArray declaration()
    {
        static const char *const elements[] = {"Sweep", "Values", "x", "ZynDataRecording"};
        const QByteArray element = elements[next(int(std::size(elements)))];
        const int count = next(3) == 0 ? next(4) * 400 + next(8) : next(8);
        QByteArray piece;
        switch (next(6)) {
        case 0:
            return "<!ELEMENT " + element + " ANY>";
        case 1:
        case 2: {
            static const char *const defaults[] = {"#IMPLIED", "#REQUIRED", "'v'", "#FIXED \"v\""};
            const char *const kind = defaults[next(int(std::size(defaults)))];
            piece = "<!ATTLIST " + element;
            for (int i = 0; i < count; ++i)
                piece += " a" + QByteArray::number(i) + " CDATA " + kind;
            return piece + '>';
        }
        case 3:
            for (int i = 0; i < count; ++i)
                piece += "<!NOTATION n" + QByteArray::number(i) + " SYSTEM 'n=\"'>";
            return piece;
        case 4:
            return "<!-- ' = \" <!ATTLIST x a CDATA 'v'> --><?pi ' ?>";
        default:
            return "<!ENTITY e '" + element + "'>";
        }
    }

    const QByteArray m_bytes;
    int m_at = 0;
};

/// Reads \a bytes every way and holds the readers to what must hold of them.
void checkRecording(QByteArray bytes)
{
    const Reading inMemory = readAll(OvZdrDocument::fromXml(&bytes));
    const QString memoryError = OvZdrDocument::lastError();
    Pipe pipe(bytes);
    const Reading streamed = readAll(OvZdrDocument::fromXml(&pipe));
    const QString streamError = OvZdrDocument::lastError();

    const QString tooMany = Ov::XmlExcess{Ov::XmlExcess::Attributes, Ov::MaxXmlAttributes}.message();
    require(memoryError.contains(tooMany) == streamError.contains(tooMany), "both readers refuse the same elements");
    const bool refused = memoryError.contains(tooMany);
    if (refused || bytes.count('=') > Ov::MaxXmlAttributes) {
        const Met met = firstMet(bytes);
        // Unless a bound of the document type, which comes before, refuses it first.
        require(met != Met::WideElement || !memoryError.isEmpty(), "an element of too many attributes is refused");
        require(!refused || met != Met::Nothing, "a well-formed recording with many attributes reads");
    }
    require(!inMemory.document == !streamed.document, "both readers open the same recordings");
    if (!inMemory.document)
        return;
    require(memoryError.isEmpty() == streamError.isEmpty(), "both readers find the same fault");
    if (memoryError.isEmpty()) {
        const Met met = firstMet(bytes);
        require(met != Met::WideElement, "a recording that reads whole has no element of too many attributes");
        require(met != Met::DefaultAttribute, "a recording that reads whole has no attribute by default");
    }
    requireSameText(inMemory, streamed);
    requireSamePoints(inMemory, streamed, Sameness::Bits);

    // Read in turn and then from the first again, as a plot that is played twice.
    QBuffer seekable(&bytes);
    seekable.open(QIODevice::ReadOnly);
    Reading random = readAll(new OvZdrDocument(&seekable));
    require(random.sweeps.size() == inMemory.sweeps.size(), "a stream that seeks counts the same sweeps");
    requireSamePoints(inMemory, random, Sameness::Bits);
    for (int i = 0; i < std::min(int(random.sweeps.size()), 3); ++i)
        require(samePoints(random.document->sweepAt(i), inMemory.sweeps[i], Sameness::Bits), "the same sweep again");

    // Levels are written with six digits, so a file read and written once keeps its texts, and from then on
    // its numbers too.
    QByteArray copy = written(inMemory);
    const Reading again = readAll(OvZdrDocument::fromXml(&copy));
    require(again.document != nullptr && OvZdrDocument::lastError().isEmpty(), "a written recording reads whole");
    requireSameText(inMemory, again);
    QByteArray secondCopy = written(again);
    const Reading third = readAll(OvZdrDocument::fromXml(&secondCopy));
    require(third.document != nullptr, "a recording written twice reads");
    requireSameText(again, third);
    requireSamePoints(again, third, Sameness::Number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QByteArray bytes = OvFuzz::bytesOf(data, size);
    checkRecording(bytes);
    checkRecording(Plan(bytes).recording());
    return 0;
}
