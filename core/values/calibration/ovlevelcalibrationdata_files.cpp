/*
 * Saves and loads the calibration in two forms: the finished matrix as a fixed header followed by
 * its raw cells, and the learned components as XML, from which the matrix can be rebuilt. Both
 * savers put the whole content together in memory before it goes to the file. The matrix loader
 * accepts only the exact header and size, and the component loader relies on the order in which
 * the saver writes the sweeps. Success gives an unnamed calibration the name of the file.
 */
#include "core/values/calibration/ovlevelcalibrationdata.h"

#include "core/ovcorelogging_p.h"
#include "core/recording/zdr/ovzdrsweepelement_p.h"
#include "core/values/ovfileio.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QLatin1String ReferenceTracesTag("ReferenceTraces");
const QLatin1String FillModeTag("Fillmode");
const QLatin1String SampleTimeTag("SampleTime");
const QLatin1String SpanTag("Span");
const QLatin1String RbwTag("RBW");
const QLatin1String SamplePointsTag("SamplePoints");

/// The head of a matrix file, with the only values that are accepted. The stream stores the floats
/// as doubles.
struct MatrixHeader
{
    // The fields take 66 bytes in the file, so a complete matrix file has at least 3,000,066.
    // Changing a default changes what is written and makes existing files unacceptable.
    qint32 magic = OvLevelCalibrationData::CACHE_SERIAL_MAGIC;
    qint16 version = OvLevelCalibrationData::CACHE_SERIAL_VERSION;
    qint64 hertzPerRow = OvFrequency::factorForUnit(OvFrequency::MHz);
    float rowStep = 1.0f;
    qint64 rowCount = OvLevelCalibrationData::MAX_FREQ_INDEX;
    float cellsPerRow = OvLevelCalibrationData::LevelCount;
    qint64 levelOffset = 0;
    float lowestLevel = OvLevelCalibrationData::LowestLevel;
    float scaling = 0.1f; // what existing files say, although a cell counts half dB
    qint32 separator = OvLevelCalibrationData::CACHE_SERIAL_MAGIC;
};

QDataStream &operator<<(QDataStream &stream, const MatrixHeader &header)
{
    return stream << header.magic << header.version << header.hertzPerRow << header.rowStep << header.rowCount
                  << header.cellsPerRow << header.levelOffset << header.lowestLevel << header.scaling
                  << header.separator;
}

QDataStream &operator>>(QDataStream &stream, MatrixHeader &header)
{
    // The order must match the writing operator. A file that ends early leaves zeros in the fields
    // it lacks, and a separator of 0 makes checkHeader() refuse it.
    return stream >> header.magic >> header.version >> header.hertzPerRow >> header.rowStep >> header.rowCount
           >> header.cellsPerRow >> header.levelOffset >> header.lowestLevel >> header.scaling >> header.separator;
}

bool checkHeader(const MatrixHeader &header)
{
    // Apart from the scaling, the floats are whole numbers that can be compared exactly; 0.1 has
    // no exact binary form and gets a tolerance. The scaling is only checked, as offset() converts
    // by CellsPerDecibel.
    const MatrixHeader expected;
    if (header.magic != expected.magic || header.version != expected.version)
        qCDebug(lcOvCore, "wrong magic/version: %08x, %d", header.magic, header.version);
    else if (header.hertzPerRow != expected.hertzPerRow || header.rowStep != expected.rowStep)
        qCDebug(lcOvCore, "wrong resolution: %lld, %f", header.hertzPerRow, header.rowStep);
    else if (header.rowCount != expected.rowCount || header.cellsPerRow != expected.cellsPerRow)
        qCDebug(lcOvCore, "wrong dimension: %lld, %f", header.rowCount, header.cellsPerRow);
    else if (header.levelOffset != expected.levelOffset || header.lowestLevel != expected.lowestLevel
             || !qFuzzyCompare(header.scaling, expected.scaling))
        qCDebug(lcOvCore, "wrong offsets/scaling: %lld, %f, %f", header.levelOffset, header.lowestLevel,
                header.scaling);
    else if (header.separator != expected.separator)
        qCDebug(lcOvCore, "wrong separator: %08x", header.separator);
    else
        return true;
    return false;
}

} // namespace

void OvLevelCalibrationData::nameAfter(const QString &fileName)
{
    // Keeps a name that was already given. baseName() stops at the first dot, so "unit.2.cal"
    // gives "unit".
    if (m_name.isEmpty())
        m_name = QFileInfo(fileName).baseName();
}

bool OvLevelCalibrationData::serializeMatrix(const QString &fileName)
{
    if (m_matrix.isEmpty())
        return false;

    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    stream << MatrixHeader();
    if (!Ov::writeFileAtomically(fileName, header + m_matrix))
        return false;

    nameAfter(fileName);
    return true;
}

