#include "core/recording/zdr/ovzdrdocument_p.h"
#include "core/recording/zdr/ovzdrinputfence_p.h"
#include "core/values/ovfileio.h"
#include "core/values/ovxml.h"

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamReader>

#include <optional>

namespace {

constexpr qint64 MaxTreeBytes = 10 * 1024 * 1024;

QString noRecordingText()
{
    return QStringLiteral("no ZynDataRecording element");
}

/// A document read into a tree as far as it is whole.
struct TreeReading
{
    QDomDocument tree;
    /// Set where the document ends before the end of its root.
    std::optional<OvZdr::Stop> stop;
};

/// Whether the element \a tag, \a depth levels deep, is one that the readers take only when it is whole.
bool isTakenWhole(const QString &tag, int depth)
{
    return tag == OvZdr::SweepTag || (depth == OvZdr::BlockDepth && OvZdr::isBlock(tag));
}

/// Reads the document on \a device into a tree, with the parser that streams recordings, so that both agree on
/// where a document is damaged and on what its text is: space between the pieces of a text stays. Reading ends
/// with the root. Where the document ends before, the sweep or settings block it ends in is left out, and what is
/// whole before stays. Elements nested deeper than Ov::MaxXmlDepth are damage; there is no recursion.
TreeReading readTree(QIODevice *device)
{
    TreeReading reading;
    QDomDocument &tree = reading.tree;
    OvZdr::InputFence input(device);
    QXmlStreamReader reader(&input);
    QVector<QDomElement> open;
    bool sweepMet = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() == Ov::MaxXmlDepth) {
                reader.raiseError(Ov::xmlDepthMessage());
                break;
            }
            QDomElement element = tree.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            QDomNode parent = open.isEmpty() ? QDomNode(tree) : QDomNode(open.last());
            parent.appendChild(element);
            open.append(element);
            const bool inBlock = open.size() > OvZdr::BlockDepth && OvZdr::isBlock(open.at(1).tagName());
            sweepMet = sweepMet || (reader.name() == OvZdr::SweepTag && !inBlock);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.removeLast();
            if (open.isEmpty())
                return reading;
            break;
        case QXmlStreamReader::DTD:
            Ov::refuseDeclaredEntities(reader);
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (!open.isEmpty()) {
                const QString text = reader.text().toString();
                open.last().appendChild(reader.isCDATA() ? QDomNode(tree.createCDATASection(text))
                                                         : QDomNode(tree.createTextNode(text)));
            }
            break;
        default:
            break;
        }
    }
    reading.stop = OvZdr::Stop(reader, input, !sweepMet);
    for (int i = 0; i < open.size(); ++i) {
        if (isTakenWhole(open.at(i).tagName(), i + 1)) {
            open[i].parentNode().removeChild(open.at(i));
            break;
        }
    }
    return reading;
}

/// The "Sweep" elements below \a root, in their order, that the stream reader reads as sweeps: those that lie neither
/// inside another sweep nor inside a settings block.
QList<QDomElement> recordedSweeps(const QDomNode &root)
{
    QList<QDomElement> sweeps;
    int depth = OvZdr::BlockDepth;
    for (QDomElement element = root.firstChildElement(); !element.isNull();) {
        const QString tag = element.tagName();
        if (tag == OvZdr::SweepTag)
            sweeps.append(element);
        QDomElement next = isTakenWhole(tag, depth) ? QDomElement() : element.firstChildElement();
        if (!next.isNull())
            ++depth;
        // Up to the next element after this one, its parents' siblings included, and without recursion.
        for (QDomElement at = element; next.isNull() && !at.isNull(); --depth) {
            next = at.nextSiblingElement();
            if (!next.isNull())
                break;
            const QDomNode parent = at.parentNode();
            at = parent == root ? QDomElement() : parent.toElement();
        }
        element = next;
    }
    return sweeps;
}

/// The element of \a reading to read as a recording; null when there is none, and then \a errorText says why.
QDomElement recordingRoot(TreeReading &reading, bool tolerant, QString *errorText)
{
    const QDomElement root = reading.tree.documentElement();
    const bool isRecording = root.tagName() == OvZdr::RootTag;
    if (reading.stop && (!isRecording || reading.stop->isFatal())) {
        *errorText = reading.stop->fatalText();
        return QDomElement();
    }
    if (isRecording)
        return root;
    if (!tolerant) {
        *errorText = noRecordingText();
        return QDomElement();
    }
    QDomElement wrapper = reading.tree.createElement(QStringLiteral("root"));
    wrapper.appendChild(root);
    return wrapper;
}

} // namespace

QMap<QString, QList<OvCalibrationData>> OvZdrDocument::calibrationDatabases;
QString OvZdrDocument::errorMsg;

OvZdrDocument::OvZdrDocument()
    : d(std::make_unique<OvZdrDocumentPrivate>())
{
    d->header.suppressionMode = OvSweepProcessor::SuppressionDisabled;
    d->writer = std::make_unique<QXmlStreamWriter>();
    d->writer->setAutoFormatting(true);
}

