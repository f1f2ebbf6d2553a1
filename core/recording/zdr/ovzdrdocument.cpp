#include "core/recording/zdr/ovzdrdocument_p.h"
#include "core/values/ovfileio.h"

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

constexpr qint64 MaxTreeBytes = 10 * 1024 * 1024;

QString noRecordingText()
{
    return QStringLiteral("no ZynDataRecording element");
}

QString unfinishedText(qint64 line, qint64 column)
{
    return QStringLiteral("unfinished recording: it stops at line %1, column %2").arg(line).arg(column);
}

/// \a text up to the end of its last whole element below the root, with the root closed again. Null unless \a text is
/// a recording that is well-formed as far as it goes and stops before its end; then \a whereCut says where.
QByteArray closedRecording(const QByteArray &text, QString *whereCut)
{
    const QString characters = QString::fromUtf8(text);
    QXmlStreamReader reader(characters);
    int depth = 0;
    qint64 wholeUpTo = -1;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && depth++ == 0) {
            if (reader.name() != OvZdr::RootTag)
                return QByteArray();
            wholeUpTo = reader.characterOffset();
        } else if (token == QXmlStreamReader::EndElement && --depth == 1) {
            wholeUpTo = reader.characterOffset();
        }
    }
    if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || wholeUpTo < 0)
        return QByteArray();
    *whereCut = unfinishedText(reader.lineNumber(), reader.columnNumber());
    return characters.left(int(wholeUpTo)).toUtf8() + "\n</" + OvZdr::RootTag.data() + ">\n";
}

/// Reads all that is left of \a device into a tree. A recording that was cut off gives what it holds whole, and
/// \a errorText says that it is unfinished.
QDomDocument readRecordingTree(QIODevice *device, QString *errorText)
{
    QByteArray text = device->readAll();
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    QDomDocument tree = OvZdr::parseDocument(&buffer, errorText);
    if (!tree.isNull())
        return tree;

    QString whereCut;
    QByteArray closed = closedRecording(text, &whereCut);
    if (closed.isNull())
        return tree;
    QBuffer closedBuffer(&closed);
    closedBuffer.open(QIODevice::ReadOnly);
    tree = OvZdr::parseDocument(&closedBuffer, errorText);
    if (!tree.isNull())
        *errorText = whereCut;
    return tree;
}

OvZdrDocument *readTree(QIODevice *device, bool tolerant, QString *errorText)
{
    QDomDocument tree = readRecordingTree(device, errorText);
    if (tree.isNull())
        return nullptr;

    QDomElement root = tree.firstChildElement(OvZdr::RootTag);
    if (root.isNull()) {
        if (!tolerant) {
            *errorText = noRecordingText();
            return nullptr;
        }
        root = tree.createElement(QStringLiteral("root"));
        root.appendChild(tree.documentElement());
    }
    return new OvZdrDocument(root);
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
    d->sweeps = OvZdr::SweepReader::readAll(node);
}

OvZdrDocument::OvZdrDocument(QIODevice *device)
    : d(std::make_unique<OvZdrDocumentPrivate>())
{
    if (!Ov::ensureReadable(device))
        return;
    d->stream = std::make_unique<OvZdr::SweepStream>(device);
    d->stream->scan(d->header, calibrationDatabases, d->sweeps);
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
        return readTree(device, tolerant, &errorMsg);

    auto document = std::make_unique<OvZdrDocument>(device);
    if (!document->d->stream->isRecording()) {
        errorMsg = noRecordingText();
        return nullptr;
    }
    if (const auto &cut = document->d->stream->whereCut())
        errorMsg = unfinishedText(cut->line, cut->column);
    return document.release();
}

OvZdrDocument *OvZdrDocument::fromXml(QByteArray *data, bool tolerant)
{
    errorMsg.clear();
    QBuffer buffer(data);
    buffer.open(QIODevice::ReadOnly);
    return readTree(&buffer, tolerant, &errorMsg);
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
    if (d->stream && d->stream->atSweep())
        d->stream->readSweep();
}

OvGeoData OvZdrDocument::readGeoData()
{
    return d->stream ? d->stream->readGeoData() : OvGeoData();
}