bool OvLevelCalibrationData::unserializeMatrix(const QString &fileName, bool current)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size of the matrix tells how many bytes to read, so there has to be one. If loading then
    // fails, this empty matrix stays.
    if (m_matrix.isEmpty())
        init();

    MatrixHeader header;
    QDataStream stream(&file);
    stream >> header;
    if (!checkHeader(header))
        return false;

    // The stream has read no further than the header, so the cells come next. Too few bytes are
    // refused; bytes after the cells are ignored.
    const QByteArray matrix = file.read(m_matrix.size());
    if (matrix.size() != m_matrix.size())
        return false;

    // Pairs, curves and fill state are not touched, so updateValue() goes on using their row
    // range, or the whole matrix if there are none.
    m_matrix = matrix;
    nameAfter(fileName);
    setCurrent(current);
    return true;
}

bool OvLevelCalibrationData::storeComponents(const QString &fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("LevelCalibration"));

    writer.writeStartElement(ReferenceTracesTag);
    writer.writeAttribute(QStringLiteral("count"), QString::number(m_referenceData.size()));
    writer.writeCharacters(QStringLiteral("\n"));
    for (const CalibrationReference &pair : qAsConst(m_referenceData)) {
        // loadComponents() tells the two sweeps of a pair apart by this order alone.
        OvZdr::writeSweep(writer, pair.reference, true, true);
        OvZdr::writeSweep(writer, pair.measurement, true, true);
    }
    writer.writeEndElement();

    // The curves write to the buffer themselves; the text makes the writer finish the start tag.
    writer.writeStartElement(QStringLiteral("CalibrationTables"));
    writer.writeCharacters(QStringLiteral("\n"));
    for (const OvCalibrationData &curve : qAsConst(m_calibrationTables))
        curve.serialize(&buffer);
    writer.writeCharacters(QStringLiteral("\n"));
    // CalibrationTables is still open here, so the parameters lie inside it until
    // writeEndDocument() closes it. readParameters() goes by element name at any depth.
    writeParameters(writer);
    writer.writeEndDocument();

    if (!Ov::writeFileAtomically(fileName, buffer.data()))
        return false;

    nameAfter(fileName);
    return true;
}

void OvLevelCalibrationData::writeParameters(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(FillModeTag, QString::number(m_fillState));
    // A value that is not set leaves no element. readParameters() starts from the same defaults,
    // so it comes back as not set.
    if (m_sampleTime > 0)
        writer.writeTextElement(SampleTimeTag, QString::number(m_sampleTime));
    if (m_span > OvFrequency())
        writer.writeTextElement(SpanTag, m_span.toDisplayString());
    if (m_rbw > OvFrequency())
        writer.writeTextElement(RbwTag, m_rbw.toDisplayString());
    if (m_samplePoints > 0)
        writer.writeTextElement(SamplePointsTag, QString::number(m_samplePoints));
}

bool OvLevelCalibrationData::loadComponents(const QString &fileName, bool rebuild, bool fill)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QString errorText;
    const QDomDocument document = OvZdr::parseDocument(&file, &errorText);
    if (document.isNull())
        return false;

    const QList<OvSweep> sweeps = OvZdr::SweepReader::readAll(document);
    // Checked before the first pair is added, so a refused file leaves the object as it was.
    if (sweeps.size() % 2 != 0) {
        qCDebug(lcOvCore, "wrong number of sweeps found: %d", sweeps.size());
        return false;
    }
    for (int i = 0; i < sweeps.size(); i += 2)
        addSweepPair(sweeps.at(i + 1), sweeps.at(i));

    // Parsing has consumed the file, and readParameters() goes through it a second time.
    file.seek(0);
    readParameters(&file);
    file.close();

    // The order matters: update() empties the rows it rebuilds, so fills have to follow it, and
    // RepeatFill needs the fill state just read. Without a matrix neither step does anything to
    // cells; init() has to come before.
    if (rebuild)
        update();
    if (fill)
        this->fill(findMinFrequencyIndex(), findMaxFrequencyIndex(), RepeatFill);
    nameAfter(fileName);
    return true;
}

void OvLevelCalibrationData::readParameters(QIODevice *device)
{
    // Resetting first keeps values of an earlier file from surviving where this one lacks the
    // element.
    m_fillState = NoFill;
    setParameters(NotSet, OvFrequency(), OvFrequency(), NotSet);

    QXmlStreamReader reader(device);
    // Malformed XML also ends the loop, and what was read up to then stays.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;

        // Skipping the sweeps keeps their inner elements from being taken for parameters. Further
        // down, text that is not a number reads as 0, which for the fill mode means NoFill.
        if (reader.name() == ReferenceTracesTag)
            reader.skipCurrentElement();
        else if (reader.name() == FillModeTag)
            m_fillState = FillMode(reader.readElementText().toInt());
        else if (reader.name() == SampleTimeTag)
            m_sampleTime = reader.readElementText().toInt();
        else if (reader.name() == SamplePointsTag)
            m_samplePoints = reader.readElementText().toInt();
        else if (reader.name() == SpanTag)
            m_span = OvFrequency(reader.readElementText());
        else if (reader.name() == RbwTag)
            m_rbw = OvFrequency(reader.readElementText());
    }
}