OvZdrDocument::OvZdrDocument(const QDomNode &node)
    : d(std::make_unique<OvZdrDocumentPrivate>())
{
    d->header.read(node, calibrationDatabases);
    d->sweeps = OvZdr::SweepReader::readEach(recordedSweeps(node), &d->leftOutSweeps);
}

OvZdrDocument::OvZdrDocument(QIODevice *device)
    : d(std::make_unique<OvZdrDocumentPrivate>())
{
    if (!Ov::ensureReadable(device))
        return;
    d->stream = std::make_unique<OvZdr::SweepStream>(device);
    d->stream->scan(d->header, calibrationDatabases, d->sweeps);
    d->leftOutSweeps = d->stream->leftOut();
}

OvZdrDocument::~OvZdrDocument()
{
    closeWriter();
}

OvZdrDocument *OvZdrDocument::fromXml(QIODevice *device, bool tolerant)
{
    errorMsg.clear();
    if (!Ov::ensureReadable(device)) {
        errorMsg = QStringLiteral("can't read from input device");
        return nullptr;
    }
    if (tolerant || (!device->isSequential() && device->size() <= MaxTreeBytes))
        return readInMemory(device, tolerant);

    auto document = std::make_unique<OvZdrDocument>(device);
    const OvZdr::SweepStream &stream = *document->d->stream;
    // Damage before the root is why no recording was met.
    if (stream.stop() && stream.stop()->isFatal()) {
        errorMsg = stream.stop()->fatalText();
        return nullptr;
    }
    if (!stream.isRecording()) {
        errorMsg = noRecordingText();
        return nullptr;
    }
    errorMsg = OvZdr::readingReport(stream.stop(), document->d->leftOutSweeps);
    return document.release();
}

OvZdrDocument *OvZdrDocument::fromXml(QByteArray *data, bool tolerant)
{
    errorMsg.clear();
    QBuffer buffer(data);
    buffer.open(QIODevice::ReadOnly);
    return readInMemory(&buffer, tolerant);
}

OvZdrDocument *OvZdrDocument::readInMemory(QIODevice *device, bool tolerant)
{
    TreeReading reading = readTree(device);
    const QDomElement root = recordingRoot(reading, tolerant, &errorMsg);
    if (root.isNull())
        return nullptr;
    auto *document = new OvZdrDocument(root);
    errorMsg = OvZdr::readingReport(reading.stop, document->d->leftOutSweeps);
    return document;
}

QString OvZdrDocument::lastError()
{
    return errorMsg;
}

void OvZdrDocument::setCalibrationDatabases(QMap<QString, QList<OvCalibrationData>> databases)
{
    calibrationDatabases.insert(databases);
}

int OvZdrDocument::sweepCount() const
{
    return d->stream && d->stream->count() > 0 ? d->stream->count() : d->sweeps.size();
}

OvSweep OvZdrDocument::sweepAt(int index)
{
    if (d->stream && d->stream->count() > 0)
        return d->stream->sweepAt(index);
    return d->sweeps.value(index);
}

QDateTime OvZdrDocument::recordingStartDate() const
{
    return QDateTime::fromString(d->header.started, Qt::ISODate);
}

QDateTime OvZdrDocument::recordingStopDate() const
{
    return QDateTime::fromString(d->header.stopped, Qt::ISODate);
}

QMap<QString, QString> OvZdrDocument::recordingMetadata() const
{
    return d->header.metadata;
}

QMap<QString, QString> OvZdrDocument::settings() const
{
    return d->header.deviceSettings;
}

QStringList OvZdrDocument::deviceInformation() const
{
    return d->header.deviceInformation;
}

QMap<QString, double> OvZdrDocument::variables() const
{
    return d->header.variables;
}

OvCalibrationData OvZdrDocument::calibration(QString kind) const
{
    return d->header.curves.value(kind);
}

QStringList OvZdrDocument::missingCalibrations() const
{
    return d->header.unknownCurves;
}

QString OvZdrDocument::profile() const
{
    return d->header.profile;
}

double OvZdrDocument::manualCalibrationOffset() const
{
    return d->header.manualOffset;
}

OvSweepProcessor::PeakSuppressionMode OvZdrDocument::suppressionMode() const
{
    return d->header.suppressionMode;
}

void OvZdrDocument::clear()
{
    OvZdr::Header cleared;
    cleared.suppressionMode = d->header.suppressionMode;
    d->header = cleared;
    d->sweeps.clear();
    calibrationDatabases.clear();
}

void OvZdrDocument::resetStream()
{
    if (d->stream)
        d->stream->rewind();
}

void OvZdrDocument::addCurrentStreamSweep()
{
    if (d->stream)
        d->stream->readSweep();
}

OvGeoData OvZdrDocument::readGeoData()
{
    return d->stream ? d->stream->readGeoData() : OvGeoData();
}
